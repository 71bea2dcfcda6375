// keymap_test.cpp -- SDL key positions map to the scan codes the game numbers keys by
#include "engine/sdl/keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Spot checks both ends of runs as well as the odd keys between them. The right-hand twins sit 128
// above the left or main key: Left Ctrl is 29 and Right Ctrl 29 + 128 = 157, and Return 28 and
// keypad Enter 156 pair the same way.
TEST(SdlKeymap, KeysMapToTheirPcScanCodesByPosition) {
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},
      {SDL_SCANCODE_1, 2},
      {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_MINUS, 12},
      {SDL_SCANCODE_EQUALS, 13},
      {SDL_SCANCODE_BACKSPACE, 14},
      {SDL_SCANCODE_TAB, 15},
      {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_P, 25},
      {SDL_SCANCODE_LEFTBRACKET, 26},
      {SDL_SCANCODE_RIGHTBRACKET, 27},
      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_L, 38},
      {SDL_SCANCODE_SEMICOLON, 39},
      {SDL_SCANCODE_APOSTROPHE, 40},
      {SDL_SCANCODE_GRAVE, 41},
      {SDL_SCANCODE_LSHIFT, 42},
      {SDL_SCANCODE_BACKSLASH, 43},
      {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_M, 50},
      {SDL_SCANCODE_SLASH, 53},
      {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_KP_MULTIPLY, 55},
      {SDL_SCANCODE_LALT, 56},
      {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_CAPSLOCK, 58},
      {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F10, 68},
      {SDL_SCANCODE_KP_7, 71},
      {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F12, 88},
      {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_RALT, 184},
      {SDL_SCANCODE_UP, 200},
      {SDL_SCANCODE_DELETE, 211},
  };
  for (const auto& [sdl, code] : cases) {
    EXPECT_EQ(engine_sdl::GameScanCode(sdl), code) << SDL_GetScancodeName(sdl);
  }
}

TEST(SdlKeymap, EveryLetterRowRunsInKeyboardOrderAndNoTwoKeysShareACode) {
  const SDL_Scancode rows[3][10] = {
      {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U,
       SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P},
      {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J,
       SDL_SCANCODE_K, SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON},
      {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V, SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M,
       SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH},
  };
  // Codes of Q, A and Z. Each step right adds one, so P is 16 + 9 = 25 and the slash 44 + 9 = 53.
  const int firsts[3] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(engine_sdl::GameScanCode(rows[r][i]), firsts[r] + i);
  }
  std::set<int> seen;
  // Walks the whole SDL range, so a duplicate among keys that the tables above leave out is caught
  // too. Code 0 means no game key and is shared by many positions, hence the skip.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    int code = engine_sdl::GameScanCode(s);
    if (code == 0 || s == SDL_SCANCODE_NONUSHASH) continue;  // the ISO key shares backslash's code
    // insert reports false in second when the code is already in the set.
    EXPECT_TRUE(seen.insert(code).second) << "code " << code << " twice";
  }
  // One below and one past the valid indices must answer 0 rather than read outside a table. The
  // last check is a valid SDL position that has no game code.
  EXPECT_EQ(engine_sdl::GameScanCode(-1), 0);
  EXPECT_EQ(engine_sdl::GameScanCode(SDL_NUM_SCANCODES), 0);
  EXPECT_EQ(engine_sdl::GameScanCode(SDL_SCANCODE_AUDIOPLAY), 0);
}

}  // namespace
