// window_cpu_bench.cpp -- the game in its real window on a private virtual display: the processor time it takes
// on the title menu and in play (the whole process, its main thread, the X server), and its frames per second
#include "game_layout.h"
#include "virtual_display.h"

#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"
#include "game/game_record.h"
#include "game/run_game.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr Seconds kSettle{2.0};            // after the title appears, and after play begins, before measuring
constexpr Seconds kMeasure{10.0};          // each measured stretch
constexpr Seconds kGiveUp{90.0};           // a run that has not finished by then is stuck
constexpr int kPlayX = 367, kPlayY = 374;  // inside the title menu's Play button
constexpr int kStartUpMs = 100;            // the program's own start-up frames before the game

double CpuSeconds(const timeval& user, const timeval& system) {
  return static_cast<double>(user.tv_sec + system.tv_sec) + static_cast<double>(user.tv_usec + system.tv_usec) / 1e6;
}

// Processor seconds of a child process with this name (the virtual X server), 0 when there is none.
double ChildCpuSeconds(const std::string& name) {
  double seconds = 0.0;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    // pid (comm) state ppid ... utime stime: fields 14 and 15, counted from after the closing parenthesis.
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (line.substr(open + 1, close - open - 1) != name) continue;
    std::istringstream fields(line.substr(close + 2));
    std::string state, ppid;
    fields >> state >> ppid;
    if (ppid != parent) continue;
    std::string skip;
    for (int i = 0; i < 9; ++i) fields >> skip;
    long user = 0, system = 0;
    fields >> user >> system;
    seconds += static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return seconds;
}

struct Sample {
  Clock::time_point wall;
  double process = 0.0;  // processor seconds of every thread of this process
  double mainThread = 0.0;
  double server = 0.0;
  int frames = 0;
};

Sample Take(int frames) {
  Sample s;
  s.wall = Clock::now();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  s.process = CpuSeconds(usage.ru_utime, usage.ru_stime);
  getrusage(RUSAGE_THREAD, &usage);
  s.mainThread = CpuSeconds(usage.ru_utime, usage.ru_stime);
  s.server = ChildCpuSeconds("Xvfb");
  s.frames = frames;
  return s;
}

struct Stretch {
  double seconds = 0.0;
  double processPercent = 0.0;  // of one core
  double mainPercent = 0.0;
  double serverPercent = 0.0;
  double framesPerSecond = 0.0;
};

Stretch Between(const Sample& a, const Sample& b) {
  Stretch s;
  s.seconds = Seconds(b.wall - a.wall).count();
  if (s.seconds <= 0.0) return s;
  s.processPercent = 100.0 * (b.process - a.process) / s.seconds;
  s.mainPercent = 100.0 * (b.mainThread - a.mainThread) / s.seconds;
  s.serverPercent = 100.0 * (b.server - a.server) / s.seconds;
  s.framesPerSecond = (b.frames - a.frames) / s.seconds;
  return s;
}

struct Run {
  Stretch title;
  Stretch play;
  bool played = false;  // play was reached and measured
};

// Plays the game as a player would, from the present hook: waits on the title menu, measures it, clicks Play,
// measures the game being played with the crosshair sweeping and the button held (a shot whenever the tube
// allows), then closes the window.
Run PlayAndMeasure() {
  Run run;
  int phase = 0;  // 0 until the title, 1 settling, 2 title, 3 pointer on Play, 4 button down, 5 until play,
                  // 6 settling, 7 play, 8 done
  int frames = 0;
  Clock::time_point phaseStart;
  const Clock::time_point begin = Clock::now();
  Sample start;
  int sweepX = 0, sweepY = 0;  // where the sweep has put the crosshair so far
  engine_sdl::SetPresentHook([&] {
    ++frames;
    Game* game = GetGame();
    const Clock::time_point now = Clock::now();
    const Seconds inPhase = now - phaseStart;
    if (now - begin > kGiveUp) engine::InputRequestClose();
    if (phase == 0 && game->state == GameState::Menu && game->menu != nullptr) {
      phaseStart = now;
      phase = 1;
    } else if ((phase == 1 || phase == 6) && inPhase >= kSettle) {
      start = Take(frames);
      phaseStart = now;
      ++phase;
    } else if (phase == 2 && inPhase >= kMeasure) {
      run.title = Between(start, Take(frames));
      engine::InputAddMouseMove(kPlayX - game->mouseX, kPlayY - game->mouseY);  // taken at the next pass
      phase = 3;
    } else if (phase == 3) {
      engine::InputSetMouseButtons(1);
      phase = 4;
    } else if (phase == 4) {
      engine::InputSetMouseButtons(0);
      phase = 5;
    } else if (phase == 5 && game->state == GameState::Playing) {
      phaseStart = now;
      phase = 6;
    } else if (phase == 7) {
      // The sweep follows the wall clock, so every build plays the same aim whatever its frame rate.
      const double t = Seconds(now - begin).count();
      const int x = static_cast<int>(std::lround(200.0 * std::sin(t * 1.3)));
      const int y = static_cast<int>(std::lround(120.0 * std::sin(t * 0.7)));
      engine::InputAddMouseMove(x - sweepX, y - sweepY);
      sweepX = x;
      sweepY = y;
      engine::InputSetMouseButtons(1);
      if (inPhase >= kMeasure || game->state != GameState::Playing) {
        run.play = Between(start, Take(frames));
        run.played = true;
        engine::InputSetMouseButtons(0);
        phase = 8;
      }
    } else if (phase == 8) {
      engine::InputRequestClose();
    }
  });
  int startUp = GetTimerMilliseconds();
  while (GetTimerMilliseconds() - startUp < kStartUpMs) RefreshScreen();
  RunGame();
  engine_sdl::SetPresentHook(nullptr);
  return run;
}

void Report(benchmark::State& state, const char* name, const Stretch& s) {
  const std::string prefix(name);
  state.counters[prefix + "_process_pct"] = s.processPercent;
  state.counters[prefix + "_main_thread_pct"] = s.mainPercent;
  state.counters[prefix + "_x_server_pct"] = s.serverPercent;
  state.counters[prefix + "_fps"] = s.framesPerSecond;
  std::printf(
      "%-5s %4.1f s: process %6.1f %% of one core (main thread %5.1f %%), X server %6.1f %%, %7.1f frames per "
      "second\n",
      name, s.seconds, s.processPercent, s.mainPercent, s.serverPercent, s.framesPerSecond);
}

void TitleAndPlay(benchmark::State& state) {
  const fs::path media = TOLLIVANE_BENCH_MEDIA_DIR;
  if (!fs::exists(media / "models" / "ball.x")) {
    state.SkipWithError("no generated media");
    return;
  }
  bench::GameLayout layout(media);
  if (!layout.Ready()) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path previous = fs::current_path();
  fs::current_path(layout.Bin());
  Run run;
  for (auto _ : state) run = PlayAndMeasure();
  fs::current_path(previous);
  if (!run.played) {
    state.SkipWithError("the game never reached play");
    return;
  }
  std::printf("renderer: %s\n", engine_sdl::RendererName().c_str());
  Report(state, "title", run.title);
  Report(state, "play", run.play);
}

// One game per process: the game's records live for the whole process.
BENCHMARK(TitleAndPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // As the game's own start-up does, then the real window on a display of this run's own.
  engine_sdl::TuneAllocatorForSoftwareGl();
  std::string why;
  if (!sdltest::StartVirtualDisplay(&why)) {
    std::printf("window_cpu_bench: skipped, %s\n", why.c_str());
    return 0;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  auto backend = engine_sdl::CreateSdlBackend(&error);
  if (!backend) {
    std::printf("window_cpu_bench: %s\n", error.c_str());
    return 1;
  }
  engine::InstallBackend(std::move(backend));
  benchmark::RunSpecifiedBenchmarks();
  engine::InstallBackend(nullptr);
  benchmark::Shutdown();
  return 0;
}
