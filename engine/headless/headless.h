// headless.h -- test control of the engine: no window, no sound device; clock and input set by the test
//
// Reset() gives each test a fresh engine with the headless backend installed. By default the clock moves on
// by a fixed step at each RefreshScreen, so a whole game runs deterministically and as fast as it can.
#pragma once

#include <functional>
#include <vector>

namespace headless {

void Reset();  // destroys every resource, input, hook, clock and error state; installs the headless backend

// ---- Frames and clock ----------------------------------------------------------------------------------
void SetFrameHook(std::function<void()> hook);  // called at each RefreshScreen, after the clock moves on
void SetClockStep(int ms);                      // clock move at each RefreshScreen; default 11
void AdvanceClock(int ms);
void SetClock(int ms);
int Clock();
int FrameCount();  // RefreshScreen calls since Reset

// ---- Input ---------------------------------------------------------------------------------------------
void SetMouseMove(int dx, int dy);  // added to the movement the next GetMouseMoveX / GetMouseMoveY answer
void SetMouseButtons(int bits);     // 1 left, 2 right, 4 middle, 8 fourth; held until changed
void SetKeyDown(int scanCode, bool down);
void ReleaseAllInput();
void SetInputQueryHook(std::function<void()> hook);  // called at every input query, before it answers
void RequestWindowClose();
int PointerX();  // where PlaceMousePointer last put the pointer
int PointerY();
bool CursorHidden();

// ---- Sound read-back -----------------------------------------------------------------------------------
std::vector<int> PlayingSounds();  // ascending numbers
std::vector<int> PlayingMusic();
int SoundStartCount(int sound);  // PlaySoundFromStart calls on it since it was loaded
int MusicStartCount(int music);  // PlayMusic / PlayMusicLooped calls on it since it was loaded

}  // namespace headless
