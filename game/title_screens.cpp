// title_screens.cpp -- the screens outside play: title menu, game-over picture and the high-score screen
#include "game/title_screens.h"

#include "engine/engine.h"
#include "game/fades.h"
#include "game/game_record.h"
#include "game/high_scores.h"
#include "game/run_game.h"
#include "physics/maths.h"
#include "screens/sprite_menu.h"
#include "screens/text_grid.h"

#include <list>
#include <string>
#include <vector>

namespace {

constexpr float kScreenFadeSeconds = 0.5f;
constexpr float kScrollSeconds = 0.4f;  // time between two moves of the high-score list
constexpr int kScrollStart = -8;        // the list starts below the board

enum MenuButton : int { kPlayButton = 1, kHiScoreButton = 2, kQuitButton = 3 };

// The side board's rows outside a game: labels, blank combos and the best entry of the table.
void ShowSideBoardLabels(TextGrid* board, const Game* game) {
  board->SetRowText(0, "COMBO");
  board->SetRowText(1, " ");
  board->SetRowText(3, "MAX COMBO");
  board->SetRowText(4, " ");
  board->SetRowText(6, "HI-SCORE");
  if (!game->hiScores.empty()) {
    board->SetRowText(7, IntToString(static_cast<int>(game->hiScores.front().score)));
    board->SetRowText(8, game->hiScores.front().name);
  } else {
    board->SetRowText(7, " ");
    board->SetRowText(8, " ");
  }
}

// Mouse buttons let go: the next screen must not see the click that ended this one. Draws no frame.
void WaitForButtonsReleased() {
  WaitWhileHeld([] { return GetMouseButtons() != 0; });
}

}  // namespace

void RunBuildMenuBlock(RunLocals& run) {
  Game* game = GetGame();
  game->menu = new SpriteMenu();
  game->menu->SetBounds(GetDisplayWidth(), GetDisplayHeight());
  game->menu->SetCursor("..\\media\\images\\menu\\cursor.png");
  const int cx = GetDisplayWidth() / 2;
  const int cy = GetDisplayHeight() / 2;
  game->menu->AddWidget(new SpriteWidget(0, cx - 256, cy - 250, "..\\media\\images\\menu\\title.png"));
  game->menu->AddWidget(new SpriteButton(kPlayButton, cx - 155, cy - 20, "..\\media\\images\\menu\\play1.png",
                                         "..\\media\\images\\menu\\play2.png", "..\\media\\images\\menu\\play3.png"));
  game->menu->AddWidget(new SpriteButton(kHiScoreButton, cx - 155, cy + 50, "..\\media\\images\\menu\\hiscore1.png",
                                         "..\\media\\images\\menu\\hiscore2.png",
                                         "..\\media\\images\\menu\\hiscore3.png"));
  game->menu->AddWidget(new SpriteButton(kQuitButton, cx - 64, cy + 130, "..\\media\\images\\menu\\quit1.png",
                                         "..\\media\\images\\menu\\quit2.png", "..\\media\\images\\menu\\quit3.png"));
  LoadHiScores();
  ShowSideBoardLabels(run.sideBoard, game);
  FadeIn(kScreenFadeSeconds);
  game->state = GameState::Menu;
}

bool RunMenuBlock(RunLocals& /*run*/) {
  Game* game = GetGame();
  const std::list<MenuClick> clicks = game->menu->ProcessMouse(game->mouseX, game->mouseY, GetMouseButtons());
  bool quitRequested = false;
  for (const MenuClick& click : clicks) {
    if (click.id == kPlayButton) {
      // No fade: the game's set-up follows in this pass.
      delete game->menu;
      game->menu = nullptr;
      game->state = GameState::NewGame;
    } else if (click.id == kHiScoreButton) {
      FadeOut(kScreenFadeSeconds);
      delete game->menu;
      game->menu = nullptr;
      game->state = GameState::HiScoreTable;
    } else if (click.id == kQuitButton) {
      FadeOut(kScreenFadeSeconds);
      quitRequested = true;
    }
  }
  if (EscapeKeyHit() == 1 || quitRequested) {
    delete game->menu;
    game->menu = nullptr;
    return true;
  }
  return false;
}

void RunGameOverBlock(RunLocals& /*run*/) {
  Game* game = GetGame();
  game->menu = new SpriteMenu();
  game->menu->AddWidget(new SpriteWidget(0, 160, 100, "..\\media\\images\\menu\\game_over.png"));
  // The field stands still behind the picture: no physics step runs here.
  while (!CloseRequested()) {
    if (GetMouseButtons() != 0) break;
    if (ReturnKeyHit() == 1) break;
    RefreshScreen();
  }
  WaitForButtonsReleased();
  FadeOut(kScreenFadeSeconds);
  delete game->menu;
  game->menu = nullptr;
  game->state = GameState::GameEnded;
}

void RunHiScoreTableBlock(RunLocals& run) {
  Game* game = GetGame();
  std::vector<std::string> lines;
  for (const HiScoreEntry& entry : game->hiScores) {
    lines.push_back(entry.name);
    lines.push_back(IntToString(static_cast<int>(entry.score)));
    lines.push_back(std::string(15, ' '));
  }
  auto* board = new TextGrid(12, 8, 0.5f, 1.0f, 0.2f, "..\\media\\images\\font.png", Vec4(-3.8f, 6.2f, -1.5f, 1.0f),
                             Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  board->SetRowText(0, "HIGH  SCORES");
  FadeIn(kScreenFadeSeconds);

  int scrollPosition = kScrollStart;
  float scrollTimer = 0.0f;
  while (!CloseRequested() && GetMouseButtons() == 0 && GetFirstKeyDownScanCode() == 0) {
    // This screen's frames count as running time for the accumulator's time stamp.
    const float frameSeconds = static_cast<float>(GetTimerMilliseconds() - run.lastTime) / 1000.0f;
    run.lastTime = GetTimerMilliseconds();
    scrollTimer -= frameSeconds;
    if (scrollTimer < 0.0f) {
      scrollPosition = ScrollHiScores(scrollPosition, board, lines);
      scrollTimer = kScrollSeconds;
    }
    RefreshScreen();
  }
  // A key that ended the screen is not waited for, only the buttons.
  WaitForButtonsReleased();
  FadeOut(kScreenFadeSeconds);
  delete board;
  game->state = GameState::BuildMenu;
}
