// play_field.h -- test scene builder: a fresh engine, a Newton world of the game's size, the frame and balls
#pragma once

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "newton/Newton.h"
#include "physics/ball.h"
#include "physics/ball_frame.h"
#include "physics/maths.h"

#include <memory>
#include <vector>

namespace playfield_test {

inline constexpr float kStep = 1.0f / 90.0f;

// A world like the game's: the box (-20, -20, -30)..(20, 20, 10), balls in the default group, the frame in a group of
// its own, and a hidden master object for the balls to copy. No material callbacks, so every contact is kept. Balls
// made through Drop are deleted before the world.
class PlayField {
 public:
  explicit PlayField(bool withFrame = true) {
    headless::Reset();
    world = NewtonCreate(nullptr, nullptr);
    const float minimum[3] = {-20.0f, -20.0f, -30.0f};
    const float maximum[3] = {20.0f, 20.0f, 10.0f};
    NewtonSetWorldSize(world, minimum, maximum);
    ballGroup = NewtonMaterialGetDefaultGroupID(world);
    frameGroup = NewtonMaterialCreateGroupID(world);
    master = 30000 - 1;  // far from the numbers the bodies take
    CreateBoxObject(master, 1.0f, 1.0f, 1.0f);
    HideObject(master);
    if (withFrame) {
      frame = std::make_unique<BallFrame>(world, frameGroup);
    }
  }
  ~PlayField() {
    balls.clear();
    frame.reset();
    NewtonDestroy(world);
  }
  PlayField(const PlayField&) = delete;
  PlayField& operator=(const PlayField&) = delete;

  Ball* Drop(float x, float y, float z, BallColour colour = {0xFFFF0000u, 0, 0}) {
    balls.push_back(std::make_unique<Ball>(world, colour, Vec4(x, y, z, 1.0f), ballGroup, master));
    return balls.back().get();
  }

  // The game's contact materials (elasticity 0.4, softness 0.3 between balls and 0.5 against the frame), every
  // contact still kept.
  void UseGameMaterials() {
    NewtonMaterialSetCollisionCallback(world, ballGroup, ballGroup, nullptr, KeepPair, KeepBallBall, EndPair);
    NewtonMaterialSetCollisionCallback(world, ballGroup, frameGroup, nullptr, KeepPair, KeepBallFrame, EndPair);
  }

  void Step(int steps) {
    for (int i = 0; i < steps; ++i) {
      NewtonUpdate(world, kStep);
    }
  }

  int BodyCount() const {
    bodiesSeen = 0;
    NewtonWorldForEachBodyDo(world, [](const NewtonBody*) { ++bodiesSeen; });
    return bodiesSeen;
  }

  NewtonWorld* world = nullptr;
  int ballGroup = 0;
  int frameGroup = 0;
  int master = 0;
  std::unique_ptr<BallFrame> frame;
  std::vector<std::unique_ptr<Ball>> balls;

 private:
  static int KeepPair(const NewtonMaterial*, const NewtonBody*, const NewtonBody*) { return 1; }
  static int KeepBallBall(const NewtonMaterial* material, const NewtonContact*) {
    NewtonMaterialSetContactElasticity(material, 0.4f);
    NewtonMaterialSetContactSoftness(material, 0.3f);
    return 1;
  }
  static int KeepBallFrame(const NewtonMaterial* material, const NewtonContact*) {
    NewtonMaterialSetContactElasticity(material, 0.4f);
    NewtonMaterialSetContactSoftness(material, 0.5f);
    return 1;
  }
  static void EndPair(const NewtonMaterial*) {}

  static inline int bodiesSeen = 0;
};

}  // namespace playfield_test
