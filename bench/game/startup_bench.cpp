// startup_bench.cpp -- the headless game's start-up up to its first title frame with this build's media,
// beside the same start-up with another media folder (--compare_media=DIR), run alternately in one run
#include "game_layout.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "game/game_record.h"
#include "game/run_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using bench::GameLayout;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;         // timed start-ups per media folder
constexpr int kFrameBudget = 2000;  // a start-up that shows no title by then is given up
constexpr std::string_view kCompareFlag = "--compare_media=";

std::string compareMedia;  // the second media folder; empty when none was named

// Runs the game from the layout's bin/ until the first frame that shows the title menu (built, behind the
// white screen that starts to fade), closes the window there and answers the wall seconds from the start
// of RunGame to that frame; negative when no title frame came.
double TimeStartUp(const GameLayout& layout) {
  const fs::path previous = fs::current_path();
  fs::current_path(layout.Bin());
  headless::Reset();
  const Clock::time_point start = Clock::now();
  double seconds = -1.0;
  headless::SetFrameHook([&] {
    if (seconds < 0.0 && GetGame()->menu != nullptr) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      headless::RequestWindowClose();
    }
    if (headless::FrameCount() > kFrameBudget) headless::RequestWindowClose();
  });
  RunGame();
  headless::SetFrameHook(nullptr);
  fs::current_path(previous);
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Bytes of all regular files under a folder, links followed.
double FolderMegabytes(const fs::path& dir) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir, fs::directory_options::follow_directory_symlink))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return static_cast<double>(bytes) / 1.0e6;
}

void StartUpToTitle(benchmark::State& state) {
  const fs::path built = TOLLIVANE_BENCH_MEDIA_DIR;
  const bool comparing = !compareMedia.empty();
  if (!fs::is_directory(built) || (comparing && !fs::is_directory(compareMedia))) {
    state.SkipWithError("a media folder is missing (are the media generated?)");
    return;
  }
  GameLayout ours(built);
  GameLayout theirs(comparing ? fs::path(compareMedia) : built);
  if (!ours.Ready() || !theirs.Ready()) {
    state.SkipWithError("no scratch folder");
    return;
  }

  std::vector<double> ourTimes, theirTimes;
  bool failed = false;
  for (auto _ : state) {
    // One untimed start-up each fills the file cache; then the two alternate, in ABBA order so a drift in
    // the machine's speed falls on both alike.
    failed |= TimeStartUp(ours) < 0.0;
    if (comparing) failed |= TimeStartUp(theirs) < 0.0;
    for (int round = 0; round < kRounds && !failed; ++round) {
      const bool oursFirst = round % 2 == 0 || !comparing;
      const double first = TimeStartUp(oursFirst ? ours : theirs);
      const double second = comparing ? TimeStartUp(oursFirst ? theirs : ours) : 0.0;
      failed |= first < 0.0 || second < 0.0;
      (oursFirst ? ourTimes : theirTimes).push_back(first);
      if (comparing) (oursFirst ? theirTimes : ourTimes).push_back(second);
    }
  }
  if (failed || ourTimes.empty()) {
    state.SkipWithError("the game never showed its title menu");
    return;
  }
  const double ourMs = Median(ourTimes) * 1000.0;
  const double ourMb = FolderMegabytes(built);
  state.counters["startup_ms"] = ourMs;
  state.counters["media_mb"] = ourMb;
  if (!comparing) {
    std::printf(
        "start-up to the first title frame: %.1f ms (median of %d) with %.2f MB of media; name a "
        "second media folder with %.*sDIR to compare\n",
        ourMs, kRounds, ourMb, static_cast<int>(kCompareFlag.size()), kCompareFlag.data());
    return;
  }
  const double theirMs = Median(theirTimes) * 1000.0;
  const double theirMb = FolderMegabytes(compareMedia);
  state.counters["compared_startup_ms"] = theirMs;
  state.counters["compared_media_mb"] = theirMb;
  state.counters["startup_vs_compared"] = ourMs / theirMs;
  state.counters["media_vs_compared"] = ourMb / theirMb;
  std::printf(
      "start-up to the first title frame, medians of %d alternate runs: this build's media %.1f ms, compared "
      "media %.1f ms; this build takes %.2f of the compared time\n"
      "media folder: this build %.2f MB, compared %.2f MB; this build is %.2f of the compared size\n",
      kRounds, ourMs, theirMs, ourMs / theirMs, ourMb, theirMb, ourMb / theirMb);
}

BENCHMARK(StartUpToTitle)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Our own flag is taken out before Google Benchmark reads the rest.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], kCompareFlag.data(), kCompareFlag.size()) == 0)
      compareMedia = argv[i] + kCompareFlag.size();
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
