// run_game.cpp -- the game's main function: start-up, the state loop with its fixed physics step, shut-down
#include "game/run_game.h"

#include "engine/engine.h"
#include "game/colour_table.h"
#include "game/contact_rules.h"
#include "game/effects/effect_manager.h"
#include "game/effects/object_pool.h"
#include "game/fades.h"
#include "game/game_record.h"
#include "game/playing.h"
#include "game/title_screens.h"
#include "newton/Newton.h"
#include "physics/ball_frame.h"
#include "physics/free_numbers.h"
#include "physics/limit_line.h"
#include "physics/maths.h"
#include "screens/audio_library.h"
#include "screens/crosshair.h"
#include "screens/skysphere.h"
#include "screens/sprite_menu.h"
#include "screens/text_grid.h"

std::FILE* debugLog = nullptr;

namespace {

const char* const kFontFile = "..\\media\\images\\font.png";

// Start-up up to the loop: world, materials, display, lights, media, boards. The order matters: every
// free-number search sees what the steps before it took.
void StartUp(RunLocals& run) {
  Game* game = GetGame();
  debugLog = std::fopen("debugLog.txt", "wt");
  // Each line reaches the file as it is written, so a crash or a kill keeps the log up to that point.
  if (debugLog != nullptr) std::setvbuf(debugLog, nullptr, _IOLBF, BUFSIZ);
  WriteLogLine("debugLog.txt created.");
  run.stepTime = 1.0f / 90.0f;

  CreateGameWorld(run.contactState);

  ChangeDisplayMode(1024, 768, 32);
  PlaceWindow(100, 100);
  EnableManualRefresh();
  SetFrameRateLimit(0);
  DisableAutoCamera();  // before any 3D object exists
  HideMouseCursor();
  PlaceMousePointer(0, 0);
  game->mouseX = 0;
  game->mouseY = 0;
  game->mouseMoveX = 0;
  game->mouseMoveY = 0;

  DisableLight(0);
  CreateLight(1);
  SetDirectionalLight(1, 0.0f, -1.0f, 0.3f);
  CreateLight(2);  // follows the crosshair during a game
  SetPointLight(2, 0.0f, 0.0f, 0.0f);
  SetLightRange(2, 5.0f);
  SetAmbientLightPercent(20);

  LoadBallColours();
  game->ballModel = FreeObjectNumber();
  LoadObjectFile("..\\media\\models\\ball.x", game->ballModel);
  HideObject(game->ballModel);
  game->smokeImage = FreeImageNumber();
  LoadImageFile("..\\media\\images\\smoke1.png", game->smokeImage);
  game->bombSmokeImage = FreeImageNumber();
  LoadImageFile("..\\media\\images\\smoke2.png", game->bombSmokeImage);
  PreloadEffectPools();

  AudioLibrary& audio = GetAudioLibrary();
  audio.LoadSound("shoot", "..\\media\\sounds\\SHOOT2.wav");
  audio.LoadSound("hit", "..\\media\\sounds\\HIT2.wav");
  audio.LoadSound("clear", "..\\media\\sounds\\CLEAR.wav");
  audio.LoadSound("bomb", "..\\media\\sounds\\BOMB.wav");
  audio.LoadSound("wild", "..\\media\\sounds\\WILD.wav");
  audio.LoadMusic("music", "..\\media\\sounds\\MENU_LOOP.mp3");
  audio.LoopMusic("music");

  SetCameraPosition(-0.7f, 0.0f, -14.1f);
  AimCameraAt(-0.84f, -0.2f, 0.0f);
  run.skysphere = new Skysphere("..\\media\\models\\tube_piece.x", "..\\media\\images\\back2.png");
  run.ballFrame = new BallFrame(game->world, game->frameMaterial);
  run.crosshair = nullptr;
  run.dangerLine = nullptr;
  CreateSpawnPoints();
  game->state = GameState::BuildMenu;
  SeedRandom(static_cast<unsigned int>(GetTimerMilliseconds()));
  // The program opens behind a white screen that the title menu's fade-in clears.
  MakeFadeSprite(PackRgb(255, 255, 255));
  SetSpriteAlpha(game->fadeSprite, 255);
  run.sideBoard = new TextGrid(10, 10, 0.36f, 0.84f, 0.1f, kFontFile, Vec4(-8.2f, 4.2f, -3.9f, 1.0f),
                               Vec4(0.0f, -50.0f, 0.0f, 1.0f));
  run.statusLine =
      new TextGrid(10, 1, 0.8f, 1.6f, 0.1f, kFontFile, Vec4(-4.0f, -5.8f, -2.5f, 1.0f), Vec4(65.0f, 0.0f, 0.0f, 1.0f));
  WriteLogLine("BallFrame created.");
  run.lastTime = GetTimerMilliseconds();
  run.stepAccumulator = 0.0f;
}

// The pointer position follows the mouse and stays on the screen, both edges included.
void UpdateMousePosition(Game* game) {
  game->mouseMoveX = GetMouseMoveX();
  game->mouseMoveY = GetMouseMoveY();
  game->mouseX += game->mouseMoveX;
  game->mouseY += game->mouseMoveY;
  if (game->mouseX < 0) game->mouseX = 0;
  if (game->mouseY < 0) game->mouseY = 0;
  if (game->mouseX > GetDisplayWidth()) game->mouseX = GetDisplayWidth();
  if (game->mouseY > GetDisplayHeight()) game->mouseY = GetDisplayHeight();
}

// One pass of the main loop. Each state test reads what the blocks before it left, so a block that moves
// to a later state runs that one in the same pass. Answers false when the title menu ended the program.
bool RunPass(RunLocals& run) {
  Game* game = GetGame();
  UpdateMousePosition(game);
  if (game->state == GameState::BuildMenu) RunBuildMenuBlock(run);
  if (game->state == GameState::Menu && RunMenuBlock(run)) return false;  // straight to shut-down
  if (game->state == GameState::NewGame) RunNewGameBlock(run);
  if (game->state == GameState::Playing || game->state == GameState::Filling) RunPlayingBlock(run);
  if (game->state == GameState::GameOver) RunGameOverBlock(run);
  if (game->state == GameState::HiScoreTable) RunHiScoreTableBlock(run);
  if (game->state == GameState::GameEnded) RunGameEndedBlock(run);
  RefreshScreen();
  return true;
}

void ShutDown(RunLocals& run) {
  Game* game = GetGame();
  WriteLogLine("Exiting....");
  delete run.ballFrame;
  run.ballFrame = nullptr;
  delete run.skysphere;
  run.skysphere = nullptr;
  delete run.crosshair;  // still there when the window was closed during a game
  run.crosshair = nullptr;
  delete run.sideBoard;
  run.sideBoard = nullptr;
  delete run.statusLine;
  run.statusLine = nullptr;
  FreeBallColours();
  FreeSharedMedia();
  WriteLogLine("BallFrame, skysphere, crosshair, scoreboards destroyed.");
  ReportLeaks();

  // A window closed during a game or on a menu leaves the game's balls, danger line and menu behind. The
  // leak report has already taken their engine objects and counted them; free the rest now so nothing is
  // lost when the world goes.
  DeleteAllBalls();
  delete run.dangerLine;
  run.dangerLine = nullptr;
  delete game->menu;
  game->menu = nullptr;

  NewtonDestroy(game->world);
  game->world = nullptr;
  WriteLogLine("NewtonWorld destroyed.  Really quitting now.");
  if (debugLog != nullptr) std::fclose(debugLog);
  debugLog = nullptr;
}

}  // namespace

void WriteLogLine(const char* text) {
  if (debugLog == nullptr) return;
  std::fprintf(debugLog, "%s\n", text);
}

bool CloseRequested() { return WindowStillOpen() == 0; }

void CreateGameWorld(ContactState& contacts) {
  Game* game = GetGame();
  game->world = NewtonCreate(nullptr, nullptr);
  WriteLogLine("NewtonWorld created.");
  const Vec4 worldMin(-20.0f, -20.0f, -30.0f, 1.0f);
  const Vec4 worldMax(20.0f, 20.0f, 10.0f, 1.0f);
  NewtonSetWorldSize(game->world, &worldMin.x, &worldMax.x);
  NewtonSetBodyLeaveWorldEvent(game->world, OnBodyLeaveWorld);
  game->ballMaterial = NewtonMaterialGetDefaultGroupID(game->world);
  game->frameMaterial = NewtonMaterialCreateGroupID(game->world);
  NewtonMaterialSetCollisionCallback(game->world, game->ballMaterial, game->frameMaterial, &contacts, ContactBegin,
                                     ContactProcess, ContactEnd);
  NewtonMaterialSetCollisionCallback(game->world, game->ballMaterial, game->ballMaterial, &contacts, ContactBegin,
                                     ContactProcess, ContactEnd);
  contacts.ballAtStop1 = nullptr;
  contacts.ballAtStop2 = nullptr;
  WriteLogLine("Newton materials created.");
}

void StepPhysics(float dt) {
  NewtonUpdate(GetGame()->world, dt);
  GetEffectManager().UpdateAll(dt);
}

void FreeSharedMedia() {
  Game* game = GetGame();
  Delete3DObject(game->ballModel);
  DeleteImage(game->smokeImage);
  DeleteImage(game->bombSmokeImage);
}

void AccumulateTime(RunLocals& run) {
  run.stepAccumulator += static_cast<float>(GetTimerMilliseconds() - run.lastTime) / 1000.0f;
  run.lastTime = GetTimerMilliseconds();
}

void RunPhysicsSteps(RunLocals& run) {
  Game* game = GetGame();
  run.lineBlocked = 0;
  RunFixedSteps(run.stepAccumulator, run.stepTime, [&run, game]() {
    StepPhysics(run.stepTime);
    game->spawnTimer -= run.stepTime;
    // The backdrop speeds up with the level: (level + 1) x 10 degrees per second.
    const std::uint32_t levelSpeed = game->level + 1u;
    run.skysphere->Update(run.stepTime, static_cast<float>(levelSpeed) * 10.0f);
    run.crosshair->Spin(run.stepTime);
    run.lineBlocked = run.dangerLine->Update(run.stepTime);
  });
}

void RunGame() {
  GetGame();  // the game record is the first singleton, so it is destroyed last
  RunLocals run;
  StartUp(run);
  while (!CloseRequested()) {
    if (!RunPass(run)) break;
  }
  ShutDown(run);
}
