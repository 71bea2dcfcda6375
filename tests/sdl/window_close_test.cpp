// window_close_test.cpp -- the window manager's close request on the game-over picture, in the name entry and
// on the high-score screen of the real window: the game ends there at once, with its whole log and its table
#include "close_request.h"
#include "sdl_fixture.h"

#include "engine/scene.h"
#include "game/game_record.h"
#include "game/run_game.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sdltest {
namespace {

namespace fs = std::filesystem;

constexpr int kPlayX = 367, kPlayY = 374;  // inside the title menu's buttons
constexpr int kHiScoreX = 367, kHiScoreY = 444;
constexpr int kScriptLimitMs = 180000;      // a run that has not closed by then is stuck
constexpr int kFramesAfterCloseLimit = 30;  // the request travels through the X server; then one pass ends
const std::string kLowTable = "LOW\r\n0\r\n";

enum class Screen { GameOver, NameEntry, HighScores };

struct CloseCase {
  const char* label;
  Screen screen;
  const char* table;  // the table file after the run
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.label; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int FadeAlpha() {
  const engine::SpriteState* sprite = engine::Sprite(GetGame()->fadeSprite);
  return sprite != nullptr ? sprite->alpha : -1;
}

// The game's singletons live for the whole process, so one process plays one game; ctest starts every case
// in a process of its own.
bool FirstGameOfProcess() {
  static int games = 0;
  return games++ == 0;
}

class WindowCloseRequest : public SdlTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowCloseRequest, EndsTheGameOnItsScreen) {
  const CloseCase& c = GetParam();
  fs::path media(TOLLIVANE_MEDIA_DIR);
  if (!fs::exists(media / "images" / "menu")) GTEST_SKIP() << "no generated media at " << media;
  if (!FirstGameOfProcess()) GTEST_SKIP() << "plays only as the first game of its process (run it alone)";

  // The game reads ..\media and writes ..\hiscores.txt and debugLog.txt: give it a folder of its own.
  fs::path root = fs::path(::testing::TempDir()) / ("tollivane_close_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  fs::create_directory_symlink(fs::absolute(media), root / "media");
  std::ofstream(root / "hiscores.txt", std::ios::binary) << kLowTable;
  fs::path oldDir = fs::current_path();
  fs::current_path(root / "bin");

  // The script, one look per frame: the pointer over the window (so it has the keyboard), a click on play or
  // high scores, then the screen; the game is ended as the danger line or Escape would end it, so the run
  // need not wait for the field to fill. Then the close request, as a window manager sends it.
  Game* game = GetGame();
  int step = 0;
  int stepFrames = 0;
  int frames = 0;
  int closedAtFrame = -1;
  int start = -1;
  bool sawOpaque = false;
  auto next = [&] {
    ++step;
    stepFrames = 0;
  };
  auto close = [&] {
    std::string why;
    if (!SendWindowCloseRequest(&why)) {
      ADD_FAILURE() << why;
      engine::InputRequestClose();
    }
    closedAtFrame = frames;
  };
  auto pointAndClick = [&](int x, int y) {
    if (game->mouseX != x || game->mouseY != y) {
      engine::InputAddMouseMove(x - game->mouseX, y - game->mouseY);  // taken at the top of the next pass
      return;
    }
    engine::InputSetMouseButtons(1);
    next();
  };
  engine_sdl::SetPresentHook([&] {
    ++frames;
    ++stepFrames;
    const int now = GetTimerMilliseconds();
    if (start < 0) start = now;
    if (closedAtFrame >= 0) {
      if (frames - closedAtFrame == kFramesAfterCloseLimit) {
        ADD_FAILURE() << "the game went on after the close request, step " << step;
        RunOnDisplay("xdotool key a Return");  // leave the screen the old way, and stop at the next pass
        engine::InputRequestClose();
      }
      return;
    }
    if (now - start > kScriptLimitMs) {
      ADD_FAILURE() << "the script got stuck in step " << step << ", state " << game->state;
      engine::InputRequestClose();
      closedAtFrame = frames;
      return;
    }
    switch (step) {
      case 0:
        EXPECT_EQ(RunOnDisplay("xdotool mousemove 600 500"), 0) << "xdotool is missing (scripts/setup installs it)";
        next();
        break;
      case 1:
        if (game->state == GameState::Menu && FadeAlpha() == 0) next();
        break;
      case 2:
        if (c.screen == Screen::HighScores)
          pointAndClick(kHiScoreX, kHiScoreY);
        else
          pointAndClick(kPlayX, kPlayY);
        break;
      case 3:
        engine::InputSetMouseButtons(0);
        next();
        break;
      case 4:
        if (c.screen == Screen::HighScores) {
          if (game->state == GameState::HiScoreTable && FadeAlpha() == 0 && stepFrames > 5) close();
        } else if (game->state == GameState::Filling) {
          // The next pass runs the game-over picture, or the end of the game with the name entry.
          if (c.screen == Screen::GameOver) {
            game->state = GameState::GameOver;
          } else {
            game->score = 4321;
            game->state = GameState::GameEnded;
          }
          next();
        }
        break;
      case 5:
        if (c.screen == Screen::GameOver) {
          if (game->state == GameState::GameOver && stepFrames > 10) close();
          break;
        }
        // The name entry is up once its fade-in has opened the screen the game's fade-out closed.
        if (FadeAlpha() == 255) sawOpaque = true;
        if (sawOpaque && FadeAlpha() == 0) {
          EXPECT_EQ(RunOnDisplay("xdotool key a"), 0);
          next();
        }
        break;
      case 6:
        if (stepFrames == 20) {
          EXPECT_EQ(RunOnDisplay("xdotool key b"), 0);
          next();
        }
        break;
      case 7:
        if (stepFrames == 20) close();
        break;
      default:
        break;
    }
  });
  RunGame();
  engine_sdl::SetPresentHook(nullptr);
  fs::current_path(oldDir);

  ASSERT_GE(closedAtFrame, 0);
  EXPECT_LT(frames - closedAtFrame, kFramesAfterCloseLimit) << "the game ends at once on the close request";
  EXPECT_EQ(ReadFile(root / "hiscores.txt"), c.table);
  const std::vector<std::string> log = Lines(ReadFile(root / "bin" / "debugLog.txt"));
  const std::vector<std::string> head = {
      "debugLog.txt created.", "NewtonWorld created.", "Newton materials created.",
      "BallFrame created.",    "Exiting....",          "BallFrame, skysphere, crosshair, scoreboards destroyed.",
      "LEAK REPORT:"};
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7), head);
  EXPECT_EQ(log[7].rfind("undeleted objects: ", 0), 0u) << log[7];
  EXPECT_EQ(log[8], "undeleted images:  1") << "only the fade image: every screen was taken down";
  EXPECT_EQ(log[9], "");
  EXPECT_EQ(log[10], "NewtonWorld destroyed.  Really quitting now.");
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(RealWindow, WindowCloseRequest,
                         ::testing::Values(CloseCase{"GameOverPicture", Screen::GameOver, "LOW\r\n0\r\n"},
                                           CloseCase{"NameEntry", Screen::NameEntry, "AB\r\n4321\r\nLOW\r\n0\r\n"},
                                           CloseCase{"HighScoreScreen", Screen::HighScores, "LOW\r\n0\r\n"}),
                         [](const ::testing::TestParamInfo<CloseCase>& param) { return param.param.label; });

}  // namespace
}  // namespace sdltest
