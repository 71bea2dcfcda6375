// loop_test.cpp -- the fixed physics step's time accumulator, the clearing points and the wait on a held key
#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "game/playing.h"
#include "game/run_game.h"

#include <gtest/gtest.h>

namespace {

TEST(FixedStep, AccumulatorRunsCatchUpStepsOrOneStep) {
  const float step = 1.0f / 90.0f;
  struct Case {
    float accumulator;
    int steps;
    float remainder;
  };
  const Case cases[] = {
      {step, 1, 0.0f},               // exactly one step: one step, emptied
      {0.0222f, 1, 0.0222f - step},  // the rest carries over
      {0.05f, 4, 0.05f - 4 * step},  // catching up
      {0.0999f, 8, 0.0999f - 8 * step},
      {0.1f, 1, 0.0f},  // too far behind: one step, the rest dropped
      {0.75f, 1, 0.0f},
      {0.005f, 0, 0.005f},  // below one step: none, the time carries over
      {0.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    float accumulator = c.accumulator;
    int calls = 0;
    const int steps = RunFixedSteps(accumulator, step, [&calls] { ++calls; });
    EXPECT_EQ(steps, c.steps) << c.accumulator;
    EXPECT_EQ(calls, c.steps) << c.accumulator;
    EXPECT_NEAR(accumulator, c.remainder, 1e-6f) << c.accumulator;
    EXPECT_LE(accumulator, step) << c.accumulator;
  }
}

TEST(Scoring, ClearPointsUseComboXorTwo) {
  const int perBall[] = {300, 0, 100, 600, 700, 400, 500, 1000};
  for (int combo = 1; combo <= 8; ++combo)
    EXPECT_EQ(ClearPoints(static_cast<std::uint16_t>(combo), 1), static_cast<std::uint32_t>(perBall[combo - 1]));
  EXPECT_EQ(ClearPoints(1, 4), 1200u);
  EXPECT_EQ(ClearPoints(2, 4), 0u);
  EXPECT_EQ(ClearPoints(3, 4), 400u);
  EXPECT_EQ(ClearPoints(65535, 2), 2u * 65533u * 100u);
}

TEST(WaitWhileHeld, RestsThroughTheEngineBetweenLooksAndDrawsNoFrame) {
  headless::Reset();
  headless::SetKeyDown(1, true);
  int looks = 0;
  WaitWhileHeld([&looks] {
    if (++looks == 5) headless::SetKeyDown(1, false);
    return EscapeKeyHit() == 1;
  });
  EXPECT_EQ(looks, 5);
  EXPECT_EQ(GetTimerMilliseconds(), 4) << "the test clock moves on by one rest after each look that saw it held";
  EXPECT_EQ(headless::FrameCount(), 0);
  headless::Reset();
}

}  // namespace
