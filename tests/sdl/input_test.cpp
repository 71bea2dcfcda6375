// input_test.cpp -- mouse, buttons and keys injected into the virtual X server reach the engine's queries
#include "sdl_fixture.h"

#include <SDL.h>

#include <chrono>
#include <functional>
#include <thread>

namespace sdltest {
namespace {

// Polls until the condition holds or a generous deadline passes (the X server and SDL deliver quickly; the
// deadline only keeps a broken build from hanging). No RefreshScreen in between, as the game's wait loops.
bool PollUntil(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class SdlInput : public SdlTest {
 protected:
  void SetUp() override {
    SdlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PlaceWindow(0, 0);
    // The pointer over the window gives it the keyboard (no window manager runs on the virtual server).
    ASSERT_EQ(RunOnDisplay("xdotool mousemove 300 300"), 0) << "xdotool is missing (scripts/setup installs it)";
    HideMouseCursor();
    for (int i = 0; i < 5; ++i) RefreshScreen();
    GetMouseMoveX();
    GetMouseMoveY();
  }
};

TEST_F(SdlInput, RelativeMouseMoveArrivesExactlyAndIsTakenOnce) {
  ASSERT_EQ(RunOnDisplay("xdotool mousemove_relative -- 15 -7"), 0);
  int dx = 0;
  int dy = 0;
  EXPECT_TRUE(PollUntil([&] {
    dx += GetMouseMoveX();
    dy += GetMouseMoveY();
    return dx == 15 && dy == -7;
  })) << "moved "
      << dx << "," << dy;
  EXPECT_EQ(GetMouseMoveX(), 0);
  EXPECT_EQ(GetMouseMoveY(), 0);
}

TEST_F(SdlInput, QuickClickIsSeenOnceThenReleasedWithoutAFrame) {
  const std::pair<const char*, int> buttons[] = {{"1", 1}, {"3", 2}, {"2", 4}};
  for (const auto& [xbutton, bit] : buttons) {
    SCOPED_TRACE(xbutton);
    ASSERT_EQ(RunOnDisplay(std::string("xdotool click ") + xbutton), 0);
    EXPECT_TRUE(PollUntil([&] { return GetMouseButtons() == bit; }));
    EXPECT_TRUE(PollUntil([] { return GetMouseButtons() == 0; }));
  }
}

TEST_F(SdlInput, KeyTapsReachTheScanCodeQueries) {
  ASSERT_EQ(RunOnDisplay("xdotool key Escape"), 0);
  EXPECT_TRUE(PollUntil([] { return EscapeKeyHit() == 1; }));
  EXPECT_TRUE(PollUntil([] { return EscapeKeyHit() == 0; }));

  ASSERT_EQ(RunOnDisplay("xdotool key Return"), 0);
  EXPECT_TRUE(PollUntil([] { return ReturnKeyHit() == 1; }));
  EXPECT_TRUE(PollUntil([] { return GetFirstKeyDownScanCode() == 0; }));

  const std::pair<const char*, int> keys[] = {{"a", 30}, {"BackSpace", 14}, {"space", 57}, {"Shift_L", 42}};
  for (const auto& [name, code] : keys) {
    SCOPED_TRACE(name);
    ASSERT_EQ(RunOnDisplay(std::string("xdotool key ") + name), 0);
    EXPECT_TRUE(PollUntil([&] { return GetFirstKeyDownScanCode() == code; }));
    EXPECT_TRUE(PollUntil([] { return GetFirstKeyDownScanCode() == 0; }));
  }
}

TEST_F(SdlInput, HeldKeyStaysDownUntilReleasedAndTapSurvivesUntilTheNextFrame) {
  ASSERT_EQ(RunOnDisplay("xdotool keydown z"), 0);
  EXPECT_TRUE(PollUntil([] { return GetFirstKeyDownScanCode() == 44; }));
  RefreshScreen();
  EXPECT_EQ(GetFirstKeyDownScanCode(), 44);
  ASSERT_EQ(RunOnDisplay("xdotool keyup z"), 0);
  EXPECT_TRUE(PollUntil([] { return GetFirstKeyDownScanCode() == 0; }));

  // A tap that lands during a frame is still held for the reads of the next pass, and gone after its frame.
  ASSERT_EQ(RunOnDisplay("xdotool key q"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RefreshScreen();
  EXPECT_EQ(GetFirstKeyDownScanCode(), 16);
  RefreshScreen();
  EXPECT_EQ(GetFirstKeyDownScanCode(), 0);
}

TEST_F(SdlInput, CloseRequestEndsWindowStillOpenAndInputKeepsWorking) {
  EXPECT_EQ(WindowStillOpen(), 1);
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  RefreshScreen();
  EXPECT_EQ(WindowStillOpen(), 0);
  RefreshScreen();
  EXPECT_EQ(WindowStillOpen(), 0);
  ASSERT_EQ(RunOnDisplay("xdotool key Return"), 0);
  EXPECT_TRUE(PollUntil([] { return ReturnKeyHit() == 1; }));
}

}  // namespace
}  // namespace sdltest
