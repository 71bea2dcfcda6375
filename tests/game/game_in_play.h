// game_in_play.h -- a real game on the headless engine for the rules tests: the game's new-game block, its
// tube and its running passes with their physics steps, with balls placed in the field where a case needs them
#pragma once

#include "rules_scene.h"
#include "tests/screens/media_fixtures.h"
#include "wiring_watch.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace rules_test {

inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;

// The game from its new-game block on: the start-up scene of RulesScene plus what start-up adds for a game
// (side board, status line, backdrop, the five sounds), then RunNewGameBlock. No ball drops from the spawn
// points unless a test asks for it, so the field holds only what a case puts there.
class NewGameScene : public RulesScene {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One running pass of the game (RunPlayingBlock, as the main loop runs it in Filling and Playing) whose
  // clock reading allows exactly `steps` physics steps (1 to 8).
  void Pass(int steps = 1);
  // The balls of the tube, lowest first.
  std::vector<Ball*> TubeBalls();
  // `count` balls of one type in a row on the field floor from x, each overlapping the next by 0.02.
  std::vector<Ball*> Row(int type, int count, float x);
  // A ball dropped from the next spawn point by the game (SpawnFallingBall), with no further drop after it.
  void DropFallingBall();
  // Deletes every ball in the field (not in the tube), counting them out of ballCount.
  void ClearField();
  // Whether a ball with that object number is in the world (asked by number: a deleted ball is not read).
  bool InWorld(int objectNumber);
  // Starts of the game's sound under that key since the test began.
  int SoundStarts(const std::string& key);
  // The text the side board shows in a row.
  static std::string SideBoardRow(int row);

  std::map<std::string, int> soundNumbers;
  screens_test::MediaFolder sounds;  // the five silent sounds, in a folder of this test's own
};

// A game whose tube has settled, with balls on both stops and the state switched to Playing: the running
// passes shoot, clear and score as in play.
class GameInPlay : public NewGameScene {
 protected:
  void SetUp() override;
};

}  // namespace rules_test
