// game_in_play.cpp -- a real game on the headless engine for the rules tests

#include "game_in_play.h"

#include "tests/flow/flow_test_support.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "game/colour_table.h"
#include "game/game_record.h"
#include "game/playing.h"
#include "game/run_game.h"
#include "physics/free_numbers.h"
#include "physics/limit_line.h"
#include "screens/audio_library.h"
#include "screens/crosshair.h"
#include "screens/skysphere.h"
#include "screens/text_grid.h"

namespace rules_test {

namespace {

constexpr unsigned int kTubeSeed = 1;  // draws a tube with no two neighbours of one colour
constexpr float kNoDrop = 1.0e6f;      // seconds to the next falling ball: none in a test
constexpr int kSettleSteps = 240;      // the tube's eight balls come to rest on the stops
// SetUp loads each key from a file named after it, TearDown drops it again, and SoundStarts knows
// only these keys.
const char* const kSoundKeys[] = {"shoot", "hit", "clear", "bomb", "wild"};

}  // namespace

void NewGameScene::SetUp() {
  RulesScene::SetUp();

  AudioLibrary& audio = GetAudioLibrary();
  for (const char* key : kSoundKeys) {
    audio.DeleteSound(key);
    // The free number is read just before the load that takes it, so SoundStarts can later ask the
    // engine for this sound by number.
    soundNumbers[key] = FreeSoundNumber();
    audio.LoadSound(key, sounds.Wav(std::string(key) + ".wav", 100));
  }
  const flowtest::BoardPlace& side = flowtest::kSideBoard;
  const flowtest::BoardPlace& status = flowtest::kStatusLine;
  run.sideBoard = new TextGrid(side.columns, 10, side.cellWidth, side.cellHeight, side.gap, "font.png", side.position,
                               side.rotation);
  run.statusLine = new TextGrid(status.columns, 1, status.cellWidth, status.cellHeight, status.gap, "font.png",
                                status.position, status.rotation);
  run.skysphere = new Skysphere("tube_piece.x", "back.png");
  game->mouseMoveX = 0;
  game->mouseMoveY = 0;
  headless::SetClockStep(0);
  run.lastTime = GetTimerMilliseconds();
  run.stepAccumulator = 0.0f;

  game->state = GameState::NewGame;
  // Seeding comes directly before the new-game block, so the tube's colours are the same in each
  // test.
  SeedRandom(kTubeSeed);
  RunNewGameBlock(run);
  // Set after the block, so that nothing the block does to the timer can bring a drop back.
  game->spawnTimer = kNoDrop;
}

void NewGameScene::TearDown() {
  // SetUp does not create the crosshair or the danger line itself, so after an early failure they
  // may be null, which delete accepts.
  delete run.crosshair;
  run.crosshair = nullptr;
  delete run.dangerLine;
  run.dangerLine = nullptr;
  delete run.skysphere;
  run.skysphere = nullptr;
  delete run.sideBoard;
  run.sideBoard = nullptr;
  delete run.statusLine;
  run.statusLine = nullptr;
  AudioLibrary& audio = GetAudioLibrary();
  for (const char* key : kSoundKeys) audio.DeleteSound(key);
  audio.DeleteMusic("music");
  headless::ReleaseAllInput();
  RulesScene::TearDown();
}

void NewGameScene::Pass(int steps) {
  // Eight steps advance the clock by 96 ms; nine would need 108 ms, past the 0.1 s limit. A failed
  // check leaves only Pass, not the test that called it.
  ASSERT_GE(steps, 1);
  ASSERT_LE(steps, 8);
  // 12 ms a step: the fixed step is 11.1 ms, and up to 0.1 s every whole step runs in one pass.
  run.stepAccumulator = 0.0f;
  // Clearing the accumulator drops the 0.9 ms or so left over per step; kept, it would add an
  // extra step by the thirteenth one-step pass. The clock is read before it advances, so the pass
  // sees exactly 12 ms a step.
  run.lastTime = GetTimerMilliseconds();
  headless::AdvanceClock(12 * steps);
  RunPlayingBlock(run);
}

std::vector<Ball*> NewGameScene::TubeBalls() {
  std::vector<Ball*> tube;
  for (Ball* ball : Balls()) {
    // x 7 divides the tube from the field, and ClearField uses the same border.
    if (ball->GetPosition().x > 7.0f) tube.push_back(ball);
  }
  std::sort(tube.begin(), tube.end(), [](Ball* a, Ball* b) { return a->GetPosition().y < b->GetPosition().y; });
  return tube;
}

std::vector<Ball*> NewGameScene::Row(int type, int count, float x) {
  std::vector<Ball*> row;
  for (int i = 0; i < count; ++i) {
    // Centres lie 1 apart: four balls from x -2 stand at -2, -1, 0 and 1.
    row.push_back(AddBall(type, Vec4(x + static_cast<float>(i), kFloorRest, 0.0f, 1.0f)));
  }
  return row;
}

void NewGameScene::DropFallingBall() {
  SpawnFallingBall();
  game->spawnTimer = kNoDrop;
}

void NewGameScene::ClearField() {
  for (Ball* ball : Balls()) {
    if (ball->GetPosition().x > 7.0f) continue;
    delete ball;
    // The count is kept by hand at each delete. Pointers a test still holds to field balls dangle
    // after this, so tests keep object numbers instead.
    ballCount -= 1;
  }
}

bool NewGameScene::InWorld(int objectNumber) {
  const std::vector<Ball*> balls = Balls();
  return std::any_of(balls.begin(), balls.end(), [objectNumber](Ball* b) { return b->objectNumber == objectNumber; });
}

// A key that SetUp did not load throws here instead of passing for a sound that never started.
int NewGameScene::SoundStarts(const std::string& key) { return headless::SoundStartCount(soundNumbers.at(key)); }

std::string NewGameScene::SideBoardRow(int row) { return flowtest::BoardRow(flowtest::kSideBoard, row); }

void GameInPlay::SetUp() {
  NewGameScene::SetUp();
  // 240 steps make 30 passes of 8, the most one pass allows.
  for (int step = 0; step < kSettleSteps; step += 8) Pass(8);
  ASSERT_NE(contact.ballAtStop1, nullptr) << "the tube did not settle";
  ASSERT_NE(contact.ballAtStop2, nullptr) << "the tube did not settle";
  ASSERT_EQ(ballCount, 8) << "the tube cleared balls of its own";
  ASSERT_EQ(game->score, 0u);
  game->state = GameState::Playing;
  // Throws away the pair steps recorded while settling, so a test reads only its own contacts.
  TakePairSteps();
}

}  // namespace rules_test
