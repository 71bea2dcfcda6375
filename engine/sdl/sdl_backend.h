// sdl_backend.h -- the real presentation: one SDL2 window with an OpenGL 3.3 renderer, SDL2_mixer sound and
// music, SDL mouse and keyboard, installed behind the engine core
#pragma once

#include "engine/backend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine_sdl {

// Tunes glibc's allocator for the software rasteriser (large mappings kept, no trimming); call it before
// anything creates the GL context, or llvmpipe's frame time swings with every frame's allocations.
void TuneAllocatorForSoftwareGl();

// Opens the window (1024 x 768, titled "Tollivane", hidden until the game sets its display mode and draws
// a frame), its OpenGL 3.3 context and the audio device (a silent one when there is no sound device). Answers nullptr
// and a one-line reason in *error when there is no display or no OpenGL 3.3. SDL's offscreen video driver counts as no
// display unless SDL_VIDEODRIVER asks for it by name (pixel tests render that way).
std::unique_ptr<engine::Backend> CreateSdlBackend(std::string* error);

// ---- Read-back for tests, screenshots and benchmarks (act on the installed SDL backend) ----------------
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, R G B A per pixel
};

// Draws the core's scene as RefreshScreen would and reads it back before it is presented. False when the
// SDL backend is not the installed one.
bool CaptureFrame(Frame* frame);
// Writes a frame as a PNG file; false on failure.
bool SaveFramePng(const Frame& frame, const std::string& fileName);
// Called after each frame is drawn and before it is presented (nullptr removes it).
void SetPresentHook(std::function<void()> hook);
// Presenting waits for the display (vertical sync, or pacing to its refresh where the swaps do not wait) until
// this turns it off; the renderer benchmark turns it off to measure how fast frames can be drawn.
void SetPresentWaitsForDisplay(bool wait);
// Draws only a cleared frame and presents it: the baseline of the renderer benchmark.
void PresentEmptyFrame();
// The name of the GL renderer in use ("llvmpipe ..."), "" before the window exists.
std::string RendererName();
// True when the audio device is SDL's silent dummy one.
bool AudioIsSilent();
// The music SDL_mixer is playing right now, 0 when none; sounds playing on mixer channels.
int MixerMusic();
bool MixerSoundPlaying(int sound);

}  // namespace engine_sdl
