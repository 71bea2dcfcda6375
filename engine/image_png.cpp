// image_png.cpp -- PNG pictures decoded with stb_image into RGBA8
#include "engine/core.h"

#include <stb/stb_image.h>

#include <cstring>

namespace engine::core {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkFrameBytes = 12;  // length, type and CRC around each chunk's data
constexpr int kLargestSide = 8192;            // pixels

std::uint32_t Be32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) << 24 | static_cast<std::uint32_t>(d[at + 1]) << 16 |
         static_cast<std::uint32_t>(d[at + 2]) << 8 | d[at + 3];
}

// True when the chunks run whole from the signature to an IEND chunk: a file cut short fails here.
bool ChunksRunToTheEnd(const std::vector<std::uint8_t>& d) {
  std::size_t at = sizeof kPngSignature;
  while (d.size() - at >= kChunkFrameBytes) {
    std::uint32_t length = Be32(d, at);
    if (length > d.size() - at - kChunkFrameBytes) return false;
    if (std::memcmp(d.data() + at + 4, "IEND", 4) == 0) return true;
    at += kChunkFrameBytes + length;
  }
  return false;
}

}  // namespace

bool DecodePng(const std::vector<std::uint8_t>& data, ImageState& out, std::string& why) {
  // stb_image guesses among many formats; only PNG is asked for, and the signature keeps random bytes
  // from being read as one of stb's more forgiving formats.
  if (data.size() < sizeof kPngSignature || std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) != 0) {
    why = "not a PNG";
    return false;
  }
  if (data.size() > static_cast<std::size_t>(INT32_MAX)) {
    why = "too large";
    return false;
  }
  if (!ChunksRunToTheEnd(data)) {
    why = "truncated";
    return false;
  }
  int len = static_cast<int>(data.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data.data(), len, &w, &h, &channels)) {
    why = std::string("damaged (") + stbi_failure_reason() + ")";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide) {
    why = "too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)";
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(data.data(), len, &w, &h, &channels, 4);
  if (!pixels) {
    why = std::string("damaged (") + stbi_failure_reason() + ")";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace engine::core
