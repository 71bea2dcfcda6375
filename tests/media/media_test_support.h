// media_test_support.h -- where the generated media lie, and loading them through the engine
#pragma once

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"

#include <string>
#include <string_view>

namespace media_test {

inline std::string MediaPath(std::string_view relative) {
  return std::string(TOLLIVANE_TEST_MEDIA_DIR) + "/" + std::string(relative);
}

/// Loads a picture under `number`, replacing what was there, and answers its state (nullptr when it did not load).
inline const engine::ImageState* LoadPicture(std::string_view relative, int number = 1) {
  if (ImageExists(number)) DeleteImage(number);
  LoadImageFile(MediaPath(relative), number);
  return engine::Image(number);
}

/// Loads a model under `number`, replacing what was there, and answers its state (nullptr when it did not load).
inline const engine::ObjectState* LoadModel(std::string_view relative, int number = 1) {
  if (ObjectExists(number)) Delete3DObject(number);
  LoadObjectFile(MediaPath(relative), number);
  return engine::Object(number);
}

/// Alpha (or red, for a grey picture) of pixel (x, y): 0..255.
inline int Channel(const engine::ImageState& image, int x, int y, int channel) {
  return image
      .rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4 +
            static_cast<std::size_t>(channel)];
}

}  // namespace media_test
