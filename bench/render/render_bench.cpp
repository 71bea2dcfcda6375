// render_bench.cpp -- frames per second of the full play field against a cleared frame, 1024 x 768, one run
#include "scenes.h"
#include "virtual_display.h"

#include "engine/backend.h"
#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

void BM_EmptyFrame(benchmark::State& state) {
  for (auto _ : state) engine_sdl::PresentEmptyFrame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FullFieldFrame(benchmark::State& state) {
  engine::ResetCore();
  ChangeDisplayMode(1024, 768, 32);
  sdltest::BuildFullFieldScene(TOLLIVANE_MEDIA_DIR);
  RefreshScreen();  // uploads meshes and textures once
  float turn = 0.0f;
  for (auto _ : state) {
    // The balls and particles move every frame, as in play.
    turn += 1.0f;
    SetObjectAngles(200, turn, 0.0f, 0.0f);
    RefreshScreen();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  engine::ResetCore();
}

// One input query, which takes in the window system's pending events itself.
void BM_InputQuery(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(GetMouseButtons());
}

BENCHMARK(BM_InputQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FullFieldFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Keeps each benchmark's real time per frame so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  engine_sdl::TuneAllocatorForSoftwareGl();
  std::string why;
  if (!sdltest::StartVirtualDisplay(&why)) {
    std::printf("render_bench: skipped, %s\n", why.c_str());
    return 0;
  }
  std::string error;
  auto backend = engine_sdl::CreateSdlBackend(&error);
  if (!backend) {
    std::printf("render_bench: %s\n", error.c_str());
    return 1;
  }
  engine::InstallBackend(std::move(backend));
  // Frames as fast as they can be drawn, not as fast as the display shows them.
  engine_sdl::SetPresentWaitsForDisplay(false);
  ChangeDisplayMode(1024, 768, 32);
  std::printf("renderer: %s\n", engine_sdl::RendererName().c_str());

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double empty = reporter.times["BM_EmptyFrame/min_time:2.000/real_time"];
  double full = reporter.times["BM_FullFieldFrame/min_time:2.000/real_time"];
  if (empty > 0.0 && full > 0.0) {
    std::printf("full field frame / empty frame: %.2f x the time (%.1f fps against %.1f fps; goal at most 3 x)\n",
                full / empty, 1000.0 / full, 1000.0 / empty);
  }
  engine::InstallBackend(nullptr);
  benchmark::Shutdown();
  return 0;
}
