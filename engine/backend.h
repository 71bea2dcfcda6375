// backend.h -- what a presentation (window, renderer, audio, input device) implements for the engine core
//
// The core holds all state (engine/scene.h) and answers every query; a backend only presents that state and
// feeds device events back in. The headless backend (engine/headless/) is installed by default.
#pragma once

#include <memory>

namespace engine {

// What an input query answers from, so a backend can tell which keys and buttons the game has read.
struct InputRead {
  enum class Device { kMotion, kButtons, kKeys };
  static constexpr int kEvery = -1;  // index of a query that answers from every key or every button

  Device device;
  int index;  // scan code or button bit (0 left, 1 right, 2 middle, 3 fourth) looked at; kEvery also for motion
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Opens the display at the size asked for; false when that is impossible (no display, no GL).
  virtual bool OpenDisplay(int width, int height, int depth) = 0;
  virtual void PlaceWindow(int /*x*/, int /*y*/) {}
  virtual void HideCursor() {}
  virtual void PlacePointer(int /*x*/, int /*y*/) {}

  // Draws and presents one frame from the core's state (scene.h).
  virtual void Present() = 0;
  // Feeds pending window and input events into the core (the input functions below); called at every frame.
  virtual void PumpEvents() = 0;
  // Called at every input query, before it answers, so input can change between two queries with no frame
  // between them; read says what the query answers from.
  virtual void PollInput(InputRead /*read*/) { PumpEvents(); }
  // The engine clock in milliseconds; only differences matter.
  virtual int NowMs() = 0;
  // Waits about this long (frame-rate limit, WaitMilliseconds); a test backend may simply move its clock.
  virtual void Delay(int /*ms*/) {}

  // The core has already updated its state when these are called; a real backend mirrors it.
  virtual void SoundStarted(int /*sound*/) {}  // from the start, once
  virtual void SoundDeleted(int /*sound*/) {}  // also stops it
  virtual void MusicStarted(int /*music*/) {}  // Music(n)->looped and positionMs say how
  virtual void MusicStopped(int /*music*/) {}
  virtual void MusicDeleted(int /*music*/) {}
  virtual void ImageCreated(int /*image*/) {}  // new or replaced pixels: upload the texture
  virtual void ImageDeleted(int /*image*/) {}  // free the texture
};

// Replaces the backend; nullptr installs a fresh headless one. The core keeps all resources.
void InstallBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();

// ---- Input and window events, called by a backend -------------------------------------------------------
void InputSetKey(int scanCode, bool down);  // scan codes as the game numbers keys (Escape 1, Return 28, ...)
void InputAddMouseMove(int dx, int dy);     // pixels, y down the screen
void InputSetMouseButtons(int bits);        // 1 left, 2 right, 4 middle, 8 fourth
void InputReleaseAll();
void InputRequestClose();  // WindowStillOpen answers 0 from now on

// Destroys every resource, input, error and display state; the installed backend stays.
void ResetCore();

}  // namespace engine
