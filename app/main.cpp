// main.cpp -- the program entry: opens the real window, runs the engine's start-up frames, then the game
#include "engine/engine.h"
#include "engine/sdl/sdl_backend.h"
#include "game/run_game.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kStartUpMs = 100;  // frames drawn with messages handled before the game starts

}  // namespace

int main() {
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
