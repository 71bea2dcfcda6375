// frame_pacer_test.cpp -- the frame pacer on a test clock: no pacing where the swaps wait for the display,
// steady frames at the refresh period where they do not, and no burst of frames after a late one
#include "engine/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using engine_sdl::FramePacer;
using Clock = FramePacer::Clock;
using namespace std::chrono_literals;
using std::chrono::nanoseconds;

struct Stretch {
  int frames;           // frames in a row
  Clock::duration own;  // how long each keeps the loop busy before its swap
};

// A game loop on a test clock. Each frame begins where the pacer's last answer said, is busy for its own time,
// then swaps; a display that waits (displayHz > 0) returns the swap only at its next refresh.
class PacedLoop {
 public:
  PacedLoop(int refreshHz, int displayHz) : pacer_(refreshHz), displayHz_(displayHz) {}

  // Plays the frames; EXPECTs of every frame: a wait never longer than one period, and a frame that could have
  // been shown within a period always waits while the pacer paces (no burst of unpaced frames).
  void Play(const std::vector<Stretch>& script) {
    for (const Stretch& stretch : script) {
      for (int i = 0; i < stretch.frames; ++i) {
        begins_.push_back(now_);
        Clock::time_point swapped = now_ + stretch.own;
        if (displayHz_ > 0) swapped = NextRefresh(swapped);
        now_ = pacer_.FrameSwapped(swapped);
        const Clock::duration wait = now_ - swapped;
        EXPECT_GE(wait, 0ns) << "frame " << begins_.size();
        EXPECT_LE(wait, pacer_.Period()) << "frame " << begins_.size();
        if (pacer_.Pacing() && stretch.own < pacer_.Period()) {
          EXPECT_GT(wait, 0ns) << "frame " << begins_.size() << " was paced and began without a wait";
        }
      }
    }
  }

  bool Pacing() const { return pacer_.Pacing(); }
  Clock::time_point Now() const { return now_; }
  // Time between the beginnings of the last two frames.
  Clock::duration LastInterval() const { return begins_.back() - begins_[begins_.size() - 2]; }

 private:
  Clock::time_point NextRefresh(Clock::time_point t) const {
    const std::int64_t period = 1'000'000'000 / displayHz_;
    const std::int64_t ns = std::chrono::duration_cast<nanoseconds>(t.time_since_epoch()).count();
    return Clock::time_point(nanoseconds((ns + period - 1) / period * period));
  }

  FramePacer pacer_;
  int displayHz_;
  Clock::time_point now_{};
  std::vector<Clock::time_point> begins_;
};

struct Case {
  const char* what;
  int refreshHz;  // what the window system says, 0 when it does not
  int displayHz;  // how often a swap that waits returns; 0: swaps return at once
  std::vector<Stretch> script;
  bool paced;                // pacing at the end
  Clock::duration interval;  // between the beginnings of the last frames
};

TEST(FramePacer, PacesOnlyWhereSwapsDoNotWaitAndKeepsFramesAPeriodApart) {
  const nanoseconds at60(16'666'666);
  const Case cases[] = {
      {"swaps that wait, 60 Hz", 60, 60, {{120, 2ms}}, false, at60},
      {"swaps that wait, frames longer than a refresh", 60, 60, {{120, 20ms}}, false, 2 * at60},
      {"swaps at once, 60 Hz", 60, 0, {{120, 2ms}}, true, at60},
      {"swaps at once, 144 Hz", 144, 0, {{120, 2ms}}, true, nanoseconds(6'944'444)},
      {"swaps at once, refresh unknown: 60 Hz", 0, 0, {{120, 2ms}}, true, at60},
      {"swaps at once, frames longer than a period", 60, 0, {{120, 20ms}}, false, 20ms},
      {"a late frame among quick ones", 60, 0, {{60, 2ms}, {1, 40ms}, {60, 2ms}}, true, at60},
      {"frames near the period after quick ones", 60, 0, {{60, 2ms}, {30, 14ms}}, true, at60},
      {"frames near the period from the start", 60, 0, {{60, 14ms}}, false, 14ms},
      {"a few long frames after quick ones", 60, 0, {{60, 2ms}, {3, 20ms}}, true, 20ms},
      {"frames that grow longer than the period", 60, 0, {{60, 2ms}, {30, 20ms}}, false, 20ms},
      {"quick again after long frames", 60, 0, {{60, 2ms}, {30, 20ms}, {60, 2ms}}, true, at60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacedLoop loop(c.refreshHz, c.displayHz);
    loop.Play(c.script);
    EXPECT_EQ(loop.Pacing(), c.paced);
    EXPECT_EQ(loop.LastInterval(), c.interval);
  }
}

TEST(FramePacer, AFrameLateByLessThanAPeriodLeavesTheLaterDeadlinesOnTheirBeat) {
  const nanoseconds period(16'666'666);
  PacedLoop loop(60, 0);
  loop.Play({{60, 2ms}});
  ASSERT_TRUE(loop.Pacing());
  const Clock::time_point beat = loop.Now();
  loop.Play({{1, 20ms}, {1, 2ms}});
  // The late frame's successor began at once; the one after it begins where the beat would have put it.
  EXPECT_EQ(loop.Now() - beat, 2 * period);
  loop.Play({{10, 2ms}});
  EXPECT_EQ(loop.Now() - beat, 12 * period);
}

}  // namespace
