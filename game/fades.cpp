// fades.cpp -- the full-screen fade sprite, fades out and in, and the leak report at shut-down
#include "game/fades.h"

#include "engine/engine.h"
#include "game/game_record.h"
#include "game/run_game.h"
#include "physics/free_numbers.h"

#include <cstdio>

namespace {

constexpr int kFadeSize = 32;         // pixels a side
constexpr int kFadeHeaderBytes = 12;  // width, height, bits per pixel
constexpr int kFadeBlockBytes = kFadeSize * kFadeSize * 4 + kFadeHeaderBytes;
constexpr int kFadeOverscanPercent = 105;  // a little wider than the window
constexpr int kFadePriority = 500;         // above the menus, below the cursor
constexpr float kOpaque = 255.0f;
constexpr int kLeakSearchLimit = 30000;  // the numbers the game ever takes

// Seconds since `last`, which moves on to a fresh reading.
float TakeElapsedSeconds(int& last) {
  const float elapsed = static_cast<float>(GetTimerMilliseconds() - last) / 1000.0f;
  last = GetTimerMilliseconds();
  return elapsed;
}

// One fade: from `alpha` at `rate` alpha per second (negative to fade in) until past 0 or 255, one frame a
// step, the last frame at the end value. A close request ends it at once.
void RunFade(float alpha, float rate) {
  int last = GetTimerMilliseconds();
  bool done = false;
  while (!done && !CloseRequested()) {
    alpha += rate * TakeElapsedSeconds(last);
    const bool fadingOut = rate > 0.0f;
    if (fadingOut ? alpha > kOpaque : alpha < 0.0f) {
      alpha = fadingOut ? kOpaque : 0.0f;
      done = true;
    }
    SetSpriteAlpha(GetGame()->fadeSprite, static_cast<int>(alpha));
    RefreshScreen();
  }
}

}  // namespace

void MakeFadeSprite(unsigned int colour) {
  Game* game = GetGame();
  const int block = FreeMemoryBlockNumber();
  CreateMemoryBlock(block, kFadeBlockBytes);
  WriteMemoryBlockDword(block, 0, kFadeSize);
  WriteMemoryBlockDword(block, 4, kFadeSize);
  WriteMemoryBlockDword(block, 8, 32);  // bits per pixel
  for (int pixel = 0; pixel < kFadeSize * kFadeSize; ++pixel)
    WriteMemoryBlockDword(block, kFadeHeaderBytes + 4 * pixel, colour);

  if (game->fadeImage != 0 && ImageExists(game->fadeImage) == 1) DeleteImage(game->fadeImage);
  game->fadeImage = FreeImageNumber();
  CreateImageFromMemoryBlock(game->fadeImage, block);
  DeleteMemoryBlock(block);

  if (game->fadeSprite == 0) {
    game->fadeSprite = FreeSpriteNumber();
    PlaceSprite(game->fadeSprite, 0, 0, game->fadeImage);
    // The scale follows the width alone; the square image then covers the height as well.
    const int spriteWidth = GetSpriteWidth(game->fadeSprite);
    const int widthRatio = spriteWidth > 0 ? GetDisplayWidth() / spriteWidth : 0;
    SetSpriteScale(game->fadeSprite, static_cast<float>(widthRatio * kFadeOverscanPercent));
    SetSpritePriority(game->fadeSprite, kFadePriority);
    SetSpriteAlpha(game->fadeSprite, 0);
  }
}

void FadeOut(float seconds) { RunFade(0.0f, kOpaque / seconds); }

void FadeIn(float seconds) { RunFade(kOpaque, -kOpaque / seconds); }

void ReportLeaks() {
  int objects = 0;
  int images = 0;
  for (int n = 0; n < kLeakSearchLimit; ++n) {
    if (ObjectExists(n) == 1) {
      Delete3DObject(n);
      ++objects;
    }
    if (ImageExists(n) == 1) {
      DeleteImage(n);
      ++images;
    }
  }
  // A log that could not be created takes no lines; the deletions above happen all the same.
  if (debugLog == nullptr) return;
  std::fprintf(debugLog, "LEAK REPORT:\n");
  std::fprintf(debugLog, "undeleted objects: %d\n", objects);
  std::fprintf(debugLog, "undeleted images:  %d\n", images);
  std::fprintf(debugLog, "\n");
}
