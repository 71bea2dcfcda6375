// keymap.h -- SDL's physical key positions to the PC keyboard scan codes the game numbers its keys by
#pragma once

namespace engine_sdl {

// The game's scan code (Escape 1, Return 28, A 30, ...) of the key at SDL scancode position sdlScancode,
// or 0 for a key the PC layout does not have. Keys are taken by position, so every layout works alike.
int GameScanCode(int sdlScancode);

}  // namespace engine_sdl
