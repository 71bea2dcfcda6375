// playing.h -- one game: its set-up, the per-pass work around the physics steps, and its end
#pragma once

#include <cstdint>

struct RunLocals;

// State NewGame: the eight tube balls, the crosshair and danger line, zeroed counters, the game music;
// then Filling, whose running block follows in the same pass.
void RunNewGameBlock(RunLocals& run);

// States Filling and Playing: Escape, the status line, aiming, the physics steps, game over by the danger
// line, the wild sweep, group search and clearing, scoring, the shot and the next falling ball.
void RunPlayingBlock(RunLocals& run);

// State GameEnded: fade out, menu music, every ball removed, the game's objects deleted, the name entry and
// the saved table; then BuildMenu in the next pass.
void RunGameEndedBlock(RunLocals& run);

// Deletes every ball in the world (shielded or not, with no effect) and counts them out of ballCount.
void DeleteAllBalls();

// Points for clearing `clearedCount` balls in a pass that raised the combo to `combo`: (combo XOR 2) x 100
// per ball, in unsigned 32-bit arithmetic.
std::uint32_t ClearPoints(std::uint16_t combo, int clearedCount);
