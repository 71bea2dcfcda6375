// scenes.h -- scene builders shared by the renderer's pixel tests and its benchmark
#pragma once

#include "engine/scene.h"

#include <cstdint>
#include <vector>

namespace sdltest {

struct Pixel {
  int x = 0;
  int y = 0;
};

// Camera 0 at `from`, looking at `at`.
void PlaceCamera(engine::Vec3 from, engine::Vec3 at);
// The window pixel a world point lands on, through camera 0 and the projection, for a width x height frame.
Pixel Project(engine::Vec3 world, int width, int height);
// An image built through a memory block from 0xAARRGGBB pixels, rows top to bottom.
void MakeImage(int image, int width, int height, const std::vector<std::uint32_t>& argb);

// The play field at full tilt, as the game shows it: 90 balls in the glass, the frame, the glass window,
// the tube, both text boards, the backdrop and a burst of effects (smoke, shrinking balls, debris). Uses the
// game's models from mediaDir when they are there, stand-ins of similar size otherwise.
void BuildFullFieldScene(const char* mediaDir);

}  // namespace sdltest
