// game_screens_test.cpp -- the whole game in the real window: the title menu, then a game being played,
// each saved as a screenshot of the run
#include "game_folder.h"
#include "scenes.h"
#include "sdl_fixture.h"

#include "game/run_game.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace sdltest {
namespace {

// Share of pixels that are not black: a frame that drew nothing answers 0.
double LitShare(const engine_sdl::Frame& frame) {
  std::size_t lit = 0;
  for (std::size_t i = 0; i + 3 < frame.rgba.size(); i += 4) {
    if (frame.rgba[i] > 16 || frame.rgba[i + 1] > 16 || frame.rgba[i + 2] > 16) ++lit;
  }
  return static_cast<double>(lit) / static_cast<double>(frame.rgba.size() / 4);
}

using GameScreens = SdlTest;

TEST_F(GameScreens, TitleMenuAndAGameInProgressAreDrawnAndSaved) {
  namespace fs = std::filesystem;
  fs::path media(TOLLIVANE_MEDIA_DIR);
  if (!fs::exists(media / "models" / "ball.x")) GTEST_SKIP() << "no generated media at " << media;

  fs::path shots(TOLLIVANE_SCREENSHOT_DIR);
  fs::create_directories(shots);
  auto folder = std::make_unique<GameFolder>("tollivane_screens", media);

  // The script of the run, on the engine clock: look at the title menu, move the game's pointer onto the
  // Play button and click it, let the field fill, shoot twice, look again, then close the window.
  engine_sdl::Frame title;
  engine_sdl::Frame playing;
  int start = -1;
  int step = 0;
  int playFrames = 0;  // frames while the field fills and play goes on, for the frame rate
  engine_sdl::SetPresentHook([&] {
    int now = GetTimerMilliseconds();
    if (start < 0) start = now;
    int t = now - start;
    if (t >= 4000 && t < 9000) ++playFrames;
    if (step == 0 && t > 2000) {
      engine_sdl::CaptureFrame(&title);
      engine::InputAddMouseMove(500, 390);  // over Play, whose top-left is (357, 364)
      ++step;
    } else if (step == 1 && t > 2300) {
      engine::InputSetMouseButtons(1);
      ++step;
    } else if (step == 2 && t > 2500) {
      engine::InputSetMouseButtons(0);
      ++step;
    } else if ((step == 3 && t > 9000) || (step == 5 && t > 10000)) {
      engine::InputSetMouseButtons(1);
      ++step;
    } else if ((step == 4 && t > 9150) || (step == 6 && t > 10150)) {
      engine::InputSetMouseButtons(0);
      ++step;
    } else if (step == 7 && t > 10400) {
      engine_sdl::CaptureFrame(&playing);
      ++step;
    } else if (step == 8 || t > 30000) {
      engine::InputRequestClose();
    }
  });
  RunGame();
  engine_sdl::SetPresentHook(nullptr);
  folder.reset();

  std::printf("game frames per second while filling and playing: %.1f (%s)\n", playFrames / 5.0,
              engine_sdl::RendererName().c_str());
  ASSERT_GT(title.width, 0) << "the title menu was never shown";
  ASSERT_GT(playing.width, 0) << "the game never reached play";
  EXPECT_TRUE(engine_sdl::SaveFramePng(title, (shots / "title_menu.png").string()));
  EXPECT_TRUE(engine_sdl::SaveFramePng(playing, (shots / "game_in_progress.png").string()));
  EXPECT_GT(LitShare(title), 0.05);
  EXPECT_GT(LitShare(playing), 0.05);
  EXPECT_NE(title.rgba, playing.rgba);
}

}  // namespace
}  // namespace sdltest
