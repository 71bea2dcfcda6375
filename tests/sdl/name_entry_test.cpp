// name_entry_test.cpp -- the whole game in the real window: a name typed quickly on the X server's keyboard
// reaches the saved high-score table with every letter
#include "game_folder.h"

#include "engine/scene.h"
#include "game/game_record.h"
#include "game/run_game.h"

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace sdltest {
namespace {

using NameEntry = WholeGameTest;

TEST_F(NameEntry, TenLettersTypedFifteenMillisecondsApartAreAllSaved) {
  GameFolder folder("tollivane_name_entry", Media());
  folder.WriteTable("LOW\r\n0\r\n");

  // The script, on the engine clock and the game's own state: click Play, give the game a score once it is
  // played, end it with Escape, and once the name entry has faded in, type the name on the keyboard while
  // the game runs on. Close the window when the title menu is back.
  std::thread typist;
  int start = -1;
  int step = 0;
  std::uint32_t score = 0;
  engine_sdl::SetPresentHook([&] {
    Game* game = GetGame();
    int now = GetTimerMilliseconds();
    if (start < 0) start = now;
    int t = now - start;
    const engine::SpriteState* fade = engine::Sprite(game->fadeSprite);
    int fadeAlpha = fade != nullptr ? fade->alpha : -1;
    if (ClickPlayStep(t, step)) {
    } else if (step == 3 && game->state == GameState::Playing) {
      game->score = 4321;
      // The pointer over the window gives it the keyboard (no window manager runs on the virtual server).
      RunOnDisplay("xdotool mousemove 500 400 key Escape");
      ++step;
    } else if (step == 4 && game->state == GameState::GameEnded && fadeAlpha == 255) {
      score = game->score;
      ++step;  // the field has faded out
    } else if (step == 5 && fadeAlpha == 0) {
      typist = std::thread([] {
        RunOnDisplay("xdotool type --delay 15 abcdefghij");
        RunOnDisplay("xdotool key Return");
      });
      ++step;
    } else if ((step == 6 && game->state == GameState::Menu) || t > 60000) {
      engine::InputRequestClose();
    }
  });
  RunGame();
  engine_sdl::SetPresentHook(nullptr);
  if (typist.joinable()) typist.join();

  ASSERT_GE(step, 6) << "the name entry was never reached";
  std::ifstream in(folder.Root() / "hiscores.txt", std::ios::binary);
  std::stringstream table;
  table << in.rdbuf();
  EXPECT_EQ(table.str(), "ABCDEFGHIJ\r\n" + std::to_string(score) + "\r\nLOW\r\n0\r\n");
}

}  // namespace
}  // namespace sdltest
