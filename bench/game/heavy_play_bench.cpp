// heavy_play_bench.cpp -- how fast the headless game runs in heavy play (a full field with shots), beside the
// physics step alone on the same scene, measured in one run as game seconds simulated per wall second
#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "game/game_record.h"
#include "game/run_game.h"
#include "newton/Newton.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMeasuredFrames = 900;  // about ten seconds of game time
constexpr int kHeavyBallCount = 60;   // balls alive from which the field counts as full
constexpr int kFrameBudget = 40000;   // the run is given up past this
constexpr float kStep = 1.0f / 90.0f;

struct Measurement {
  double gameSeconds = 0.0;
  double gameWallSeconds = 0.0;
  double physicsSeconds = 0.0;
  double physicsWallSeconds = 0.0;
  int ballsAtStart = 0;  // balls alive when the field counted as full
  int ballsAtEnd = 0;    // balls alive when the game's timing ended
};

// Plays one game: play is clicked and the falling balls fill the field. From the full field on the player
// shoots as fast as the tube allows, sweeping the aim, and a fixed number of frames is timed (fewer when the
// game ends first), each with one bare physics step on the same scene timed beside it.
Measurement PlayHeavyGame() {
  Measurement m;
  headless::Reset();
  int phase = 0;  // 0 menu, 1 clicked, 2 playing, 3 measuring, 4 done
  int measuredFrames = 0;
  int clockAtStart = 0;
  Clock::time_point wallStart;
  headless::SetFrameHook([&] {
    Game* game = GetGame();
    const int frame = headless::FrameCount();
    if (frame > kFrameBudget) headless::RequestWindowClose();
    if (phase == 0 && game->state == GameState::Menu) {
      headless::SetMouseMove(367 - game->mouseX, 374 - game->mouseY);
      headless::SetMouseButtons(1);
      phase = 1;
    } else if (phase == 1) {
      headless::SetMouseButtons(0);
      phase = 2;
    } else if (phase == 2 && game->state == GameState::Playing && ballCount >= kHeavyBallCount) {
      m.ballsAtStart = ballCount;  // the field is full: the timing starts
      phase = 3;
      clockAtStart = headless::Clock();
      wallStart = Clock::now();
      return;
    }
    if (phase != 3) return;
    // Between two passes the physics library alone takes one more step of the very scene the game is
    // playing, timed on its own and left out of the game's time.
    const Clock::time_point physicsStart = Clock::now();
    NewtonUpdate(game->world, kStep);
    m.physicsWallSeconds += std::chrono::duration<double>(Clock::now() - physicsStart).count();
    m.physicsSeconds += static_cast<double>(kStep);
    const bool playing = game->state == GameState::Playing;
    if (playing) {
      // Sweep the crosshair across the field with the left button held: a shot whenever both stops hold a
      // ball.
      headless::SetMouseMove((frame / 40) % 2 == 0 ? 3 : -3, (frame / 70) % 2 == 0 ? 2 : -2);
      headless::SetMouseButtons(1);
    }
    if (++measuredFrames < kMeasuredFrames && playing) return;
    m.gameWallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count() - m.physicsWallSeconds;
    m.gameSeconds = static_cast<double>(headless::Clock() - clockAtStart) / 1000.0;
    m.ballsAtEnd = ballCount;
    phase = 4;
    headless::SetMouseButtons(0);
    headless::RequestWindowClose();
  });
  int queries = 0;
  headless::SetInputQueryHook([&queries] {
    // The game-over picture and the name entry wait on input: a letter, then Return, over and over.
    const int state = GetGame()->state;
    if (state != GameState::GameOver && state != GameState::GameEnded) return;
    headless::SetMouseButtons(0);
    const int step = (++queries / 4) % 4;
    headless::SetKeyDown(30, step == 0);
    headless::SetKeyDown(28, step == 2);
  });
  RunGame();
  headless::SetFrameHook(nullptr);
  headless::SetInputQueryHook(nullptr);
  return m;
}

void HeavyPlay(benchmark::State& state) {
  // Run from a scratch bin/ folder with the generated media beside it, as the game is laid out.
  const fs::path previous = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "tollivane-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path root = pattern;
  fs::create_directories(root / "bin");
  if (fs::exists(TOLLIVANE_BENCH_MEDIA_DIR)) fs::create_directory_symlink(TOLLIVANE_BENCH_MEDIA_DIR, root / "media");
  fs::current_path(root / "bin");

  Measurement m;
  for (auto _ : state) m = PlayHeavyGame();

  fs::current_path(previous);
  fs::remove_all(root);
  if (m.gameWallSeconds <= 0.0 || m.physicsWallSeconds <= 0.0) {
    state.SkipWithError("the game never reached a full field (are the media generated?)");
    return;
  }
  const double game = m.gameSeconds / m.gameWallSeconds;
  const double physics = m.physicsSeconds / m.physicsWallSeconds;
  state.counters["balls_at_start"] = m.ballsAtStart;
  state.counters["balls_at_end"] = m.ballsAtEnd;
  state.counters["game_s_per_wall_s"] = game;
  state.counters["physics_s_per_wall_s"] = physics;
  state.counters["game_vs_physics"] = game / physics;
  std::printf(
      "heavy play, %d to %d balls: whole game %.1f game s per wall s, physics step alone %.1f; "
      "the game runs at %.2f of the physics-alone rate\n",
      m.ballsAtStart, m.ballsAtEnd, game, physics, game / physics);
}

BENCHMARK(HeavyPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
