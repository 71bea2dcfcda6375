// png_writer.h -- writes 8-bit PNG files (grey, RGB or RGBA) with stored deflate blocks, byte-exact everywhere
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediagen {

/// PNG colour types this writer supports, by their PNG code.
enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2, Rgba = 6 };

/// Bytes per pixel of a colour type: 1, 3 or 4.
int PngChannels(PngColour colour);

/// Encodes width x height pixels (rows top first, `PngChannels` bytes a pixel) as a complete PNG file.
std::vector<std::uint8_t> EncodePng(int width, int height, PngColour colour, const std::vector<std::uint8_t>& pixels);

/// CRC-32 as PNG and zlib define it (polynomial 0xEDB88320).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

/// Adler-32 checksum of a zlib stream.
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);

/// Writes bytes to a file, creating missing parent folders; answers false when the file cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace mediagen
