// input_frame_test.cpp -- frames, the test clock and rests, input read at each query and what each query tells
// the backend it reads, window close, random numbers
#include "engine_fixture.h"

#include "engine/backend.h"

#include <functional>
#include <memory>

namespace {

using InputFrameTest = EngineTest;

// Checks the engine's frame loop, clock, input queries, window state and random numbers under the
// headless backend. Time moves when a test refreshes the screen, waits or advances the clock, so
// expected times are exact sums. Input is set through the headless calls and read back by the
// engine's queries, with a hook to change it between two queries. One test installs a recording
// backend in place of the headless one to see what each query asks for.
TEST_F(InputFrameTest, EachRefreshMovesTheClockAndCallsTheHook) {
  EXPECT_EQ(GetTimerMilliseconds(), 0);
  std::vector<int> seen;
  headless::SetFrameHook([&seen] { seen.push_back(GetTimerMilliseconds()); });
  RefreshScreen();
  RefreshScreen();
  headless::SetClockStep(5);
  RefreshScreen();
  headless::AdvanceClock(100);
  // The default step is 11 ms and the hook runs after the clock has moved: 11, 22, then 22 + 5 =
  // 27. The later advance by 100 draws no frame and so calls no hook.
  EXPECT_EQ(seen, (std::vector<int>{11, 22, 27}));
  EXPECT_EQ(GetTimerMilliseconds(), 127);
  EXPECT_EQ(headless::FrameCount(), 3);
  headless::SetClock(-50);
  EXPECT_EQ(GetTimerMilliseconds(), -50);
}

TEST_F(InputFrameTest, FrameRateLimitStretchesShortFrames) {
  SetFrameRateLimit(50);  // 20 ms a frame
  for (int i = 0; i < 3; ++i) RefreshScreen();
  // Three steps of 11 ms are each stretched to 20.
  EXPECT_EQ(GetTimerMilliseconds(), 60);
  headless::SetClockStep(30);  // frames already longer than the limit are not stretched
  RefreshScreen();
  EXPECT_EQ(GetTimerMilliseconds(), 90);
  SetFrameRateLimit(0);
  headless::SetClockStep(11);
  RefreshScreen();
  // With the limit off, the step is 11 ms again: 90 + 11 = 101.
  EXPECT_EQ(GetTimerMilliseconds(), 101);
}

TEST_F(InputFrameTest, MouseMovementIsAnsweredOncePerAxis) {
  headless::SetMouseMove(7, -3);
  headless::SetMouseMove(1, 1);
  // Moves add up until they are asked for, 7 + 1 = 8 and -3 + 1 = -2, and a query resets its own
  // axis.
  EXPECT_EQ(GetMouseMoveX(), 8);
  EXPECT_EQ(GetMouseMoveX(), 0);
  EXPECT_EQ(GetMouseMoveY(), -2);  // not taken by the x query
  EXPECT_EQ(GetMouseMoveY(), 0);
  headless::SetMouseButtons(1 | 4);
  EXPECT_EQ(GetMouseButtons(), 5);
  RefreshScreen();
  EXPECT_EQ(GetMouseButtons(), 5);  // held until changed
  headless::ReleaseAllInput();
  EXPECT_EQ(GetMouseButtons(), 0);
}

TEST_F(InputFrameTest, KeysAnswerByScanCodeLowestFirst) {
  EXPECT_EQ(GetFirstKeyDownScanCode(), 0);
  struct Case {
    int down;
    int first;
    int escape;
    int ret;
  } cases[] = {{28, 28, 0, 1}, {57, 28, 0, 1}, {16, 16, 0, 1}, {1, 1, 1, 1}};
  // Keys stay down from case to case, so 57 pressed after 28 still answers 28, and the return key
  // stays hit to the end. Changing the order of the cases changes the expected answers.
  for (const Case& c : cases) {
    headless::SetKeyDown(c.down, true);
    EXPECT_EQ(GetFirstKeyDownScanCode(), c.first) << c.down;
    EXPECT_EQ(EscapeKeyHit(), c.escape) << c.down;
    EXPECT_EQ(ReturnKeyHit(), c.ret) << c.down;
  }
  headless::SetKeyDown(1, false);
  headless::SetKeyDown(16, false);
  headless::SetKeyDown(28, false);
  // 57 has been held since the second case and is now the lowest key still down.
  EXPECT_EQ(GetFirstKeyDownScanCode(), 57);
  EXPECT_EQ(ReturnKeyHit(), 0);
}

TEST_F(InputFrameTest, WaitMillisecondsMovesTheTestClockAndDrawsNoFrame) {
  WaitMilliseconds(1);
  WaitMilliseconds(5);
  WaitMilliseconds(0);
  WaitMilliseconds(-3);
  // 1 + 5 = 6; waits of zero or less leave the clock alone.
  EXPECT_EQ(GetTimerMilliseconds(), 6);
  EXPECT_EQ(headless::FrameCount(), 0);
}

// Holds down exactly the key or button each read names, so a query answers as if pressed only when what it
// tells the backend is what it answers from.
class ReadRecordingBackend final : public engine::Backend {
 public:
  // The list belongs to the test, which can go on reading it after the backend has been handed to
  // the engine.
  explicit ReadRecordingBackend(std::vector<engine::InputRead>* reads) : reads_(reads) {}
  bool OpenDisplay(int, int, int) override { return true; }
  void Present() override {}
  void PumpEvents() override {}
  int NowMs() override { return 0; }
  void PollInput(engine::InputRead read) override {
    reads_->push_back(read);
    // Without this, a key pressed for an earlier query could make a later one answer as if it were
    // held.
    engine::InputReleaseAll();
    // A read of the whole device names no single key or button, so nothing is pressed and the
    // query answers 0.
    if (read.index == engine::InputRead::kEvery) return;
    if (read.device == engine::InputRead::Device::kKeys) engine::InputSetKey(read.index, true);
    if (read.device == engine::InputRead::Device::kButtons) engine::InputSetMouseButtons(1 << read.index);
  }

 private:
  std::vector<engine::InputRead>* reads_;
};

TEST_F(InputFrameTest, EachQueryTellsTheBackendTheKeyOrButtonItAnswersFrom) {
  using Device = engine::InputRead::Device;
  constexpr int kEvery = engine::InputRead::kEvery;
  struct Case {
    const char* query;
    std::function<int()> ask;
    Device device;
    int index;
    int answer;  // with the named key held
  };
  const Case cases[] = {
      {"GetMouseMoveX", GetMouseMoveX, Device::kMotion, kEvery, 0},
      {"GetMouseMoveY", GetMouseMoveY, Device::kMotion, kEvery, 0},
      {"GetMouseButtons", GetMouseButtons, Device::kButtons, kEvery, 0},
      {"EscapeKeyHit", EscapeKeyHit, Device::kKeys, 1, 1},
      {"ReturnKeyHit", ReturnKeyHit, Device::kKeys, 28, 1},
      {"GetFirstKeyDownScanCode", GetFirstKeyDownScanCode, Device::kKeys, kEvery, 0},
  };
  std::vector<engine::InputRead> reads;
  engine::InstallBackend(std::make_unique<ReadRecordingBackend>(&reads));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Leaves just the reads of the coming query, so the count of 1 below also shows that it polls
    // once.
    reads.clear();
    EXPECT_EQ(c.ask(), c.answer);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].device, c.device);
    EXPECT_EQ(reads[0].index, c.index);
  }
}

TEST_F(InputFrameTest, InputCanChangeBetweenQueriesWithoutAFrame) {
  // A loop that waits for the keys to be released, as the name entry does, with no frame drawn.
  headless::SetKeyDown(30, true);
  int queries = 0;
  headless::SetInputQueryHook([&queries] {
    // The hook runs before the query is answered, so the fifth query already sees the key
    // released.
    if (++queries == 5) headless::SetKeyDown(30, false);
  });
  int polls = 0;
  while (GetFirstKeyDownScanCode() != 0) ++polls;
  // Queries 1 to 4 find the key down and are counted; the fifth ends the loop.
  EXPECT_EQ(polls, 4);
  EXPECT_EQ(headless::FrameCount(), 0);
}

TEST_F(InputFrameTest, WindowCloseIsSeenButInputKeepsWorking) {
  EXPECT_EQ(WindowStillOpen(), 1);
  headless::RequestWindowClose();
  EXPECT_EQ(WindowStillOpen(), 0);
  headless::SetKeyDown(28, true);
  EXPECT_EQ(ReturnKeyHit(), 1);
  RefreshScreen();
  // The close request outlasts a frame; the engine reset below clears it.
  EXPECT_EQ(WindowStillOpen(), 0);
  headless::Reset();
  EXPECT_EQ(WindowStillOpen(), 1);
}

TEST_F(InputFrameTest, DisplayStartUpSettingsAreKept) {
  ChangeDisplayMode(1024, 768, 32);
  PlaceWindow(100, 100);
  EnableManualRefresh();
  SetFrameRateLimit(0);
  HideMouseCursor();
  PlaceMousePointer(0, 0);
  EXPECT_EQ(GetDisplayWidth(), 1024);
  EXPECT_EQ(GetDisplayHeight(), 768);
  EXPECT_TRUE(headless::CursorHidden());
  EXPECT_EQ(engine::Display().windowX, 100);
  EXPECT_TRUE(engine::Display().manualRefresh);
}

TEST_F(InputFrameTest, RandomSequenceIsFixedForASeedAndStaysInRange) {
  SeedRandom(12345);
  std::vector<int> first;
  for (int i = 0; i < 8; ++i) first.push_back(RandomUpTo(4));
  // The generator's own sequence for this seed, the same on every machine.
  EXPECT_EQ(first, (std::vector<int>{4, 3, 3, 2, 3, 0, 1, 2}));
  // The same seed must replay the same eight values.
  SeedRandom(12345);
  for (int want : first) EXPECT_EQ(RandomUpTo(4), want);
  // RandomUpTo(4) includes both ends, so there are five possible values, and 2000 draws must show
  // each of them.
  bool seen[5] = {};
  for (int i = 0; i < 2000; ++i) {
    int r = RandomUpTo(4);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 4);
    seen[r] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  // A limit of zero or less answers 0.
  EXPECT_EQ(RandomUpTo(0), 0);
  EXPECT_EQ(RandomUpTo(-3), 0);
}

}  // namespace
