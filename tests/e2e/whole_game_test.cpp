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
constexpr int kQueriesAfterCloseBudget = 1000000;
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

  // Asks to close the window, as the window manager's close button does.
  void Close() {
    headless::RequestWindowClose();
    closedAtFrame = headless::FrameCount();
  }
  // Runs `action` at the n-th input query from now, before that query answers: for something that happens
  // inside a wait that draws no frame.
  void AtQuery(int n, std::function<void()> action) {
    queryAction = std::move(action);
    queriesToAction = n;
  }

  flowtest::Typist typist;
  int frameInStep = 0;
  int closedAtFrame = -1;  // the frame count when Close was called, -1 before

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
    if (queryAction && --queriesToAction <= 0) {
      auto action = std::move(queryAction);
      queryAction = nullptr;
      action();
    }
    // A wait that drew no frame and outlived the close request by this much would never have ended.
    if (WindowStillOpen() == 0 && ++queriesAfterClose == kQueriesAfterCloseBudget) {
      ADD_FAILURE() << "a wait went on after the close request, in step: " << Stuck();
      headless::ReleaseAllInput();
      aborting = true;
    }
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
  std::function<void()> queryAction;
  int queriesToAction = 0;
  int queriesAfterClose = 0;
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

// Closing the window ends every loop that waits for the player or runs a fade at once; the pass finishes
// with its one frame and the program shuts down as from the top of a pass, with the same log. A name typed
// before the close is kept; with nothing typed the table stays as it was.
struct CloseCase {
  const char* label;
  void (*script)(Player&);
  const char* keptName;  // the name the table gains; "" when it stays as it was
  int images;            // the leak report's image count
  bool gameLeft;         // a running game's balls and danger line were left to the leak report
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.label; }

const std::string kLowTable = "LOW\r\n0\r\n";

bool Fading() { return FadeAlpha() > 0 && FadeAlpha() < 255; }
bool NameEntryShown() { return BoardRow(kNameBoard, 0) == "TYPE NAME:"; }

void ToHighScoreScreen(Player& player) {
  player.Then("title menu", [] { return TitleMenuShown(); });
  player.Then("point at high scores", [&player] {
    player.MoveMouseTo(kHiScoreX, kHiScoreY);
    return true;
  });
  player.Then("click high scores", player.Click());
}

void OnHighScoreScreen(Player& player) {
  ToHighScoreScreen(player);
  player.Then("high-score screen", [] { return GetGame()->state == GameState::HiScoreTable && FadeAlpha() == 0; });
}

// Plays without shooting until the field has scored some points and Escape ends the game.
void EscapeOnceScored(Player& player) {
  player.StartGame();
  player.Then("escape once points are scored", [&player] {
    if (GetGame()->state != GameState::Playing || GetGame()->score == 0) return false;
    player.HoldKeyForQueries(kScanEscape, 4);
    return true;
  });
}

void InNameEntry(Player& player) {
  EscapeOnceScored(player);
  player.Then("name entry", [] { return NameEntryShown() && FadeAlpha() == 0; });
}

// Plays without shooting until the falling balls reach the danger line.
void ToGameOver(Player& player) {
  player.StartGame();
  player.Then("game over picture", [] { return GetGame()->state == GameState::GameOver; });
}

void CloseNow(Player& player, const std::string& name) {
  player.Then(name, [&player] {
    player.Close();
    return true;
  });
}

void CloseWhen(Player& player, const std::string& name, std::function<bool()> ready) {
  player.Then(name, [&player, ready] {
    if (!ready()) return false;
    player.Close();
    return true;
  });
}

// Presses and holds `press` in a frame and closes the window during the wait for its release, at the given
// input query after the press.
void CloseWhileHeld(Player& player, const std::string& name, std::function<void()> press, int query) {
  player.Then(name, [&player, press, query] {
    press();
    player.AtQuery(query, [&player] { player.Close(); });
    return true;
  });
}

// Taps `key` to leave the screen of `state` and closes the window in the fade-out that follows.
void CloseInFadeOutAfterKey(Player& player, int key, int state) {
  player.Then("a key leaves the screen", [key] {
    headless::SetKeyDown(key, true);
    return true;
  });
  CloseWhen(player, "close in the screen's fade-out", [key, state] {
    headless::SetKeyDown(key, false);
    return GetGame()->state == state && Fading();
  });
}

void CloseDuringTitleFadeIn(Player& player) {
  CloseWhen(player, "close in the title fade-in",
            [&player] { return player.frameInStep >= 3 && GetGame()->state == GameState::BuildMenu && Fading(); });
}

void CloseDuringFilling(Player& player) {
  player.StartGame();
  CloseWhen(player, "close during the filling",
            [] { return ballCount >= 10 && GetGame()->state == GameState::Filling; });
}

void CloseDuringMenuFadeOut(Player& player) {
  ToHighScoreScreen(player);
  CloseWhen(player, "close in the menu's fade-out", [] { return GetGame()->state == GameState::Menu && Fading(); });
}

void CloseDuringHighScoreFadeIn(Player& player) {
  ToHighScoreScreen(player);
  CloseWhen(player, "close in the screen's fade-in",
            [] { return GetGame()->state == GameState::HiScoreTable && Fading(); });
}

void CloseOnHighScoreScreen(Player& player) {
  OnHighScoreScreen(player);
  CloseNow(player, "close on the screen");
}

// The query after the press that ends the screen is the release wait's first.
void CloseWhileHighScoreButtonHeld(Player& player) {
  OnHighScoreScreen(player);
  CloseWhileHeld(
      player, "button held on leaving", [] { headless::SetMouseButtons(kLeft); }, 2);
}

void CloseDuringHighScoreFadeOut(Player& player) {
  OnHighScoreScreen(player);
  CloseInFadeOutAfterKey(player, kScanSpace, GameState::HiScoreTable);
}

// The running pass asks for the two mouse moves, then Escape in its test and again in the release wait.
void CloseWhileEscapeHeld(Player& player) {
  player.StartGame();
  player.Then("playing", [] { return GetGame()->state == GameState::Playing; });
  CloseWhileHeld(
      player, "escape held", [] { headless::SetKeyDown(kScanEscape, true); }, 4);
}

void CloseDuringGameEndFadeOut(Player& player) {
  EscapeOnceScored(player);
  CloseWhen(player, "close in the game's fade-out",
            [] { return GetGame()->state == GameState::GameEnded && !NameEntryShown() && ballCount > 0 && Fading(); });
}

void CloseOnGameOverPicture(Player& player) {
  ToGameOver(player);
  CloseWhen(player, "close on the picture", [&player] { return player.frameInStep >= 3; });
}

// The picture's loop asks for the buttons first; the release wait asks next.
void CloseWhileGameOverButtonHeld(Player& player) {
  ToGameOver(player);
  CloseWhileHeld(
      player, "button held on leaving", [] { headless::SetMouseButtons(kLeft); }, 2);
}

void CloseDuringGameOverFadeOut(Player& player) {
  ToGameOver(player);
  CloseInFadeOutAfterKey(player, kScanReturn, GameState::GameOver);
}

void CloseDuringNameEntryFadeIn(Player& player) {
  EscapeOnceScored(player);
  CloseWhen(player, "close in the name entry's fade-in", [] { return NameEntryShown() && Fading(); });
}

void CloseInNameEntryBeforeALetter(Player& player) {
  InNameEntry(player);
  CloseNow(player, "close before a letter");
}

void CloseInNameEntryAfterLetters(Player& player) {
  InNameEntry(player);
  player.Then("type A B", [&player] {
    player.typist.Type({{30}, {48}});
    return true;
  });
  CloseWhen(player, "close after the letters",
            [&player] { return player.typist.Done() && BoardRow(kNameBoard, 2) == "AB"; });
}

// The entry's key test is the first query after the press, the release wait's the second.
void CloseWhileNameLetterHeld(Player& player) {
  InNameEntry(player);
  CloseWhileHeld(
      player, "letter held", [] { headless::SetKeyDown(30, true); }, 2);
}

void CloseDuringNameEntryFadeOut(Player& player) {
  InNameEntry(player);
  player.Then("type A B Return", [&player] {
    player.typist.Type({{30}, {48}, {kScanReturn}});
    return true;
  });
  CloseWhen(player, "close in the name entry's fade-out",
            [&player] { return player.typist.Done() && NameEntryShown() && Fading(); });
}

class WindowClosed : public WholeGame, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(WindowClosed, EndsEveryLoopAndShutsDownAsFromTheTopOfAPass) {
  flowtest::ScratchRun scratch(TOLLIVANE_TEST_MEDIA_DIR);
  if (!scratch.HasMedia()) GTEST_SKIP() << "needs the generated menu pictures";
  SKIP_UNLESS_FIRST_GAME();
  scratch.Write("hiscores.txt", kLowTable);
  Player player;
  GetParam().script(player);
  RunGame();
  EXPECT_TRUE(player.Finished()) << player.Stuck();
  ASSERT_GE(player.closedAtFrame, 0);
  // At most the frame of a loop step under way (a letter let go in the name entry is still shown) and the
  // pass's own last frame follow.
  EXPECT_LE(headless::FrameCount() - player.closedAtFrame, 2);
  EXPECT_EQ(ballCount, 0);

  const std::string name = GetParam().keptName;
  const std::string table =
      name.empty() ? kLowTable
                   : name + "\r\n" + std::to_string(static_cast<int>(GetGame()->score)) + "\r\n" + kLowTable;
  EXPECT_EQ(scratch.Read("hiscores.txt"), table);
  EXPECT_FALSE(scratch.Exists("hiscores.txt.new"));

  const std::vector<std::string> log = scratch.LogLines();
  if (!GetParam().gameLeft) {
    EXPECT_EQ(log, ExpectedLog(PooledObjects(true), GetParam().images));
    return;
  }
  ASSERT_EQ(log.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7), kLogHead);
  EXPECT_GT(std::stoi(log[7].substr(std::string("undeleted objects: ").size())), PooledObjects(true));
  EXPECT_EQ(log[8], "undeleted images:  " + std::to_string(GetParam().images));
  EXPECT_EQ(log[10], "NewtonWorld destroyed.  Really quitting now.");
}

// The title menu left open keeps its eleven pictures for the leak report, beside the fade image.
INSTANTIATE_TEST_SUITE_P(
    WholeGame, WindowClosed,
    ::testing::Values(CloseCase{"TitleFadeIn", CloseDuringTitleFadeIn, "", 12, false},
                      CloseCase{"Filling", CloseDuringFilling, "", 1, true},
                      CloseCase{"MenuFadeOut", CloseDuringMenuFadeOut, "", 1, false},
                      CloseCase{"HighScoreFadeIn", CloseDuringHighScoreFadeIn, "", 1, false},
                      CloseCase{"HighScoreScreen", CloseOnHighScoreScreen, "", 1, false},
                      CloseCase{"HighScoreButtonHeld", CloseWhileHighScoreButtonHeld, "", 1, false},
                      CloseCase{"HighScoreFadeOut", CloseDuringHighScoreFadeOut, "", 1, false},
                      CloseCase{"EscapeHeld", CloseWhileEscapeHeld, "", 1, false},
                      CloseCase{"GameEndFadeOut", CloseDuringGameEndFadeOut, "", 1, false},
                      CloseCase{"GameOverPicture", CloseOnGameOverPicture, "", 1, false},
                      CloseCase{"GameOverButtonHeld", CloseWhileGameOverButtonHeld, "", 1, false},
                      CloseCase{"GameOverFadeOut", CloseDuringGameOverFadeOut, "", 1, false},
                      CloseCase{"NameEntryFadeIn", CloseDuringNameEntryFadeIn, "", 1, false},
                      CloseCase{"NameEntryBeforeALetter", CloseInNameEntryBeforeALetter, "", 1, false},
                      CloseCase{"NameEntryAfterLetters", CloseInNameEntryAfterLetters, "AB", 1, false},
                      CloseCase{"NameEntryLetterHeld", CloseWhileNameLetterHeld, "A", 1, false},
                      CloseCase{"NameEntryFadeOut", CloseDuringNameEntryFadeOut, "AB", 1, false}),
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
