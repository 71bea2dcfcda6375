// playing.cpp -- one game: its set-up, the per-pass work around the physics steps, and its end
#include "game/playing.h"

#include "engine/engine.h"
#include "game/colour_table.h"
#include "game/contact_rules.h"
#include "game/effects/effect_manager.h"
#include "game/effects/simple_ball.h"
#include "game/fades.h"
#include "game/game_record.h"
#include "game/high_scores.h"
#include "game/run_game.h"
#include "physics/ball.h"
#include "physics/limit_line.h"
#include "physics/maths.h"
#include "screens/audio_library.h"
#include "screens/crosshair.h"
#include "screens/text_grid.h"

#include <map>

namespace {

constexpr int kTubeBalls = 8;              // balls in the tube at the start of a game
constexpr int kSetBallCount = 30;          // balls alive from which the filling shows "SET..."
constexpr float kAimPerMouseUnit = 0.05f;  // world units the crosshair moves per mouse unit
constexpr std::size_t kGroupToClear = 4;   // same-colour balls that vanish together
constexpr std::uint32_t kPointsPerLevel = 20000;
constexpr float kScreenFadeSeconds = 0.5f;
constexpr int kLeftButtonAlone = 1;
constexpr int kSideBoardComboRow = 1;
constexpr int kSideBoardMaxComboRow = 4;

// Ends a game set off by Escape: waits, drawing nothing, until the key is let go.
void HandleEscape(Game* game) {
  if (EscapeKeyHit() != 1) return;
  WaitWhileHeld([] { return EscapeKeyHit() == 1; });
  game->state = GameState::GameEnded;
}

void WriteStatusLine(const RunLocals& run, const Game* game) {
  std::string text;
  if (game->state == GameState::Playing)
    text = game->score != 0 ? IntToString(static_cast<int>(game->score)) : "GO!";
  else if (game->state == GameState::Filling)
    text = ballCount >= kSetBallCount ? "SET..." : "READY...";
  run.statusLine->SetRowText(0, text);
}

void MoveCrosshair(RunLocals& run, const Game* game) {
  Vec4 position = run.crosshair->GetPosition();
  position.w = 1.0f;
  // Mouse x to the right moves the aim toward +x; mouse y down the screen moves it toward -y.
  const Vec4 move(static_cast<float>(game->mouseMoveX) * kAimPerMouseUnit,
                  -static_cast<float>(game->mouseMoveY) * kAimPerMouseUnit, 0.0f, 1.0f);
  run.crosshair->SetPosition(position.Add(move));
  const Vec4 placed = run.crosshair->GetPosition();
  SetLightPosition(2, placed.x, placed.y, placed.z);
}

void ResetPassState(RunLocals& run, Game* game) {
  game->wildTarget = nullptr;
  run.contactState.matched.clear();
  NewtonWorldForEachBodyDo(game->world, ResetNeighbours);
  game->clearSet.clear();
}

// Puts every group of four or more same-coloured balls reached from a matched ball into the clear set.
void CollectMatchedGroups(const RunLocals& run, Game* game) {
  for (Ball* matched : run.contactState.matched) {
    std::map<int, Ball*> group;
    std::map<int, Ball*> visited;
    CollectGroup(matched, group, visited);
    if (group.size() >= kGroupToClear) game->clearSet.insert(group.begin(), group.end());
  }
}

// Deletes the unshielded balls of the clear set, each leaving a shrinking copy; answers how many.
int ClearCollectedBalls(Game* game) {
  int cleared = 0;
  // Deleting a ball takes it out of the clear set, so walk a copy.
  const std::map<int, Ball*> toClear = game->clearSet;
  for (const auto& entry : toClear) {
    Ball* ball = entry.second;
    if (ball->IsShielded()) continue;
    GetEffectManager().Add(new simple_ball(ball->GetPosition()));
    delete ball;
    --ballCount;
    ++cleared;
  }
  return cleared;
}

void ScoreClears(RunLocals& run, Game* game, int cleared) {
  if (cleared <= 0) return;
  GetAudioLibrary().PlaySound("clear");
  game->combo = static_cast<std::uint16_t>(game->combo + 1);
  run.sideBoard->SetRowText(kSideBoardComboRow, IntToString(game->combo));
  if (game->combo > game->maxCombo) {
    game->maxCombo = game->combo;
    run.sideBoard->SetRowText(kSideBoardMaxComboRow, IntToString(game->maxCombo));
  }
  game->score += ClearPoints(game->combo, cleared);
  game->level = game->score / kPointsPerLevel;
}

// The left button alone shoots the ball on stop 2 while a ball waits on stop 1 behind it.
void HandleShot(RunLocals& run, Game* game) {
  ContactState& contacts = run.contactState;
  if (GetMouseButtons() != kLeftButtonAlone || contacts.ballAtStop2 == nullptr || contacts.ballAtStop1 == nullptr ||
      game->state == GameState::Filling)
    return;
  Ball* next = contacts.ballAtStop1;
  next->SetPassStop1(true);
  next->Unfreeze();
  contacts.ballAtStop1 = nullptr;
  Ball* shot = contacts.ballAtStop2;
  shot->SetPassStop2(true);
  shot->Unfreeze();
  contacts.ballAtStop2 = nullptr;
  contacts.aim = run.crosshair->GetPosition();
  SpawnTubeBall();
  game->combo = 0;
  GetAudioLibrary().PlaySound("shoot");
}

void SwitchMusic(const char* fileName) {
  AudioLibrary& audio = GetAudioLibrary();
  audio.DeleteMusic("music");
  audio.LoadMusic("music", fileName);
  audio.LoopMusic("music");
}

}  // namespace

std::uint32_t ClearPoints(std::uint16_t combo, int clearedCount) {
  const std::uint32_t perBall = (static_cast<std::uint32_t>(combo) ^ 2u) * 100u;
  return perBall * static_cast<std::uint32_t>(clearedCount);
}

void DeleteAllBalls() {
  Game* game = GetGame();
  game->clearSet.clear();
  NewtonWorldForEachBodyDo(game->world, CollectBalls);
  const std::map<int, Ball*> balls = game->clearSet;
  for (const auto& entry : balls) {
    delete entry.second;
    --ballCount;
  }
  game->clearSet.clear();
}

void RunNewGameBlock(RunLocals& run) {
  Game* game = GetGame();
  for (int i = 0; i < kTubeBalls; ++i) {
    auto* ball = new Ball(game->world, GetBallColour(RandomUpTo(4)), Vec4(8.0f, static_cast<float>(i + 1), 0.0f, 1.0f),
                          game->ballMaterial, game->ballModel);
    // The lowest ball drops past the upper stop onto the lower one: the first shot.
    if (i == 0) ball->SetPassStop1(true);
    ++ballCount;
  }
  run.sideBoard->SetRowText(kSideBoardComboRow, "0");
  run.sideBoard->SetRowText(kSideBoardMaxComboRow, "0");
  run.crosshair =
      new Crosshair("..\\media\\models\\cursor1.x", "..\\media\\models\\cursor2.x", Vec4(0.0f, 0.0f, -0.8f, 1.0f),
                    Vec4(-3.49f, -4.49f, -1.0f, 1.0f), Vec4(3.49f, 4.49f, 1.0f, 1.0f));
  run.dangerLine = new LimitLine(game->world, Vec4(-4.0f, 5.0f, 0.0f, 1.0f), Vec4(4.0f, 5.0f, 0.0f, 1.0f), 1.5f);
  game->spawnTimer = 0.0f;
  game->spawnIndex = 0;
  game->score = 0;
  game->combo = 0;
  game->maxCombo = 0;
  game->level = 0;
  SwitchMusic("..\\media\\sounds\\MUSIC1.mp3");
  game->state = GameState::Filling;
}

void RunPlayingBlock(RunLocals& run) {
  Game* game = GetGame();
  HandleEscape(game);
  AccumulateTime(run);
  WriteStatusLine(run, game);
  MoveCrosshair(run, game);
  ResetPassState(run, game);
  RunPhysicsSteps(run);

  // A line blocked during the filling counts its time, but only play ends the game.
  if (run.lineBlocked == 1 && game->state == GameState::Playing) game->state = GameState::GameOver;
  if (game->wildTarget != nullptr) NewtonWorldForEachBodyDo(game->world, WildSweep);
  CollectMatchedGroups(run, game);
  ScoreClears(run, game, ClearCollectedBalls(game));
  HandleShot(run, game);
  // At most one falling ball a pass, however many steps ran.
  if (game->spawnTimer < 0.0f) SpawnFallingBall();
}

void RunGameEndedBlock(RunLocals& run) {
  Game* game = GetGame();
  FadeOut(kScreenFadeSeconds);
  SwitchMusic("..\\media\\sounds\\MENU_LOOP.mp3");
  DeleteAllBalls();
  delete run.crosshair;
  run.crosshair = nullptr;
  delete run.dangerLine;
  run.dangerLine = nullptr;
  game->explodingBomb = nullptr;
  game->wildTarget = nullptr;
  run.contactState.ballAtStop1 = nullptr;
  run.contactState.ballAtStop2 = nullptr;
  EnterHiScoreName();
  SaveHiScores();
  game->state = GameState::BuildMenu;
}
