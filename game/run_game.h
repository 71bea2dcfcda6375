// run_game.h -- the game's main function: start-up, the state loop with its fixed physics step, shut-down
#pragma once

#include "engine/engine.h"
#include "game/game_record.h"

#include <cstdio>

class BallFrame;
class Crosshair;
class LimitLine;
class Skysphere;
class TextGrid;

// Runs the whole game once: builds the world and screens, loops until quit or window close, frees it all.
void RunGame();

// True once the player has asked to close the window. The main loop tests it at the top of every pass, and
// every inner loop that waits for the player or runs a fade ends on it at once; the blocks then finish their
// pass as after the loop's own end, and the main loop stops at its next test and shuts down as usual.
bool CloseRequested();

// Waits, drawing no frame, while held() answers true: for a key or button to be let go. A close request
// ends the wait too. It rests a millisecond between two looks, so a held key does not keep a core busy.
template <typename Held>
void WaitWhileHeld(Held held) {
  constexpr int kRestMs = 1;
  while (!CloseRequested() && held()) WaitMilliseconds(kRestMs);
}

// Makes the game's Newton world (its size, the leave-world event) and both material pairs, ball-frame and
// ball-ball, on the contact rules with contacts as their user data; logs each of the two as it is done.
void CreateGameWorld(ContactState& contacts);

// Advances the Newton world and every running effect by dt seconds (always the fixed step).
void StepPhysics(float dt);

// Deletes the ball master model and the two smoke images kept in the game record.
void FreeSharedMedia();

// The progress log "debugLog.txt", open from start-up to the end of shut-down and flushed at every line; null
// when it could not be created, in which case every log line is dropped.
extern std::FILE* debugLog;

// Writes one line and a line break to the debug log; nothing when the log is not open.
void WriteLogLine(const char* text);

// What the main function keeps for the whole run and shares with the state blocks. Every pointer is owned.
struct RunLocals {
  ContactState contactState;  // user data of both Newton material pairs
  BallFrame* ballFrame = nullptr;
  Skysphere* skysphere = nullptr;
  TextGrid* sideBoard = nullptr;    // combo, maximum combo, best score and name
  TextGrid* statusLine = nullptr;   // "READY...", "SET...", "GO!" or the score
  Crosshair* crosshair = nullptr;   // one game: null outside a game
  LimitLine* dangerLine = nullptr;  // one game: null outside a game
  float stepTime = 1.0f / 90.0f;    // the fixed physics step, seconds
  float stepAccumulator = 0.0f;     // real time not yet simulated, seconds
  int lastTime = 0;                 // timer reading from which the next running pass measures, ms
  int lineBlocked = 0;              // the danger line's answer in the pass's last step; 0 without a step
};

// Runs the fixed steps that the accumulated time allows, calling step() for each and then taking the time
// off: between one step and 0.1 s as many whole steps as fit (at most eight, the rest carried over); at
// exactly one step or at 0.1 s and more a single step, the rest dropped so a slow machine slows the game
// down instead of piling up work; below one step none. Answers the number of steps run.
template <typename StepFunction>
int RunFixedSteps(float& accumulator, float stepTime, StepFunction step) {
  constexpr float kCatchUpLimit = 0.1f;  // seconds
  int steps = 0;
  if (accumulator > stepTime && accumulator < kCatchUpLimit) {
    while (accumulator > stepTime) {
      step();
      accumulator -= stepTime;
      ++steps;
    }
  } else if (accumulator >= stepTime) {
    step();
    accumulator = 0.0f;
    ++steps;
  }
  return steps;
}

// Adds the milliseconds since run.lastTime to the accumulator and takes a fresh time stamp.
void AccumulateTime(RunLocals& run);

// The physics steps of a running pass: each steps the world, lowers the spawn timer, turns the backdrop,
// spins the crosshair and updates the danger line, whose last answer lands in run.lineBlocked.
void RunPhysicsSteps(RunLocals& run);
