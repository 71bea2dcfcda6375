// frame_pacer.cpp -- steady frame deadlines at the refresh period once the swaps are seen not to wait
#include "engine/sdl/frame_pacer.h"

#include <thread>

namespace engine_sdl {

namespace {

constexpr int kUnknownRefreshHz = 60;  // what nearly every display runs at
// A display that waits shows frames at least a period apart, give or take its timing jitter; a frame done in
// three quarters of a period is well clear of that jitter: nothing held it back.
constexpr int kQuickShareNumerator = 3;
constexpr int kQuickShareDenominator = 4;
// Frames of one kind in a row before pacing starts or stops: one odd frame (a load, a stall in the driver, a
// burst of buffered swaps as the window appears) does not switch it.
constexpr int kFramesToSwitch = 8;

}  // namespace

FramePacer::FramePacer(int refreshHz)
    : period_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
              (refreshHz > 0 ? refreshHz : kUnknownRefreshHz)),
      quickLimit_(period_ * kQuickShareNumerator / kQuickShareDenominator) {}

FramePacer::Clock::time_point FramePacer::FrameSwapped(Clock::time_point now) {
  // A frame's own time runs from the previous answer to this swap, not over the swap alone: some drivers
  // return from the swap at once and hold the next frame's first drawing call instead. Pacing starts after a
  // run of quick frames and stops after a run of frames that took a period or more, which it would not hold
  // back anyway; frames in between leave it as it is, so a frame time near the edge does not flip it.
  if (started_) {
    const Clock::duration own = now - frameStart_;
    const Kind kind = own < quickLimit_ ? Kind::kQuick : own >= period_ ? Kind::kLong : Kind::kBetween;
    run_ = kind == lastKind_ ? run_ + 1 : 1;
    lastKind_ = kind;
    if (run_ >= kFramesToSwitch && kind != Kind::kBetween && (kind == Kind::kQuick) != pacing_) {
      pacing_ = kind == Kind::kQuick;
      deadline_ = frameStart_ + period_;
    }
  }
  started_ = true;

  Clock::time_point next = now;
  if (pacing_) {
    if (now < deadline_) {
      next = deadline_;
      deadline_ += period_;
    } else if (now - deadline_ <= period_) {
      // A little late: shown at once, and the next deadline stays where the steady rhythm puts it.
      deadline_ += period_;
    } else {
      // Late by more than a period: the missed deadlines are dropped rather than made up by a burst of
      // frames with no wait between them.
      deadline_ = now + period_;
    }
  }
  frameStart_ = next;
  return next;
}

void FramePacer::WaitAfterSwap() {
  // Ends by itself at the deadline, at most one period after the swap; nothing else holds it. Input that
  // arrives meanwhile waits in the window system's queue for the next read. Loops that wait without drawing
  // frames never come here.
  std::this_thread::sleep_until(FrameSwapped(Clock::now()));
}

}  // namespace engine_sdl
