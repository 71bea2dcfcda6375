// escape_in_play_test.cpp -- the whole game in the real window: Escape held in play while a letter is tapped
// twice on the X server's keyboard ends the game once it is let go
#include "game_folder.h"

#include "game/game_record.h"
#include "game/run_game.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sdltest {
namespace {

constexpr auto kEndLimit = std::chrono::seconds(20);  // a game not over by then never will be

using EscapeInPlay = WholeGameTest;

TEST_F(EscapeInPlay, HeldWhileALetterIsTappedTwiceEndsTheGameWhenLetGo) {
  GameFolder folder("tollivane_escape_in_play", Media());
  folder.WriteTable("TOP\r\n2000000000\r\n");  // no score beats it: the end of the game asks for no name

  // The script, on the engine clock and the game's own state: click Play; in play, from a thread of its own
  // (the game draws no frame while Escape is held), hold Escape, tap x twice and let Escape go. Close the
  // window when the title menu is back. A game still waiting on Escape gets a close request instead, which
  // ends the wait too.
  std::atomic<bool> backInMenu{false};
  std::atomic<bool> gaveUp{false};  // the close request was sent
  std::thread player;
  int start = -1;
  int step = 0;
  engine_sdl::SetPresentHook([&] {
    Game* game = GetGame();
    int now = GetTimerMilliseconds();
    if (start < 0) start = now;
    int t = now - start;
    if (ClickPlayStep(t, step)) {
    } else if (step == 3 && (game->state == GameState::Filling || game->state == GameState::Playing)) {
      player = std::thread([&backInMenu, &gaveUp] {
        // The pointer over the window gives it the keyboard (no window manager runs on the virtual server).
        RunOnDisplay("xdotool mousemove 500 400 keydown Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RunOnDisplay("xdotool key x key x");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RunOnDisplay("xdotool keyup Escape");
        const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
        while (!backInMenu && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (backInMenu) return;
        gaveUp = true;
        SDL_Event close{};
        close.type = SDL_QUIT;
        SDL_PushEvent(&close);
      });
      ++step;
    } else if (step == 4 && game->state == GameState::Menu && !gaveUp) {
      backInMenu = true;
      engine::InputRequestClose();
    } else if (t > 60000) {
      engine::InputRequestClose();
    }
  });
  RunGame();
  engine_sdl::SetPresentHook(nullptr);
  if (player.joinable()) player.join();

  ASSERT_GE(step, 4) << "the game was never played";
  EXPECT_FALSE(gaveUp) << "the game went on waiting on Escape";
  EXPECT_TRUE(backInMenu);
}

}  // namespace
}  // namespace sdltest
