// headless.cpp -- the default presentation: no window, no sound device, a test clock and test input
#include "engine/headless/headless.h"

#include "engine/core.h"

namespace {

constexpr int kDefaultClockStepMs = 11;

class HeadlessBackend;
HeadlessBackend* g_current = nullptr;  // the installed headless backend, if one is

class HeadlessBackend final : public engine::Backend {
 public:
  HeadlessBackend() { g_current = this; }
  ~HeadlessBackend() override {
    if (g_current == this) g_current = nullptr;
  }
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  bool OpenDisplay(int, int, int) override { return true; }

  void Present() override {
    clockMs += clockStepMs;
    ++frames;
    if (frameHook) {
      auto hook = frameHook;  // the hook may replace itself
      hook();
    }
  }

  void PumpEvents() override {}

  void PollInput(engine::InputRead /*read*/) override {
    if (inputHook) {
      auto hook = inputHook;
      hook();
    }
  }

  int NowMs() override { return clockMs; }
  void Delay(int ms) override { clockMs += ms; }  // a frame-rate limit stretches the test clock's frames

  int clockMs = 0;
  int clockStepMs = kDefaultClockStepMs;
  int frames = 0;
  std::function<void()> frameHook;
  std::function<void()> inputHook;
};

// The headless backend to steer; a test that installed another backend gets a fresh headless one back.
HeadlessBackend& Current() {
  engine::core::State();  // makes the core, and with it a headless backend, on first use
  if (!g_current) engine::InstallBackend(nullptr);
  return *g_current;
}

}  // namespace

namespace engine::core {

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace engine::core

namespace headless {

void Reset() {
  engine::core::Core& core = engine::core::State();
  engine::core::ResetState(core);
  core.backend = engine::core::MakeHeadlessBackend();
}

void SetFrameHook(std::function<void()> hook) { Current().frameHook = std::move(hook); }
void SetClockStep(int ms) { Current().clockStepMs = ms; }
void AdvanceClock(int ms) { Current().clockMs += ms; }
void SetClock(int ms) { Current().clockMs = ms; }
int Clock() { return Current().clockMs; }
int FrameCount() { return Current().frames; }

void SetMouseMove(int dx, int dy) { engine::InputAddMouseMove(dx, dy); }
void SetMouseButtons(int bits) { engine::InputSetMouseButtons(bits); }
void SetKeyDown(int scanCode, bool down) { engine::InputSetKey(scanCode, down); }
void ReleaseAllInput() { engine::InputReleaseAll(); }
void SetInputQueryHook(std::function<void()> hook) { Current().inputHook = std::move(hook); }
void RequestWindowClose() { engine::InputRequestClose(); }
int PointerX() { return engine::Display().pointerX; }
int PointerY() { return engine::Display().pointerY; }
bool CursorHidden() { return engine::Display().cursorHidden; }

namespace {

template <typename Table, typename Query>
std::vector<int> Playing(const Table& table, Query query) {
  std::vector<int> out;
  for (int n : table.Ascending())
    if (query(n)) out.push_back(n);
  return out;
}

}  // namespace

std::vector<int> PlayingSounds() {
  return Playing(engine::core::State().sounds, [](int n) { return engine::Sound(n)->playing; });
}

std::vector<int> PlayingMusic() {
  return Playing(engine::core::State().music, [](int n) { return engine::Music(n)->playing; });
}

int SoundStartCount(int sound) {
  const engine::SoundState* s = engine::Sound(sound);
  return s ? s->startCount : 0;
}

int MusicStartCount(int music) {
  const engine::MusicState* m = engine::Music(music);
  return m ? m->startCount : 0;
}

}  // namespace headless
