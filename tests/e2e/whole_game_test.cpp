// whole_game_test.cpp -- whole games played headless as a person would: menu clicks, aimed shots, the name
// entry, the high-score screen and quit, checked against the screen, the table file and the debug log
#include "tests/flow/flow_test_support.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"
#include "game/game_record.h"
#include "game/playing.h"
#include "game/run_game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using flowtest::BoardRow;
using flowtest::kNameBoard;
using flowtest::kSideBoard;
using flowtest::kStatusLine;
using flowtest::kTableBoard;

constexpr int kLeft = 1;
constexpr int kScanReturn = 28;
constexpr int kScanEscape = 1;
constexpr int kScanSpace = 57;
constexpr int kFrameBudget = 60000;
constexpr int kAimedShots = 10;  // far more than any script here needs; a stuck game is ended

// Points inside the title menu's buttons (their top-left corners plus a margin).
constexpr int kPlayX = 367, kPlayY = 374;
constexpr int kHiScoreX = 367, kHiScoreY = 444;
constexpr int kQuitX = 458, kQuitY = 524;

const std::vector<std::string> kLogHead = {
    "debugLog.txt created.", "NewtonWorld created.", "Newton materials created.",
    "BallFrame created.",    "Exiting....",          "BallFrame, skysphere, crosshair, scoreboards destroyed.",
    "LEAK REPORT:"};

// The objects the effect pools keep for the whole run: planes, ball copies (only when the ball model loads)
// and triangles.
int PooledObjects(bool media) { return 100 + (media ? 150 : 0) + 100; }

std::vector<std::string> ExpectedLog(int objects, int images) {
  std::vector<std::string> lines = kLogHead;
  lines.push_back("undeleted objects: " + std::to_string(objects));
  lines.push_back("undeleted images:  " + std::to_string(images));
  lines.push_back("");
  lines.push_back("NewtonWorld destroyed.  Really quitting now.");
  return lines;
}

int FadeAlpha() {
  const engine::SpriteState* sprite = engine::Sprite(GetGame()->fadeSprite);
  return sprite != nullptr ? sprite->alpha : -1;
}

// The title menu is up once the white screen has faded in completely.
bool TitleMenuShown() { return GetGame()->state == GameState::Menu && FadeAlpha() == 0; }

int SoundNumber(const std::string& fileEnd) {
  for (int n = 1; n < 64; ++n) {
    const engine::SoundState* sound = engine::Sound(n);
    if (sound != nullptr && sound->path.size() >= fileEnd.size() &&
        sound->path.compare(sound->path.size() - fileEnd.size(), fileEnd.size(), fileEnd) == 0)
      return n;
  }
  return 0;
}

// The file of the one piece of music playing, "" when none or more than one plays.
std::string PlayingMusicFile() {
  const std::vector<int> playing = headless::PlayingMusic();
  if (playing.size() != 1) return "";
  const std::string& path = engine::Music(playing.front())->path;
  return path.substr(path.find_last_of("/\\") + 1);
}

// A person at the keyboard and mouse: a queue of steps, each run at every frame until it answers true.
class Player {
 public:
  Player() {
    headless::SetFrameHook([this] { OnFrame(); });
    headless::SetInputQueryHook([this] { OnInputQuery(); });
  }
  ~Player() {
    headless::SetFrameHook(nullptr);
    headless::SetInputQueryHook(nullptr);
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void Then(const std::string& name, std::function<bool()> step) { steps.push_back({name, std::move(step)}); }
  bool Finished() const { return steps.empty(); }
  std::string Stuck() const { return steps.empty() ? "" : steps.front().name; }

  void MoveMouseTo(int x, int y) {
    const Game* game = GetGame();
    headless::SetMouseMove(x - game->mouseX, y - game->mouseY);
  }
  // Moves the crosshair toward a point of the field through the mouse (0.05 units per mouse unit).
  void AimAt(float x, float y) {
    const engine::LightState* light = engine::Light(2);
    headless::SetMouseMove(static_cast<int>((x - light->position.x) / 0.05f),
                           -static_cast<int>((y - light->position.y) / 0.05f));
  }
  // From the white start to a click on play.
  void StartGame() {
    Then("title menu", [] { return TitleMenuShown(); });
    Then("point at play", [this] {
      MoveMouseTo(kPlayX, kPlayY);
      return true;
    });
    Then("click play", Click());
  }
  // Clicks with the left button: down in one pass, up in the next.
  std::function<bool()> Click() {
    auto phase = std::make_shared<int>(0);
    return [phase] {
      if (*phase == 0) headless::SetMouseButtons(kLeft);
      if (*phase == 1) headless::SetMouseButtons(0);
      return ++*phase > 1;
    };
  }

  // Holds a key until `queries` input queries have asked about the devices: for a key that the game waits
  // on without drawing a frame.
  void HoldKeyForQueries(int scanCode, int queries) {
    headless::SetKeyDown(scanCode, true);
    heldKey = scanCode;
    heldQueries = queries;
  }

  flowtest::Typist typist;
  int frameInStep = 0;

 private:
  void OnFrame() {
    typist.OnFrame();
    if (headless::FrameCount() > kFrameBudget && !aborting) {
      ADD_FAILURE() << "the game got stuck in step: " << Stuck();
      aborting = true;
      headless::RequestWindowClose();
    }
    if (aborting) {
      // Leave whatever inner loop is running: Return and a letter for the name entry, keys for the screens.
      headless::SetMouseButtons(0);
      if (typist.Done()) typist.Type({{30}, {kScanReturn}});
      return;
    }
    if (steps.empty()) return;
    ++frameInStep;
    if (steps.front().step()) {
      steps.pop_front();
      frameInStep = 0;
    }
  }
  void OnInputQuery() {
    typist.OnInputQuery();
    if (heldKey != 0 && --heldQueries <= 0) {
      headless::SetKeyDown(heldKey, false);
      heldKey = 0;
    }
    if (aborting) {
      headless::SetMouseButtons(0);
    }
  }

  struct Step {
    std::string name;
    std::function<bool()> step;
  };
  std::deque<Step> steps;
  bool aborting = false;
  int heldKey = 0;
  int heldQueries = 0;
};

class WholeGame : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }
};

// The game's singletons live for the whole process, so one process plays one game; ctest starts every
// test in a process of its own.
bool FirstGameOfProcess() {
  static int games = 0;
  return games++ == 0;
}
#define SKIP_UNLESS_FIRST_GAME() \
  if (!FirstGameOfProcess()) GTEST_SKIP() << "plays only as the first game of its process (run it alone)"

TEST_F(WholeGame, EscapeOnTheTitleMenuQuitsWithoutMedia) {
  SKIP_UNLESS_FIRST_GAME();
  flowtest::ScratchRun scratch;
  std::vector<int> alphas;
  headless::SetKeyDown(kScanEscape, true);  // held from the start: quits once the fade-in is over
  headless::SetFrameHook([&alphas] { alphas.push_back(FadeAlpha()); });
  RunGame();
  headless::SetFrameHook(nullptr);

  ASSERT_FALSE(alphas.empty());
  EXPECT_EQ(alphas.front(), 255) << "the game opens on a white screen";
  EXPECT_EQ(alphas.back(), 0);
  EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 0), 1) << "no frame after the fade-in: quit at once";
  // Without media every failed load leaves its number free, so the ball master's number names the first
  // particle plane and the colour images' number the fade image by the time shut-down frees them.
  EXPECT_EQ(scratch.LogLines(), ExpectedLog(PooledObjects(false) - 1, 0));
  EXPECT_FALSE(scratch.Exists("hiscores.txt")) << "no game, no save";
  EXPECT_EQ(GetGame()->menu, nullptr);
}

// Escape that leaves the high-score screen and is still held when the title menu has faded in quits there.
TEST_F(WholeGame, EscapeHeldFromTheHighScoreScreenQuitsTheMenu) {
  flowtest::ScratchRun scratch(TOLLIVANE_TEST_MEDIA_DIR);
  if (!scratch.HasMedia()) GTEST_SKIP() << "needs the generated menu pictures";
  SKIP_UNLESS_FIRST_GAME();
  scratch.Write("hiscores.txt", "ALICE\r\n5000\r\nBOB\r\n3000\r\n");
  Player player;
  player.Then("title menu", [] { return TitleMenuShown(); });
  player.Then("point at high scores", [&player] {
    player.MoveMouseTo(kHiScoreX, kHiScoreY);
    return true;
  });
  player.Then("click high scores", player.Click());
  player.Then("escape on the screen", [] {
    if (GetGame()->state != GameState::HiScoreTable || FadeAlpha() != 0) return false;
    headless::SetKeyDown(kScanEscape, true);
    return true;
  });
  auto framesAfterMenu = std::make_shared<int>(0);
  player.Then("menu quits at once", [framesAfterMenu] {
    if (GetGame()->state == GameState::Menu) ++*framesAfterMenu;
    return false;
  });
  RunGame();
  EXPECT_EQ(*framesAfterMenu, 0) << "no frame is drawn after the fade-in";
  EXPECT_EQ(FadeAlpha(), 0);
  EXPECT_EQ(scratch.LogLines(), ExpectedLog(PooledObjects(true), 1));
  EXPECT_EQ(scratch.Read("hiscores.txt"), "ALICE\r\n5000\r\nBOB\r\n3000\r\n") << "no game, no save";
}

// A log that cannot be created (something that is no file stands in its place) costs the game nothing.
TEST_F(WholeGame, RunsWhenTheLogCannotBeCreated) {
  SKIP_UNLESS_FIRST_GAME();
  flowtest::ScratchRun scratch;
  std::filesystem::create_directories(scratch.root / "bin" / "debugLog.txt" / "in-the-way");
  headless::SetKeyDown(kScanEscape, true);
  RunGame();
  EXPECT_EQ(debugLog, nullptr);
  EXPECT_TRUE(engine::ObjectNumbers().empty()) << "the leak report still ran";
}

// The log lines written so far are on disk when the program dies without its shut-down.
TEST_F(WholeGame, LogSurvivesAKill) {
  SKIP_UNLESS_FIRST_GAME();
  flowtest::ScratchRun scratch;
  std::fflush(nullptr);  // nothing of the parent's buffers is written twice by the child
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Killed at the first frame of the title menu's fade-in, with the start-up lines written.
    headless::SetFrameHook([] { kill(getpid(), SIGKILL); });
    RunGame();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(scratch.LogLines(), std::vector<std::string>(kLogHead.begin(), kLogHead.begin() + 4));
}

// From the white start through a full game to quit: filling, aimed shots, clears, game over by the danger
// line, the name entry, the saved table, the scrolling high-score screen and the quit button.
TEST_F(WholeGame, PlaysFromStartToQuit) {
  flowtest::ScratchRun scratch(TOLLIVANE_TEST_MEDIA_DIR);
  if (!scratch.HasMedia()) GTEST_SKIP() << "needs the generated menu pictures";
  SKIP_UNLESS_FIRST_GAME();
  scratch.Write("hiscores.txt", "TOP\r\n4000000000\r\nLOW\r\n0\r\n");
  Player player;
  Game* game = GetGame();

  player.Then("white start", [] {
    EXPECT_EQ(FadeAlpha(), 255);
    const engine::ImageState* white = engine::Image(GetGame()->fadeImage);
    EXPECT_TRUE(white != nullptr && white->rgba[0] == 255 && white->rgba[1] == 255 && white->rgba[2] == 255);
    return true;
  });
  player.Then("title menu", [] {
    if (!TitleMenuShown()) return false;
    EXPECT_EQ(PlayingMusicFile(), "MENU_LOOP.mp3");
    EXPECT_EQ(BoardRow(kSideBoard, 0), "COMBO");
    EXPECT_EQ(BoardRow(kSideBoard, 3), "MAX COMBO");
    EXPECT_EQ(BoardRow(kSideBoard, 6), "HI-SCORE");
    EXPECT_EQ(BoardRow(kSideBoard, 7), "-294967296");
    EXPECT_EQ(BoardRow(kSideBoard, 8), "TOP");
    return true;
  });
  // The pointer stays on the screen: far past the corner and back moves back from the edge at once.
  player.Then("pointer past the edge", [&player] {
    headless::SetMouseMove(-5000, 5000);
    return true;
  });
  player.Then("pointer back", [game] {
    EXPECT_EQ(game->mouseX, 0);
    EXPECT_EQ(game->mouseY, 768);
    headless::SetMouseMove(10, -10);
    return true;
  });
  player.Then("point at play", [game, &player] {
    EXPECT_EQ(game->mouseX, 10);
    EXPECT_EQ(game->mouseY, 758);
    player.MoveMouseTo(kPlayX, kPlayY);
    return true;
  });
  player.Then("click play", player.Click());
  player.Then("game starts without a fade", [game] {
    EXPECT_EQ(game->state, GameState::Filling);
    EXPECT_EQ(game->menu, nullptr);
    EXPECT_EQ(engine::SpritesInDrawOrder().size(), 1u) << "only the fade sprite is left";
    EXPECT_EQ(FadeAlpha(), 0);
    EXPECT_EQ(PlayingMusicFile(), "MUSIC1.mp3");
    return true;
  });

  // The filling: balls drop until 40 are alive; the status line says "READY..." and then "SET...".
  auto previousBalls = std::make_shared<int>(ballCount);
  auto previousState = std::make_shared<int>(GameState::Filling);
  auto sawSet = std::make_shared<bool>(false);
  auto previousScore = std::make_shared<std::uint32_t>(0);
  player.Then("filling", [=] {
    if (*previousState == GameState::Filling) {
      const std::string expected = *previousBalls >= 30 ? "SET..." : "READY...";
      EXPECT_EQ(BoardRow(kStatusLine, 0), expected) << "balls " << *previousBalls;
      if (expected == "SET...") *sawSet = true;
    }
    *previousBalls = ballCount;
    *previousState = game->state;
    *previousScore = game->score;
    if (game->state != GameState::Playing) return false;
    EXPECT_TRUE(*sawSet);
    EXPECT_GE(ballCount, 40);
    return true;
  });

  // Play: aim at chosen points and shoot, until the balls block the danger line.
  const float aims[][2] = {{-3.0f, -2.0f}, {3.0f, 2.0f}, {0.0f, 4.0f}, {-2.0f, 3.0f}, {2.0f, -3.0f}};
  auto shots = std::make_shared<int>(0);
  auto clears = std::make_shared<int>(0);
  player.Then("play", [=, &player] {
    const std::uint32_t score = game->score;
    if (score > *previousScore && game->combo != 0) {
      // A clear: the points are (combo XOR 2) x 100 a ball, less 75 for each ball that left the world in
      // the same pass; the boards show the new combo.
      const std::uint32_t perBall = ClearPoints(game->combo, 1);
      bool whole = false;
      for (std::uint32_t lost = 0; lost <= 4 && perBall != 0; ++lost)
        whole = whole || (score - *previousScore + 75 * lost) % perBall == 0;
      EXPECT_TRUE(whole) << *previousScore << " to " << score << " combo " << game->combo;
      EXPECT_EQ(BoardRow(kSideBoard, 1), std::to_string(game->combo));
      EXPECT_EQ(BoardRow(kSideBoard, 4), std::to_string(game->maxCombo));
      EXPECT_EQ(game->level, score / 20000);
      ++*clears;
    }
    if (game->state == GameState::Playing && *previousState == GameState::Playing) {
      const std::string expected = *previousScore != 0 ? std::to_string(static_cast<int>(*previousScore)) : "GO!";
      EXPECT_EQ(BoardRow(kStatusLine, 0), expected);
    }
    *previousScore = score;
    *previousState = game->state;
    if (game->state != GameState::Playing) return true;  // the game-over picture is up
    // A shot about every second of game time, each at the next aim point; then the falling balls are left
    // to fill the field up to the danger line.
    if (*shots >= kAimedShots) return false;
    const int phase = player.frameInStep % 90;
    const float* aim = aims[*shots % 5];
    if (phase == 1) player.AimAt(aim[0], aim[1]);
    if (phase == 2) {
      const engine::LightState* light = engine::Light(2);
      EXPECT_NEAR(light->position.x, aim[0], 0.06f);
      EXPECT_NEAR(light->position.y, aim[1], 0.06f);
      headless::SetMouseButtons(kLeft);
    }
    if (phase == 3) {
      headless::SetMouseButtons(0);
      ++*shots;
    }
    return false;
  });
  player.Then("game over picture", [=, &player] {
    if (game->state != GameState::GameOver) {
      ADD_FAILURE() << "the danger line did not end the game, state " << game->state;
      return true;
    }
    if (player.frameInStep == 1) {
      EXPECT_NE(game->menu, nullptr);
      EXPECT_GT(*shots, 3);
      EXPECT_GT(headless::SoundStartCount(SoundNumber("SHOOT2.wav")), 3);
    }
    if (player.frameInStep < 5) return false;
    headless::SetKeyDown(kScanReturn, true);  // Return leaves the picture
    return true;
  });
  player.Then("name entry", [=, &player] {
    headless::SetKeyDown(kScanReturn, false);
    if (BoardRow(kNameBoard, 0) != "TYPE NAME:") return false;
    EXPECT_EQ(game->state, GameState::GameEnded);
    EXPECT_EQ(ballCount, 0) << "the field was swept before the name entry";
    EXPECT_EQ(BoardRow(kNameBoard, 1), std::to_string(game->score));
    player.typist.Type({{30}, {48}, {14}, {46}, {kScanReturn}});  // A B Backspace C Return
    return true;
  });
  player.Then("back on the title menu", [=, &scratch] {
    if (!TitleMenuShown()) return false;
    EXPECT_GT(*clears, 0);
    EXPECT_EQ(scratch.Read("hiscores.txt"),
              "TOP\r\n-294967296\r\nAC\r\n" + std::to_string(static_cast<int>(game->score)) + "\r\nLOW\r\n0\r\n");
    EXPECT_EQ(game->hiScores.size(), 3u);
    EXPECT_EQ(BoardRow(kSideBoard, 1), " ") << "combo rows blank between games";
    EXPECT_EQ(PlayingMusicFile(), "MENU_LOOP.mp3");
    return true;
  });
  player.Then("point at high scores", [&player] {
    player.MoveMouseTo(kHiScoreX, kHiScoreY);
    return true;
  });
  player.Then("click high scores", player.Click());
  auto rowChanges = std::make_shared<std::vector<int>>();
  auto lastBottom = std::make_shared<std::string>();
  auto seen = std::make_shared<std::set<std::string>>();
  player.Then("high-score screen scrolls", [=, &player] {
    if (game->state != GameState::HiScoreTable) return false;
    if (FadeAlpha() != 0) return false;
    EXPECT_EQ(BoardRow(kTableBoard, 0), "HIGH  SCORES");
    const std::string bottom = BoardRow(kTableBoard, 7);
    if (bottom != *lastBottom) {
      rowChanges->push_back(headless::FrameCount());
      *lastBottom = bottom;
      seen->insert(bottom);
    }
    if (seen->count("AC") == 0 || seen->count("LOW") == 0) return false;
    for (std::size_t i = 1; i < rowChanges->size(); ++i)
      EXPECT_GE((*rowChanges)[i] - (*rowChanges)[i - 1], 36) << "one row every 0.4 s";
    headless::SetKeyDown(kScanSpace, true);  // any key leaves the screen
    return true;
  });
  player.Then("title menu again", [game, &player] {
    headless::SetKeyDown(kScanSpace, false);
    if (!TitleMenuShown()) return false;
    EXPECT_EQ(game->menu != nullptr, true);
    player.MoveMouseTo(kQuitX, kQuitY);
    return true;
  });
  player.Then("click quit", player.Click());

  RunGame();
  EXPECT_TRUE(player.Finished()) << "stopped in step: " << player.Stuck();
  std::printf("whole game: %d frames, %d shots, %d clears, score %u\n", headless::FrameCount(), *shots, *clears,
              game->score);
  EXPECT_EQ(scratch.LogLines(), ExpectedLog(PooledObjects(true), 1));
}

// Closing the window ends the program at the next top-of-pass test, wherever it happens: inner loops run to
// their own end first, and the log has the same lines.
struct CloseCase {
  const char* label;
  void (*script)(Player&);
  int objects;  // leak report counts; -1: more than the pooled objects (a game was running)
  int images;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.label; }

void CloseDuringTitleFadeIn(Player& player) {
  player.Then("close in the fade-in", [&player] {
    if (player.frameInStep < 3) return false;
    EXPECT_EQ(GetGame()->state, GameState::BuildMenu);
    headless::RequestWindowClose();
    return true;
  });
}

void CloseDuringFilling(Player& player) {
  player.StartGame();
  player.Then("close during the filling", [] {
    if (ballCount < 10) return false;
    EXPECT_EQ(GetGame()->state, GameState::Filling);
    headless::RequestWindowClose();
    return true;
  });
}

void CloseOnHighScoreScreen(Player& player) {
  player.Then("title menu", [] { return TitleMenuShown(); });
  player.Then("point at high scores", [&player] {
    player.MoveMouseTo(kHiScoreX, kHiScoreY);
    return true;
  });
  player.Then("click high scores", player.Click());
  player.Then("close on the screen", [&player] {
    if (GetGame()->state != GameState::HiScoreTable || FadeAlpha() != 0) return false;
    headless::RequestWindowClose();
    player.frameInStep = 0;
    return true;
  });
  player.Then("a key still leaves the screen", [&player] {
    headless::SetKeyDown(kScanSpace, player.frameInStep == 5);
    return player.frameInStep > 5;
  });
}

void CloseInNameEntry(Player& player) {
  player.StartGame();
  player.Then("escape once points are scored", [&player] {
    if (GetGame()->state != GameState::Playing || GetGame()->score == 0) return false;
    player.HoldKeyForQueries(kScanEscape, 4);
    return true;
  });
  player.Then("close in the name entry", [&player] {
    if (BoardRow(kNameBoard, 0) != "TYPE NAME:") return false;
    headless::RequestWindowClose();
    player.typist.Type({{30}, {kScanReturn}});
    return true;
  });
}

class WindowClosed : public WholeGame, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowClosed, EndsAtTheNextTopOfPass) {
  flowtest::ScratchRun scratch(TOLLIVANE_TEST_MEDIA_DIR);
  if (!scratch.HasMedia()) GTEST_SKIP() << "needs the generated menu pictures";
  SKIP_UNLESS_FIRST_GAME();
  scratch.Write("hiscores.txt", "LOW\r\n0\r\n");
  Player player;
  GetParam().script(player);
  RunGame();
  EXPECT_TRUE(player.Finished()) << player.Stuck();
  EXPECT_EQ(ballCount, 0);
  const std::vector<std::string> log = scratch.LogLines();
  if (GetParam().objects >= 0) {
    EXPECT_EQ(log, ExpectedLog(GetParam().objects, GetParam().images));
    return;
  }
  // The balls and the danger line of the running game were left to the leak report.
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7), kLogHead);
  EXPECT_GT(std::stoi(log[7].substr(std::string("undeleted objects: ").size())), PooledObjects(true));
  EXPECT_EQ(log[8], "undeleted images:  " + std::to_string(GetParam().images));
  EXPECT_EQ(log[10], "NewtonWorld destroyed.  Really quitting now.");
}

// The title menu left open keeps its eleven pictures for the leak report, beside the fade image.
INSTANTIATE_TEST_SUITE_P(WholeGame, WindowClosed,
                         ::testing::Values(CloseCase{"TitleFadeIn", CloseDuringTitleFadeIn, PooledObjects(true), 12},
                                           CloseCase{"Filling", CloseDuringFilling, -1, 1},
                                           CloseCase{"HighScoreScreen", CloseOnHighScoreScreen, PooledObjects(true), 1},
                                           CloseCase{"NameEntry", CloseInNameEntry, PooledObjects(true), 1}),
                         [](const ::testing::TestParamInfo<CloseCase>& param) { return param.param.label; });

// Escape abandons a running game; with no better score in the table nothing is asked and the file stays.
TEST_F(WholeGame, EscapeEndsAGameAndTheTableIsRewritten) {
  flowtest::ScratchRun scratch(TOLLIVANE_TEST_MEDIA_DIR);
  if (!scratch.HasMedia()) GTEST_SKIP() << "needs the generated menu pictures";
  SKIP_UNLESS_FIRST_GAME();
  scratch.Write("hiscores.txt", "TOP\n4000000000\n");
  Player player;
  Game* game = GetGame();
  player.StartGame();
  // Left and right held together never shoot, the left button alone does.
  player.Then("both buttons", [game, &player] {
    if (game->state != GameState::Playing) return false;
    headless::SetMouseButtons(kLeft | 2);
    return player.frameInStep > 300;
  });
  player.Then("left alone", [&player] {
    EXPECT_EQ(headless::SoundStartCount(SoundNumber("SHOOT2.wav")), 0);
    headless::SetMouseButtons(kLeft);
    return true;
  });
  player.Then("escape", [&player] {
    headless::SetMouseButtons(0);
    EXPECT_EQ(headless::SoundStartCount(SoundNumber("SHOOT2.wav")), 1);
    // Seen by the running pass's Escape test, let go during its wait: the mouse moves are asked first.
    player.HoldKeyForQueries(kScanEscape, 4);
    return true;
  });
  player.Then("menu after the game", [game] {
    headless::SetKeyDown(kScanEscape, false);
    if (!TitleMenuShown()) return false;
    EXPECT_EQ(ballCount, 0);
    EXPECT_EQ(BoardRow(kStatusLine, 0), "") << "the pass with Escape blanks the status line";
    return true;
  });
  player.Then("escape quits", [] {
    headless::SetKeyDown(kScanEscape, true);
    return true;
  });
  RunGame();
  EXPECT_TRUE(player.Finished()) << player.Stuck();
  EXPECT_EQ(scratch.Read("hiscores.txt"), "TOP\r\n-294967296\r\n");
  EXPECT_EQ(scratch.LogLines(), ExpectedLog(PooledObjects(true), 1));
}

}  // namespace
