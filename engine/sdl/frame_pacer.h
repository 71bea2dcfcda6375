// frame_pacer.h -- holds presented frames to the display's refresh period where swapping buffers does not wait
// for the display (a virtual X server, software rendering)
//
// A window that waits for vertical sync shows at most one frame per refresh period, however fast the game
// draws. The pacer watches how far apart the swaps come: once frame after frame comes well inside a period
// (nothing waited for the display), it answers a steady deadline for each next frame, one period after the
// last, as a vertical-sync wait would, until frame after frame takes a period or more of its own. The
// decisions take the time from the caller, so a test runs them on a clock of its own.
#pragma once

#include <chrono>

namespace engine_sdl {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // refreshHz: the display's refresh rate, 0 or less when the window system does not say (60 Hz then).
  explicit FramePacer(int refreshHz = 0);

  // A frame's swap returned at now: answers when the next frame may begin (now itself when at once).
  Clock::time_point FrameSwapped(Clock::time_point now);
  // FrameSwapped on the steady clock, then sleeps until the answer: at most one refresh period.
  void WaitAfterSwap();

  bool Pacing() const { return pacing_; }  // frames are held to the period
  Clock::duration Period() const { return period_; }

 private:
  enum class Kind { kQuick, kBetween, kLong };  // a frame's own time: under quickLimit_, under a period, longer

  Clock::duration period_;
  Clock::duration quickLimit_;    // a frame done within this was held back by nothing
  Clock::time_point frameStart_;  // when the frame now ending began: the previous answer
  Clock::time_point deadline_;    // while pacing: the earliest the next frame may begin
  bool started_ = false;          // a frame has been swapped before, so frameStart_ holds
  bool pacing_ = false;
  Kind lastKind_ = Kind::kBetween;  // the latest frame's, and how many in a row were of that kind
  int run_ = 0;
};

}  // namespace engine_sdl
