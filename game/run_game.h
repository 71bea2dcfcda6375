// run_game.h -- the game's main function: start-up, the state loop with its fixed physics step, shut-down
#pragma once

#include <cstdio>

// Runs the whole game once: builds the world and screens, loops until quit or window close, frees it all.
void RunGame();

// Advances the Newton world and every running effect by dt seconds (always the fixed step).
void StepPhysics(float dt);

// Deletes the ball master model and the two smoke images kept in the game record.
void FreeSharedMedia();

// The progress log "debugLog.txt", open from start-up to the end of shut-down; null when it could not be
// created, in which case every log line is dropped.
extern std::FILE* debugLog;

// Writes one line and a line break to the debug log; nothing when the log is not open.
void WriteLogLine(const char* text);
