// sdl_backend.cpp -- the SDL2 window, its events and clock, behind the engine core's backend interface
#include "engine/sdl/sdl_backend.h"

#include "engine/scene.h"
#include "engine/sdl/audio.h"
#include "engine/sdl/frame_pacer.h"
#include "engine/sdl/input_stream.h"
#include "engine/sdl/keymap.h"
#include "engine/sdl/renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace engine_sdl {

namespace {

// ---- Constants ----------------------------------------------------------------------------------------------
constexpr int kStartWidth = 1024;  // the window's client size until the game sets its display mode
constexpr int kStartHeight = 768;
constexpr const char* kWindowTitle = "Tollivane";
constexpr const char* kRunHint = "xvfb-run runs it in a virtual X server";

constexpr int kKeyCount = 256;
constexpr int kButtonBits = 4;  // left, right, middle, fourth

int ButtonBit(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    case SDL_BUTTON_X1:
      return 8;
    default:
      return 0;
  }
}

// The refresh rate of the display the window is on; 0 when the window system does not say (a virtual X
// server answers 0).
int RefreshRateHz(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// Asks the driver to hold each swap until the display's refresh: adaptive where it has it (a frame that misses
// its refresh is shown at once instead of a whole period later), plain vertical sync otherwise.
void RequestVerticalSync() {
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

// Silences standard error while the window system, GL driver and sound libraries are probed: they print
// their own notes (missing runtime directories, absent sound cards) that say nothing to a player. What went
// wrong comes back as our one line instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

class SdlBackend;
SdlBackend* g_active = nullptr;

// ---- The backend --------------------------------------------------------------------------------------------

class SdlBackend final : public engine::Backend {
 public:
  SdlBackend() { g_active = this; }
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool Start(std::string* error);

  bool OpenDisplay(int width, int height, int depth) override;
  void PlaceWindow(int x, int y) override;
  void HideCursor() override;
  void PlacePointer(int x, int y) override;
  void Present() override;
  void PumpEvents() override;
  void PollInput(engine::InputRead read) override;
  int NowMs() override { return static_cast<int>(SDL_GetTicks64() - startTicks_); }
  void Delay(int ms) override {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
  }
  void SoundStarted(int sound) override { audio_.SoundStarted(sound); }
  void SoundDeleted(int sound) override { audio_.SoundDeleted(sound); }
  void MusicStarted(int music) override { audio_.MusicStarted(music); }
  void MusicStopped(int music) override { audio_.MusicStopped(music); }
  void MusicDeleted(int music) override { audio_.MusicDeleted(music); }
  void ImageCreated(int image) override {
    if (context_ != nullptr) renderer_.ImageChanged(image);
  }
  void ImageDeleted(int image) override {
    if (context_ != nullptr) renderer_.ImageDeleted(image);
  }

  bool Capture(Frame* frame);
  void PresentEmpty();
  void SetHook(std::function<void()> hook) { presentHook_ = std::move(hook); }
  void SetWaitsForDisplay(bool wait);
  std::string RendererName() const { return rendererName_; }
  const Audio& AudioOut() const { return audio_; }

 private:
  void DrawableSize(int* width, int* height) const;
  void ShowIfPending();
  void PaceFrame();
  void HandleEvents(const engine::InputRead* read);  // null: a new frame begins
  void ReleaseEverything();
  int ButtonBits() const;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdlStarted_ = false;
  Renderer renderer_;
  bool rendererReady_ = false;
  bool showPending_ = false;  // the game has set its display mode: the window appears with the next frame
  Audio audio_;
  Uint64 startTicks_ = 0;
  std::string rendererName_;
  std::function<void()> presentHook_;
  FramePacer pacer_;
  bool waitsForDisplay_ = true;  // off only while a benchmark measures the renderer's own speed

  InputStream keys_{kKeyCount};       // by the game's scan code
  InputStream buttons_{kButtonBits};  // bit i of GetMouseButtons
};

SdlBackend::~SdlBackend() {
  if (g_active == this) g_active = nullptr;
  if (rendererReady_) renderer_.Shutdown();
  audio_.Close();
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

bool SdlBackend::Start(std::string* error) {
  QuietStderr quiet;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("no display to open a window on (") + SDL_GetError() + "); " + kRunHint;
    return false;
  }
  sdlStarted_ = true;
  startTicks_ = SDL_GetTicks64();

  // SDL falls back to drawing off screen when no window system answers; that shows nothing and reads no
  // input, so it only counts as a display when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  bool headlessDriver = driver == nullptr || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                        SDL_strcmp(driver, "evdev") == 0;
  if (headlessDriver && (asked == nullptr || driver == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
    *error = std::string("no display to open a window on (DISPLAY is not set or no X server answers); ") + kRunHint;
    return false;
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kStartWidth, kStartHeight,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    *error = std::string("cannot open an OpenGL window (") + SDL_GetError() + "); " + kRunHint;
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr || epoxy_gl_version() < 33) {
    *error = std::string("OpenGL 3.3 is not available (") + (context_ == nullptr ? SDL_GetError() : "older version") +
             "); " + kRunHint + " with Mesa's software renderer";
    return false;
  }
  // The game reads keys, never text: no input-method connection is needed.
  SDL_StopTextInput();
  // Presenting waits for the display, so the game draws no more frames than can be shown. Where the swaps
  // do not wait even so (a virtual X server, software rendering), the pacer holds frames to the refresh.
  // Either wait ends by itself at the next refresh; the game's loops that wait without drawing never swap.
  RequestVerticalSync();
  pacer_ = FramePacer(RefreshRateHz(window_));
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  rendererName_ = name != nullptr ? name : "";
  if (!renderer_.Init(error)) return false;
  rendererReady_ = true;
  audio_.Open();
  return true;
}

bool SdlBackend::OpenDisplay(int width, int height, int /*depth*/) {
  if (window_ == nullptr) return false;
  SDL_SetWindowSize(window_, width, height);
  // Shown with the next frame, so a PlaceWindow that follows puts it in place before anyone sees it.
  showPending_ = true;
  return true;
}

void SdlBackend::PlaceWindow(int x, int y) {
  if (window_ != nullptr) SDL_SetWindowPosition(window_, x, y);
}

void SdlBackend::HideCursor() {
  // Relative mode hides the pointer and keeps it inside the window; movement arrives unclamped.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_SetRelativeMouseMode(SDL_TRUE);
}

void SdlBackend::PlacePointer(int x, int y) {
  if (window_ != nullptr) SDL_WarpMouseInWindow(window_, x, y);
}

void SdlBackend::DrawableSize(int* width, int* height) const { SDL_GL_GetDrawableSize(window_, width, height); }

void SdlBackend::Present() {
  if (!rendererReady_) return;
  int width = 0;
  int height = 0;
  DrawableSize(&width, &height);
  renderer_.DrawFrame(width, height);
  if (presentHook_) presentHook_();
  ShowIfPending();
  SDL_GL_SwapWindow(window_);
  PaceFrame();
}

void SdlBackend::ShowIfPending() {
  if (!showPending_) return;
  SDL_ShowWindow(window_);
  showPending_ = false;
}

void SdlBackend::PresentEmpty() {
  ShowIfPending();
  int width = 0;
  int height = 0;
  DrawableSize(&width, &height);
  renderer_.DrawEmptyFrame(width, height);
  SDL_GL_SwapWindow(window_);
  PaceFrame();
}

void SdlBackend::PaceFrame() {
  if (waitsForDisplay_) pacer_.WaitAfterSwap();
}

void SdlBackend::SetWaitsForDisplay(bool wait) {
  waitsForDisplay_ = wait;
  if (wait)
    RequestVerticalSync();
  else
    SDL_GL_SetSwapInterval(0);
}

bool SdlBackend::Capture(Frame* frame) {
  if (!rendererReady_) return false;
  ShowIfPending();
  int width = 0;
  int height = 0;
  DrawableSize(&width, &height);
  renderer_.DrawFrame(width, height);
  frame->width = width;
  frame->height = height;
  auto rowBytes = static_cast<std::size_t>(width) * 4;
  frame->rgba.assign(rowBytes * static_cast<std::size_t>(height), 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame->rgba.data());
  // GL reads bottom row first.
  std::vector<std::uint8_t> row(rowBytes);
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = frame->rgba.data() + static_cast<std::size_t>(y) * rowBytes;
    std::uint8_t* b = frame->rgba.data() + static_cast<std::size_t>(height - 1 - y) * rowBytes;
    std::memcpy(row.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, row.data(), rowBytes);
  }
  return true;
}

// ---- Input --------------------------------------------------------------------------------------------------

void SdlBackend::ReleaseEverything() {
  keys_.Clear();
  buttons_.Clear();
  engine::InputReleaseAll();
}

int SdlBackend::ButtonBits() const {
  int bits = 0;
  for (int i = 0; i < kButtonBits; ++i) {
    if (buttons_.Down(i)) bits |= 1 << i;
  }
  return bits;
}

void SdlBackend::HandleEvents(const engine::InputRead* read) {
  // Window events and motion take effect at once; presses and releases join their stream in arrival order.
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (e.type) {
      case SDL_QUIT:
        engine::InputRequestClose();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine::InputRequestClose();
        // Keys held while the window loses the keyboard would never see their release.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat != 0) break;
        int code = GameScanCode(e.key.keysym.scancode);
        if (code > 0 && code < kKeyCount) keys_.Queue(code, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int bit = ButtonBit(e.button.button);
        if (bit != 0) buttons_.Queue(__builtin_ctz(static_cast<unsigned>(bit)), e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEMOTION:
        engine::InputAddMouseMove(e.motion.xrel, e.motion.yrel);
        break;
      default:
        break;
    }
  }

  // Each stream applies what it may; the one the read looks at also learns what the game has now seen.
  Uint32 now = SDL_GetTicks();
  auto apply = [&](InputStream& stream, engine::InputRead::Device device, const InputStream::Changed& changed) {
    if (read == nullptr)
      stream.FrameBoundary(now, changed);
    else if (read->device == device)
      stream.Read(read->index == engine::InputRead::kEvery ? InputStream::kEvery : read->index, now, changed);
    else
      stream.Apply(now, changed);
  };
  apply(keys_, engine::InputRead::Device::kKeys, [](int code, bool down) { engine::InputSetKey(code, down); });
  bool buttonsChanged = false;
  apply(buttons_, engine::InputRead::Device::kButtons, [&buttonsChanged](int, bool) { buttonsChanged = true; });
  if (buttonsChanged) engine::InputSetMouseButtons(ButtonBits());
}

void SdlBackend::PumpEvents() { HandleEvents(nullptr); }

void SdlBackend::PollInput(engine::InputRead read) { HandleEvents(&read); }

}  // namespace

// ---- Public functions ---------------------------------------------------------------------------------------

void TuneAllocatorForSoftwareGl() {
  constexpr int kMiB = 1024 * 1024;
  // Large blocks stay on the heap instead of being mapped and unmapped every frame; glibc refuses a mapping
  // threshold above its own maximum, so fall back to that maximum (32 MiB on 64-bit systems).
  if (mallopt(M_MMAP_THRESHOLD, 256 * kMiB) == 0) mallopt(M_MMAP_THRESHOLD, 32 * kMiB);
  mallopt(M_TRIM_THRESHOLD, 512 * kMiB);
  mallopt(M_TOP_PAD, 64 * kMiB);
}

std::unique_ptr<engine::Backend> CreateSdlBackend(std::string* error) {
  auto backend = std::make_unique<SdlBackend>();
  std::string reason;
  if (!backend->Start(&reason)) {
    if (error != nullptr) *error = reason;
    return nullptr;
  }
  return backend;
}

namespace {

SdlBackend* Installed() {
  if (g_active == nullptr || &engine::CurrentBackend() != static_cast<engine::Backend*>(g_active)) return nullptr;
  return g_active;
}

}  // namespace

bool CaptureFrame(Frame* frame) {
  SdlBackend* b = Installed();
  return b != nullptr && b->Capture(frame);
}

bool SaveFramePng(const Frame& frame, const std::string& fileName) {
  if (frame.width <= 0 || frame.height <= 0) return false;
  return stbi_write_png(fileName.c_str(), frame.width, frame.height, 4, frame.rgba.data(), frame.width * 4) != 0;
}

void SetPresentHook(std::function<void()> hook) {
  if (SdlBackend* b = Installed()) b->SetHook(std::move(hook));
}

void SetPresentWaitsForDisplay(bool wait) {
  if (SdlBackend* b = Installed()) b->SetWaitsForDisplay(wait);
}

void PresentEmptyFrame() {
  if (SdlBackend* b = Installed()) b->PresentEmpty();
}

std::string RendererName() {
  SdlBackend* b = Installed();
  return b != nullptr ? b->RendererName() : std::string();
}

bool AudioIsSilent() {
  SdlBackend* b = Installed();
  return b == nullptr || b->AudioOut().Silent();
}

int MixerMusic() {
  SdlBackend* b = Installed();
  return b != nullptr ? b->AudioOut().PlayingMusic() : 0;
}

bool MixerSoundPlaying(int sound) {
  SdlBackend* b = Installed();
  return b != nullptr && b->AudioOut().SoundPlaying(sound);
}

}  // namespace engine_sdl
