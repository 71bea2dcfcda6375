// png_writer.h -- writes 8-bit PNG files (grey, RGB or RGBA) compressed by stb's image writer
//
// The bytes depend only on the pixels and on the stb the build compiles in (libstb-dev): the encoder's
// settings are fixed here, but its deflate search and filter code are stb's own, so another stb release may
// write other bytes for the same pixels. One build, and every machine with the same libstb-dev, writes the
// same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

/// PNG colour types this writer supports, by their PNG code.
enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2, Rgba = 6 };

/// Bytes per pixel of a colour type: 1, 3 or 4.
int PngChannels(PngColour colour);

/// Encodes width x height pixels (rows top first, `PngChannels` bytes a pixel) as a complete PNG file; empty
/// when the encoder fails. Sets stb's writer settings itself on every call, so it is not thread-safe.
std::vector<std::uint8_t> EncodePng(int width, int height, PngColour colour, const std::vector<std::uint8_t>& pixels);

/// Writes bytes to a file, creating missing parent folders; answers false when the file cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace mediagen
