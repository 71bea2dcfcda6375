// core.cpp -- the engine core: state, errors, frames, clock, random numbers, display, input, lights, camera
#include "engine/core.h"

#include "engine/engine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace engine {

namespace core {

namespace {

// PCG32 (O'Neill): a small generator with a fixed, documented sequence, the same on every machine.
constexpr std::uint64_t kPcgMultiplier = 6364136223846793005ull;
// The increment must stay odd for the generator to reach its full period. Changing either constant
// changes the sequence every seed gives.
constexpr std::uint64_t kPcgIncrement = 1442695040888963407ull;

// The result is computed from the state before the step; the top five bits of that old state
// choose how far the mixed word is rotated.
std::uint32_t NextRandom(std::uint64_t& state) {
  std::uint64_t old = state;
  state = old * kPcgMultiplier + kPcgIncrement;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The mask covers rot == 0: a shift by 32 would be undefined, while 32 & 31 gives 0 and the word
  // comes out unrotated.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// The first step turns the zero state into the increment; the second mixes the added seed in, so
// the first number drawn already depends on it.
void Seed(std::uint64_t& state, unsigned int seed) {
  state = 0;
  NextRandom(state);
  state += seed;
  NextRandom(state);
}

// Fills slot 0, which CreateLight refuses to touch, and leaves the other slots empty. The
// direction has unit length and points equally down and toward +z.
void ResetLights(Core& c) {
  for (auto& light : c.lights) light.reset();
  c.lights[0] = std::make_unique<LightState>();
  c.lights[0]->directional = true;
  c.lights[0]->direction = {0.0f, -0.7071068f, 0.7071068f};
}

// Whole milliseconds, rounded down: 60 frames a second gives 16. Above 1000 the division gives 0,
// which RefreshScreen takes as no limit.
int FrameRateLimitMs(int framesPerSecond) { return framesPerSecond > 0 ? 1000 / framesPerSecond : 0; }

// Clock reading at the end of the last RefreshScreen. It lives outside Core, so ResetState has to
// clear it separately.
int g_lastFrameMs = 0;

}  // namespace

Core& State() {
  static Core* core = [] {
    auto* c = new Core;  // lives to the end of the process: the game's singletons use it at exit
    // The helpers get the new Core directly: a call to State() in here would re-enter the
    // initialisation of the static it belongs to.
    ResetLights(*c);
    Seed(c->rngState, 0);
    return c;
  }();
  // Tested on every call, not just at creation, because callers dereference backend without a null
  // test of their own.
  if (!core->backend) core->backend = MakeHeadlessBackend();
  return *core;
}

void SetError(int code) { State().lastError = code; }

int Now() { return State().backend->NowMs(); }

// Besides the backend, nextVersion also keeps its value, so version numbers go on rising across a
// reset.
void ResetState(Core& c) {
  for (auto& slot : c.files) {
    // The slot holds a raw FILE pointer, so it must be closed before the slot is overwritten or
    // the handle would leak.
    if (slot.file) std::fclose(slot.file);
    slot = FileSlot{};
  }
  c.objects.Clear();
  c.meshes.Clear();
  c.blocks.Clear();
  c.images.Clear();
  c.sprites.Clear();
  c.sounds.Clear();
  c.music.Clear();
  ResetLights(c);
  c.camera = CameraState{};
  c.display = DisplayState{};
  c.input = InputState{};
  c.ambientPercent = 25;
  c.lastError = kErrorNone;
  c.nextSpriteOrder = 1;
  Seed(c.rngState, 0);
  c.namedLoadFailures.clear();
  c.flushToDisk = nullptr;
  g_lastFrameMs = 0;
}

std::string ResolvePath(const std::string& fileName) {
  std::string path = fileName;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// On a read error out may still hold the bytes read so far, so callers must go by the return value
// and not by out.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& why) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    why = errno == ENOENT ? "missing" : std::string("cannot be opened (") + std::strerror(errno) + ")";
    return false;
  }
  std::uint8_t buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + got);
  bool failed = std::ferror(f) != 0;  // a directory opens but fails to read
  // Saved before fclose, which may overwrite errno.
  int readError = errno;
  std::fclose(f);
  if (failed) {
    why = std::string("cannot be read (") + std::strerror(readError) + ")";
    return false;
  }
  if (out.empty()) {
    why = "empty";
    return false;
  }
  return true;
}

// The error code is recorded on every failure; only the line on standard error is held back for a
// repeat.
void LoadFailed(const std::string& path, const std::string& why) {
  SetError(kErrorLoadFailed);
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path full = fs::absolute(fs::path(path), error);
  // If no absolute path can be formed, the path is named as it was given.
  full = error ? fs::path(path) : full.lexically_normal();
  std::string named = full.string();
  std::string line = "cannot load " + named + ": " + why;
  // With a whole folder gone, every file in it would say "missing": the folder is named once instead.
  fs::path missingFolder;
  // Climbs from the file's folder until one exists or the root is reached, so the last folder kept
  // is the highest missing one. For /a/b/c/x.png with only /a present, it passes /a/b/c and ends
  // with /a/b.
  for (fs::path folder = full.parent_path(); folder.has_relative_path() && !fs::exists(folder, error);
       folder = folder.parent_path())
    missingFolder = folder;
  if (!missingFolder.empty()) {
    named = missingFolder.string();
    line = "cannot load anything from " + named + ": the folder is missing";
  }
  // The key is the folder when one is missing, so the other files below it find the entry already
  // there and stay silent.
  if (!State().namedLoadFailures.insert(named).second) return;
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
}

}  // namespace core

using core::SetError;
using core::State;

// The previous backend is destroyed here, so a reference taken earlier from CurrentBackend must
// not be used afterwards. Null brings back the headless one.
void InstallBackend(std::unique_ptr<Backend> backend) {
  core::Core& c = State();
  c.backend = backend ? std::move(backend) : core::MakeHeadlessBackend();
}

Backend& CurrentBackend() { return *State().backend; }

void ResetCore() { core::ResetState(State()); }

// ---- Input events ----------------------------------------------------------------------------------------

void InputSetKey(int scanCode, bool down) {
  // Code 0 is refused because GetFirstKeyDownScanCode answers 0 for no key; the upper bound
  // matches the 256-entry key array.
  if (scanCode <= 0 || scanCode > 255) return;
  State().input.keys[static_cast<std::size_t>(scanCode)] = down;
}

// Movements add up until GetMouseMoveX and GetMouseMoveY collect them: 3 followed by -1 reads as
// 2.
void InputAddMouseMove(int dx, int dy) {
  State().input.mouseDx += dx;
  State().input.mouseDy += dy;
}

void InputSetMouseButtons(int bits) { State().input.buttons = bits & 0xF; }

void InputReleaseAll() {
  core::InputState& in = State().input;
  in.keys.fill(false);
  in.buttons = 0;
  in.mouseDx = 0;
  in.mouseDy = 0;
}

// WindowStillOpen reads this flag without clearing it, so a close request is not lost between
// frames.
void InputRequestClose() { State().display.closeRequested = true; }

// ---- Scene read-back --------------------------------------------------------------------------------------

const LightState* Light(int light) {
  // Unlike LightFor, this answers null without recording an error, so reading the scene leaves
  // EngineLastError alone.
  if (light < 0 || light > kMaxLights) return nullptr;
  return State().lights[static_cast<std::size_t>(light)].get();
}

int AmbientLightPercent() { return State().ambientPercent; }
const CameraState& Camera() { return State().camera; }
const DisplayState& Display() { return State().display; }

}  // namespace engine

using engine::core::SetError;
using engine::core::State;

// ---- Frame and timing -------------------------------------------------------------------------------------

void EnableManualRefresh() { State().display.manualRefresh = true; }

int RefreshScreen() {
  engine::core::Core& c = State();
  c.backend->PumpEvents();
  c.backend->Present();
  int limitMs = engine::core::FrameRateLimitMs(c.display.frameRateLimit);
  if (limitMs > 0) {
    // Only the rest of the frame's time is waited: at 60 frames a second the limit is 16 ms, so 10
    // ms already spent leaves a delay of 6.
    int elapsed = c.backend->NowMs() - engine::core::g_lastFrameMs;
    // A negative difference means the clock went back, as it may after a change of backend; the
    // wait is then skipped.
    if (elapsed >= 0 && elapsed < limitMs) c.backend->Delay(limitMs - elapsed);
  }
  // Read after the delay, so the next frame is timed from the end of this wait.
  engine::core::g_lastFrameMs = c.backend->NowMs();
  return 1;
}

void WaitMilliseconds(int ms) {
  if (ms > 0) State().backend->Delay(ms);
}

void SetFrameRateLimit(int framesPerSecond) { State().display.frameRateLimit = std::max(0, framesPerSecond); }

int WindowStillOpen() { return State().display.closeRequested ? 0 : 1; }

int GetTimerMilliseconds() { return engine::core::Now(); }

void SeedRandom(unsigned int seed) { engine::core::Seed(State().rngState, seed); }

int RandomUpTo(int n) {
  // Drawn before n is tested, so every call advances the generator by one step, even one that
  // answers 0 for n <= 0.
  std::uint32_t r = engine::core::NextRandom(State().rngState);
  if (n <= 0) return 0;
  // The sum is 64 bits wide because n + 1 would overflow an int at its largest value. For n = 5
  // the remainder of 6 gives 0 to 5.
  return static_cast<int>(r % (static_cast<std::uint64_t>(n) + 1u));
}

// ---- Display and window -------------------------------------------------------------------------------

void ChangeDisplayMode(int width, int height, int depth) {
  engine::core::Core& c = State();
  if (width <= 0 || height <= 0) {
    SetError(engine::kErrorBadArgument);
    return;
  }
  // The stored size changes only after the backend accepts the mode, so a refusal leaves display
  // and camera as they were.
  if (!c.backend->OpenDisplay(width, height, depth)) {
    SetError(engine::kErrorBadArgument);
    return;
  }
  c.display.open = true;
  c.display.width = width;
  c.display.height = height;
  c.display.depth = depth;
  // Both sides are cast first, since integer division would turn 1024 / 768 into 1 instead of
  // about 1.33. The height test above rules out a zero divisor.
  c.camera.aspect = static_cast<float>(width) / static_cast<float>(height);
}

void PlaceWindow(int x, int y) {
  State().display.windowX = x;
  State().display.windowY = y;
  State().backend->PlaceWindow(x, y);
}

int GetDisplayWidth() { return State().display.width; }
int GetDisplayHeight() { return State().display.height; }

// ---- Input ---------------------------------------------------------------------------------------------

namespace {

using Device = engine::InputRead::Device;
constexpr int kEvery = engine::InputRead::kEvery;
constexpr int kScanEscape = 1;
constexpr int kScanReturn = 28;

// Lets the backend bring the requested device up to date before the state is read. The reference
// is to the live state, which lets the mouse readers reset what they take.
engine::core::InputState& PolledInput(Device device, int index) {
  State().backend->PollInput({device, index});
  return State().input;
}

}  // namespace

int GetMouseMoveX() {
  auto& in = PolledInput(Device::kMotion, kEvery);
  int v = in.mouseDx;
  // Only this axis is cleared, so X and Y can be read in either order without losing the other's
  // movement.
  in.mouseDx = 0;
  return v;
}

int GetMouseMoveY() {
  auto& in = PolledInput(Device::kMotion, kEvery);
  int v = in.mouseDy;
  in.mouseDy = 0;
  return v;
}

int GetMouseButtons() { return PolledInput(Device::kButtons, kEvery).buttons; }

void HideMouseCursor() {
  State().display.cursorHidden = true;
  State().backend->HideCursor();
}

void PlaceMousePointer(int x, int y) {
  State().display.pointerX = x;
  State().display.pointerY = y;
  State().backend->PlacePointer(x, y);
}

int EscapeKeyHit() { return PolledInput(Device::kKeys, kScanEscape).keys[kScanEscape] ? 1 : 0; }
int ReturnKeyHit() { return PolledInput(Device::kKeys, kScanReturn).keys[kScanReturn] ? 1 : 0; }

int GetFirstKeyDownScanCode() {
  const auto& keys = PolledInput(Device::kKeys, kEvery).keys;
  for (std::size_t k = 1; k < keys.size(); ++k)
    if (keys[k]) return static_cast<int>(k);
  return 0;
}

// ---- Lights and camera ---------------------------------------------------------------------------------

namespace {

// Accepts 0, so the setters below can change the default light. On null the error is already
// recorded and they do nothing.
engine::LightState* LightFor(int light) {
  if (light < 0 || light > engine::kMaxLights) {
    SetError(engine::kErrorNumberOutOfRange);
    return nullptr;
  }
  engine::LightState* l = State().lights[static_cast<std::size_t>(light)].get();
  if (!l) SetError(engine::kErrorNotFound);
  return l;
}

}  // namespace

void CreateLight(int light) {
  if (light < 1 || light > engine::kMaxLights) {
    SetError(engine::kErrorNumberOutOfRange);
    return;
  }
  auto& slot = State().lights[static_cast<std::size_t>(light)];
  if (slot) {
    SetError(engine::kErrorAlreadyExists);
    return;
  }
  slot = std::make_unique<engine::LightState>();
}

void SetDirectionalLight(int light, float dx, float dy, float dz) {
  if (auto* l = LightFor(light)) {
    l->directional = true;
    l->direction = {dx, dy, dz};
  }
}

void SetPointLight(int light, float x, float y, float z) {
  if (auto* l = LightFor(light)) {
    l->directional = false;
    l->position = {x, y, z};
  }
}

void SetLightRange(int light, float range) {
  if (auto* l = LightFor(light)) l->range = range;
}

// Does not change the light's kind: a directional light keeps its direction and stays directional.
void SetLightPosition(int light, float x, float y, float z) {
  if (auto* l = LightFor(light)) l->position = {x, y, z};
}

// The light keeps its slot, so CreateLight on the same number still reports that it exists.
void DisableLight(int light) {
  if (auto* l = LightFor(light)) l->enabled = false;
}

void SetAmbientLightPercent(int percent) { State().ambientPercent = std::clamp(percent, 0, 100); }

void SetCameraPosition(float x, float y, float z) { State().camera.position = {x, y, z}; }

// The direction is worked out from the camera's present position, so SetCameraPosition comes
// first; moving later does not re-aim. From the origin to (0, 3, 4) the length is 5 and forward
// becomes (0, 0.6, 0.8).
void AimCameraAt(float x, float y, float z) {
  engine::CameraState& cam = State().camera;
  engine::Vec3 d{x - cam.position.x, y - cam.position.y, z - cam.position.z};
  float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (len <= 0.0f) return;  // aiming at its own position keeps the view
  cam.forward = {d.x / len, d.y / len, d.z / len};
}

void DisableAutoCamera() { State().camera.autoCamera = false; }

// ---- Errors --------------------------------------------------------------------------------------------

int EngineLastError() { return State().lastError; }
// Successful operations here do not reset the code, so clear it before a call whose outcome is to
// be checked.
void EngineClearError() { State().lastError = engine::kErrorNone; }
