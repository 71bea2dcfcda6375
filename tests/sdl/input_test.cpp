// input_test.cpp -- mouse, buttons and keys, injected into the virtual X server or queued as window events,
// reach the engine's queries
#include "sdl_fixture.h"

#include <SDL.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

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

// Events as the window system would queue them, all before the next read.
void PushKey(SDL_Scancode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = key;
  SDL_PushEvent(&e);
}

void PushButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.button = button;
  SDL_PushEvent(&e);
}

// Reads keys as the name entry does: one frame a pass; a key down is waited for, drawing nothing, until no
// key is held, asking for Return on the way. Answers the key of each pass that had one, and 28 appended when
// Return was seen during a wait.
std::vector<int> KeysOfNameEntryPasses(int passes) {
  std::vector<int> typed;
  for (int pass = 0; pass < passes; ++pass) {
    int key = GetFirstKeyDownScanCode();
    if (key != 0) {
      // As tight as the game's own loop, so the reads alternate as there.
      bool returnSeen = false;
      bool letGo = false;
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!letGo && std::chrono::steady_clock::now() < deadline) {
        letGo = GetFirstKeyDownScanCode() == 0;
        if (!letGo) returnSeen = returnSeen || ReturnKeyHit() == 1;
      }
      EXPECT_TRUE(letGo) << "key " << key << " never let go";
      typed.push_back(key);
      if (returnSeen) typed.push_back(28);
    }
    RefreshScreen();
  }
  return typed;
}

// The same for the buttons: the buttons of each pass that had one, waited for until let go.
std::vector<int> ButtonsOfPasses(int passes) {
  std::vector<int> clicked;
  for (int pass = 0; pass < passes; ++pass) {
    int buttons = GetMouseButtons();
    if (buttons != 0) {
      EXPECT_TRUE(PollUntil([] { return GetMouseButtons() == 0; }));
      clicked.push_back(buttons);
    }
    RefreshScreen();
  }
  return clicked;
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
    // Nothing left over from an earlier test.
    KeysOfNameEntryPasses(5);
    ButtonsOfPasses(5);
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

TEST_F(SdlInput, KeysPressedOneAfterAnotherAreEachThePassOfOneKey) {
  struct Case {
    const char* what;
    std::vector<std::pair<SDL_Scancode, bool>> events;  // all queued before the first read
    std::vector<int> passes;
  };
  const Case cases[] = {
      {"taps in order, later ones lower",
       {{SDL_SCANCODE_Z, true},
        {SDL_SCANCODE_Z, false},
        {SDL_SCANCODE_Q, true},
        {SDL_SCANCODE_Q, false},
        {SDL_SCANCODE_A, true},
        {SDL_SCANCODE_A, false},
        {SDL_SCANCODE_D, true},
        {SDL_SCANCODE_D, false}},
       {44, 16, 30, 32}},
      {"one key twice",
       {{SDL_SCANCODE_L, true}, {SDL_SCANCODE_L, false}, {SDL_SCANCODE_L, true}, {SDL_SCANCODE_L, false}},
       {38, 38}},
      {"a name ended by Return",
       {{SDL_SCANCODE_B, true},
        {SDL_SCANCODE_B, false},
        {SDL_SCANCODE_O, true},
        {SDL_SCANCODE_O, false},
        {SDL_SCANCODE_RETURN, true},
        {SDL_SCANCODE_RETURN, false}},
       {48, 24, 28, 28}},
      {"held together: the lowest counts",
       {{SDL_SCANCODE_A, true}, {SDL_SCANCODE_Q, true}, {SDL_SCANCODE_A, false}, {SDL_SCANCODE_Q, false}},
       {16}},
      {"a tap while another is held",
       {{SDL_SCANCODE_A, true}, {SDL_SCANCODE_Q, true}, {SDL_SCANCODE_Q, false}, {SDL_SCANCODE_A, false}},
       {16}},
      {"held together, then one alone",
       {{SDL_SCANCODE_X, true},
        {SDL_SCANCODE_W, true},
        {SDL_SCANCODE_X, false},
        {SDL_SCANCODE_W, false},
        {SDL_SCANCODE_C, true},
        {SDL_SCANCODE_C, false}},
       {17, 46}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [key, down] : c.events) PushKey(key, down);
    EXPECT_EQ(KeysOfNameEntryPasses(static_cast<int>(c.events.size()) + 2), c.passes);
  }
}

TEST_F(SdlInput, AKeyNoReadLooksAtHoldsUpNoPressOfAKeyThatIsRead) {
  // During a game only Escape is read: letters tapped just before it must not keep it from arriving.
  for (int tap = 0; tap < 2; ++tap) {
    PushKey(SDL_SCANCODE_X, true);
    PushKey(SDL_SCANCODE_X, false);
  }
  PushKey(SDL_SCANCODE_ESCAPE, true);
  PushKey(SDL_SCANCODE_ESCAPE, false);
  EXPECT_EQ(EscapeKeyHit(), 1);
}

TEST_F(SdlInput, AKeyHeldWhileAnotherIsTappedTwiceIsSeenLetGoWithoutAFrame) {
  // As the game waits on Escape in play: reads of Escape alone, no frame drawn.
  ASSERT_EQ(RunOnDisplay("xdotool keydown Escape"), 0);
  ASSERT_TRUE(PollUntil([] { return EscapeKeyHit() == 1; }));
  ASSERT_EQ(RunOnDisplay("xdotool key x key x keyup Escape"), 0);
  EXPECT_TRUE(PollUntil([] { return EscapeKeyHit() == 0; }));
}

TEST_F(SdlInput, ClicksOneAfterAnotherAreEachThePassOfOneClick) {
  struct Case {
    const char* what;
    std::vector<std::pair<Uint8, bool>> events;
    std::vector<int> passes;
  };
  const Case cases[] = {
      {"clicks in order",
       {{SDL_BUTTON_RIGHT, true},
        {SDL_BUTTON_RIGHT, false},
        {SDL_BUTTON_LEFT, true},
        {SDL_BUTTON_LEFT, false},
        {SDL_BUTTON_LEFT, true},
        {SDL_BUTTON_LEFT, false}},
       {2, 1, 1}},
      {"held together",
       {{SDL_BUTTON_LEFT, true}, {SDL_BUTTON_MIDDLE, true}, {SDL_BUTTON_LEFT, false}, {SDL_BUTTON_MIDDLE, false}},
       {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [button, down] : c.events) PushButton(button, down);
    EXPECT_EQ(ButtonsOfPasses(static_cast<int>(c.events.size()) + 2), c.passes);
  }
}

TEST_F(SdlInput, CloseAndMotionBehindWaitingKeysAreSeenAtTheFirstRead) {
  for (SDL_Scancode key : {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C}) {
    PushKey(key, true);
    PushKey(key, false);
  }
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = 9;
  motion.motion.yrel = -4;
  SDL_PushEvent(&motion);
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  EXPECT_EQ(GetFirstKeyDownScanCode(), 30);
  EXPECT_EQ(WindowStillOpen(), 0);
  EXPECT_EQ(GetMouseMoveX(), 9);
  EXPECT_EQ(GetMouseMoveY(), -4);
  // The letters behind still come, one a pass.
  EXPECT_TRUE(PollUntil([] { return GetFirstKeyDownScanCode() == 0; }));
  RefreshScreen();
  EXPECT_EQ(KeysOfNameEntryPasses(6), (std::vector<int>{48, 46}));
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
