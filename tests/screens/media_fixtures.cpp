// media_fixtures.cpp -- writers for the tests' tiny media files.
#include "media_fixtures.h"

#include "engine/headless/headless.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace screens_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds small picture, model, sound and music files in code, so the tests need no stored media.
// The free functions append to a growing byte vector: for a picture the rows go into a stored zlib
// stream, and each chunk is then framed with its length and checksum. MediaFolder writes the
// result into its own temporary folder and returns the full path, ready to hand to a loader.
// ScreensTest resets the engine on both sides of a test.
void PutBigEndian32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Appends the low bytes of the value, lowest first: 8000 in 4 bytes becomes 40 1F 00 00 in hex.
// Higher bytes are dropped, and the count must not exceed 4, the width of the value.
void PutLittleEndian(Bytes& out, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// Bitwise CRC-32 as PNG defines it, from the given index to the end: the register starts as all
// ones and is inverted at the end.
std::uint32_t Crc32(const Bytes& data, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t k = from; k < data.size(); ++k) {
    crc ^= data[k];
    // 0u - (crc & 1u) is all ones for a set low bit and zero otherwise, so the polynomial is mixed
    // in for set bits alone, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The length counts the payload alone, but the checksum covers type and payload, so typeAt is
// noted after the length has gone out. The type must have four characters.
void PutPngChunk(Bytes& out, const char* type, const Bytes& payload) {
  PutBigEndian32(out, static_cast<std::uint32_t>(payload.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), payload.begin(), payload.end());
  PutBigEndian32(out, Crc32(out, typeAt));
}

// zlib stream of stored (uncompressed) deflate blocks.
Bytes ZlibStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  std::size_t at = 0;
  // A stored block has a 16-bit length, so longer data is split: a 1024 x 768 picture is 768 *
  // 4097 = 3146496 bytes, 48 full blocks and one of 816. Testing at the end gives empty input its
  // one final block.
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);
    PutLittleEndian(out, static_cast<std::uint32_t>(length), 2);
    // Deflate wants the length repeated with its bits inverted.
    PutLittleEndian(out, static_cast<std::uint32_t>(~length & 0xFFFFu), 2);
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32 over the uncompressed bytes closes the stream, high byte first, unlike the block
  // lengths.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  PutBigEndian32(out, (b << 16) | a);
  return out;
}

void WriteFile(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

}  // namespace

MediaFolder::MediaFolder() {
  // The process id keeps test programs running side by side apart, and the counter separates
  // folders within one process.
  static std::atomic<int> counter{0};
  root = std::filesystem::temp_directory_path() /
         ("screens_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(root);
}

MediaFolder::~MediaFolder() {
  // With an error_code remove_all reports a filesystem error instead of throwing it, which in a
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

std::string MediaFolder::Png(const std::string& name, int width, int height) {
  Bytes header;
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  Bytes raw;
  for (int row = 0; row < height; ++row) {
    raw.push_back(0);  // filter: none
    for (int column = 0; column < width; ++column) raw.insert(raw.end(), {200, 100, 50, 255});
  }
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutPngChunk(png, "IHDR", header);
  PutPngChunk(png, "IDAT", ZlibStored(raw));
  PutPngChunk(png, "IEND", {});
  WriteFile(root / name, png);
  return (root / name).string();
}

std::string MediaFolder::Model(const std::string& name) {
  std::ofstream file(root / name);
  file << "xof 0303txt 0032\n"
          "Mesh triangle {\n"
          " 3;\n"
          " 0.0;0.0;0.0;,\n"
          " 1.0;0.0;0.0;,\n"
          " 0.0;1.0;0.0;;\n"
          " 1;\n"
          " 3;0,1,2;;\n"
          "}\n";
  return (root / name).string();
}

std::string MediaFolder::Wav(const std::string& name, int milliseconds) {
  constexpr std::uint32_t kRate = 8000;
  // One sample is one byte, so 500 ms gives 4000 samples and 4000 bytes of data.
  const auto samples = static_cast<std::uint32_t>(kRate * static_cast<std::uint32_t>(milliseconds) / 1000u);
  Bytes wav = {'R', 'I', 'F', 'F'};
  // The size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
  // data chunk's header, then the samples.
  PutLittleEndian(wav, 36 + samples, 4);
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLittleEndian(wav, 16, 4);
  PutLittleEndian(wav, 1, 2);      // PCM
  PutLittleEndian(wav, 1, 2);      // mono
  PutLittleEndian(wav, kRate, 4);  // samples per second
  PutLittleEndian(wav, kRate, 4);  // bytes per second
  PutLittleEndian(wav, 1, 2);      // block align
  PutLittleEndian(wav, 8, 2);      // bits per sample
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  PutLittleEndian(wav, samples, 4);
  // Unsigned 8-bit samples rest at 128, so this is silence; zeros would be the lowest level.
  wav.insert(wav.end(), samples, 128);
  WriteFile(root / name, wav);
  return (root / name).string();
}

std::string MediaFolder::Mp3(const std::string& name, int frames) {
  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, mono, no CRC: 417 bytes a frame, zero side info = silence.
  constexpr std::array<std::uint8_t, 4> kHeader = {0xFF, 0xFB, 0x90, 0xC0};
  // 144 * 128000 / 44100 is 417.96, cut to 417 without a padding byte. A frame holds 1152 samples,
  // so 40 frames last about 1.04 s.
  constexpr std::size_t kFrameBytes = 417;
  Bytes mp3;
  for (int k = 0; k < frames; ++k) {
    mp3.insert(mp3.end(), kHeader.begin(), kHeader.end());
    mp3.insert(mp3.end(), kFrameBytes - kHeader.size(), 0);
  }
  WriteFile(root / name, mp3);
  return (root / name).string();
}

// The methods here never create the absent subfolder, so the path leads to no file even if the
// same name was written to the folder itself.
std::string MediaFolder::Missing(const std::string& name) const { return (root / "absent" / name).string(); }

void ScreensTest::SetUp() { headless::Reset(); }

// Runs before the media member is destroyed, so the engine is reset while the files still exist.
void ScreensTest::TearDown() { headless::Reset(); }

}  // namespace screens_test
