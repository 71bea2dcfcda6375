// main.cpp -- the program entry: enters its own folder, opens the real window, runs the engine's start-up
// frames, then the game
#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"
#include "game/run_game.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr int kStartUpMs = 100;  // frames drawn with messages handled before the game starts

// The game names its files from its own folder (..\media\, ..\hiscores.txt, debugLog.txt), so the program's
// folder becomes the working directory, wherever it was started from. When that fails, the files are looked
// for from where it was started, and one line says so.
void EnterOwnFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) std::filesystem::current_path(self.parent_path(), error);
  if (!error) return;
  std::error_code ignored;
  std::fprintf(stderr,
               "tollivane: cannot make the program's own folder the working directory (%s); files are "
               "looked for from %s\n",
               error.message().c_str(), std::filesystem::current_path(ignored).c_str());
}

}  // namespace

int main() {
  EnterOwnFolder();
  engine_sdl::TuneAllocatorForSoftwareGl();
  std::string error;
  auto backend = engine_sdl::CreateSdlBackend(&error);
  if (!backend) {
    std::fprintf(stderr, "tollivane: %s\n", error.c_str());
    return 1;
  }
  engine::InstallBackend(std::move(backend));

  int start = GetTimerMilliseconds();
  while (GetTimerMilliseconds() - start < kStartUpMs) RefreshScreen();

  RunGame();
  // The window and devices close here, before the game's static records are destroyed.
  engine::InstallBackend(nullptr);
  return 0;
}
