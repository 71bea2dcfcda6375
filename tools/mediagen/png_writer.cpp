// png_writer.cpp -- PNG files through stb's image writer, with its settings pinned so the bytes never change
#include "tools/mediagen/png_writer.h"

#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>

namespace mediagen {

namespace {

// stb's writer keeps its settings in process-wide variables with library defaults. Every call sets them, so
// the bytes depend on nothing but the pixels: the compression level (how many earlier places of each 3-byte
// hash the match search keeps, trading encoding time for size), the row filter and top-row-first order.
// Every row is filtered "up" (each byte minus the one above it): on our pictures that gave a media folder
// no larger than stb's per-row choice among all five filters, and pictures that decode faster at start-up.
constexpr int kCompressionLevel = 8;
constexpr int kRowFilterUp = 2;

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

int PngChannels(PngColour colour) {
  switch (colour) {
    case PngColour::Grey:
      return 1;
    case PngColour::Rgb:
      return 3;
    case PngColour::Rgba:
      return 4;
  }
  return 4;
}

std::vector<std::uint8_t> EncodePng(int width, int height, PngColour colour, const std::vector<std::uint8_t>& pixels) {
  const int channels = PngChannels(colour);
  if (width <= 0 || height <= 0 ||
      pixels.size() !=
          static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels))
    return {};
  stbi_write_png_compression_level = kCompressionLevel;
  stbi_write_force_png_filter = kRowFilterUp;
  stbi_flip_vertically_on_write(0);
  std::vector<std::uint8_t> png;
  if (stbi_write_png_to_func(AppendBytes, &png, width, height, channels, pixels.data(), width * channels) == 0)
    return {};
  return png;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  const std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace mediagen
