// rules_scene.h -- a fresh engine and Newton world set up as the game sets them up, for the rules and effects
// tests: ball and frame materials with the contact callbacks, the frame, a ball master, small effect pools.
#pragma once

#include "game/effects/effect_manager.h"
#include "game/game_record.h"
#include "game/run_game.h"
#include "newton/Newton.h"
#include "physics/ball.h"
#include "physics/ball_frame.h"
#include "physics/maths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rules_test {

inline constexpr float kStep = 1.0f / 90.0f;  // the game's physics step
inline constexpr int kSmokeImage = 501;       // image numbers the record names; nothing needs to be loaded
inline constexpr int kBombSmokeImage = 502;
inline constexpr float kFloorRest = -4.49f;  // height of a ball resting on the field floor

class RulesScene : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new ball of that colour type at the position, counted in ballCount as the game counts its balls.
  Ball* AddBall(int type, Vec4 position);
  // One physics step of the game (StepPhysics: the world, then every effect).
  void Step();
  void Steps(int count);
  // Every ball of the world, in ascending object number.
  std::vector<Ball*> Balls();

  Game* game = nullptr;
  RunLocals run;  // what the main function keeps; its contact state is the pair data
  ContactState& contact = run.contactState;
  NewtonWorld* world = nullptr;
  BallFrame* frame = nullptr;
};

// Effects of that kind the manager is running.
template <typename Kind>
int CountEffects() {
  const auto& effects = GetEffectManager().effects;
  return static_cast<int>(
      std::count_if(effects.begin(), effects.end(), [](Effect* e) { return dynamic_cast<Kind*>(e) != nullptr; }));
}

// Preloads name with count planes under the lowest free numbers; answers the master's number.
int MakePool(const std::string& name, int count);
// The process-wide pool's stack under name (empty when there is none).
std::vector<int> Stack(const std::string& name);
bool Hidden(int object);
bool ObjectAlive(int object);

}  // namespace rules_test
