// image_png.cpp -- PNG pictures decoded with stb_image into RGBA8
#include "engine/core.h"

#include <stb/stb_image.h>

#include <cstring>

namespace engine::core {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kLargestSide = 8192;  // pixels

}  // namespace

bool DecodePng(const std::vector<std::uint8_t>& data, ImageState& out) {
  // stb_image guesses among many formats; only PNG is asked for, and the signature keeps random bytes
  // from being read as one of stb's more forgiving formats.
  if (data.size() < sizeof kPngSignature || std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) != 0)
    return false;
  if (data.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  int len = static_cast<int>(data.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data.data(), len, &w, &h, &channels)) return false;
  if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide) return false;
  stbi_uc* pixels = stbi_load_from_memory(data.data(), len, &w, &h, &channels, 4);
  if (!pixels) return false;
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace engine::core
