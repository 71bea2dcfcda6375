// audio_formats.cpp -- length and validity of WAVE sounds and MP3 music, read from the file's own bytes
#include "engine/core.h"

namespace engine::core {

namespace {

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8 |
         static_cast<std::uint32_t>(d[at + 2]) << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

std::uint16_t Le16(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
}

bool Tag(const std::vector<std::uint8_t>& d, std::size_t at, const char* tag) {
  for (std::size_t i = 0; i < 4; ++i)
    if (d[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
  return true;
}

constexpr std::uint16_t kWavePcm = 1;
constexpr std::uint16_t kWaveFloat = 3;
constexpr std::uint16_t kWaveExtensible = 0xFFFE;

// One MPEG audio frame header: its length in bytes and its samples, or false when it is none.
struct Mp3Frame {
  std::size_t bytes = 0;
  int samples = 0;
  int sampleRate = 0;
};

bool ParseMp3Header(const std::vector<std::uint8_t>& d, std::size_t at, Mp3Frame& f) {
  if (at + 4 > d.size()) return false;
  std::uint32_t h = static_cast<std::uint32_t>(d[at]) << 24 | static_cast<std::uint32_t>(d[at + 1]) << 16 |
                    static_cast<std::uint32_t>(d[at + 2]) << 8 | d[at + 3];
  if ((h & 0xFFE00000u) != 0xFFE00000u) return false;
  unsigned version = (h >> 19) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
  unsigned layer = (h >> 17) & 3;    // 1: layer III, 2: layer II, 3: layer I
  unsigned bitrateIndex = (h >> 12) & 15;
  unsigned rateIndex = (h >> 10) & 3;
  unsigned padding = (h >> 9) & 1;
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
  static constexpr int kBitrates[2][3][15] = {// MPEG 1: layer I, II, III
                                              {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                               {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                               {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                              // MPEG 2 and 2.5: layer I, II, III
                                              {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                               {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                               {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static constexpr int kRates[3] = {44100, 48000, 32000};
  bool mpeg1 = version == 3;
  int layerNumber = 4 - static_cast<int>(layer);  // 1, 2 or 3
  int kbps = kBitrates[mpeg1 ? 0 : 1][layerNumber - 1][bitrateIndex];
  int rate = kRates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
  if (layerNumber == 1) {
    f.samples = 384;
    f.bytes = static_cast<std::size_t>((12 * kbps * 1000 / rate + static_cast<int>(padding)) * 4);
  } else {
    f.samples = (layerNumber == 3 && !mpeg1) ? 576 : 1152;
    f.bytes = static_cast<std::size_t>(f.samples / 8 * kbps * 1000 / rate + static_cast<int>(padding));
  }
  f.sampleRate = rate;
  return f.bytes >= 4;
}

}  // namespace

bool DecodeWavLength(const std::vector<std::uint8_t>& d, int& lengthMs, std::string& why) {
  if (d.size() < 12 || !Tag(d, 0, "RIFF") || !Tag(d, 8, "WAVE")) {
    why = "not a WAVE sound";
    return false;
  }
  std::uint32_t byteRate = 0;
  std::uint16_t blockAlign = 0;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= d.size()) {
    std::uint32_t size = Le32(d, at + 4);
    std::size_t body = at + 8;
    if (size > d.size() - body) {
      why = "truncated";  // a chunk runs past the end
      return false;
    }
    if (Tag(d, at, "fmt ")) {
      if (size < 16) {
        why = "damaged (format chunk too short)";
        return false;
      }
      std::uint16_t format = Le16(d, body), channels = Le16(d, body + 2);
      std::uint32_t rate = Le32(d, body + 4);
      byteRate = Le32(d, body + 8);
      blockAlign = Le16(d, body + 12);
      std::uint16_t bits = Le16(d, body + 14);
      if (format != kWavePcm && format != kWaveFloat && format != kWaveExtensible) {
        why = "an encoding that cannot be played (format " + std::to_string(format) + ")";
        return false;
      }
      if (channels == 0 || channels > 8 || rate == 0 || rate > 384000 ||
          (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        why = "a sample layout that cannot be played";
        return false;
      }
      if (blockAlign != channels * bits / 8 || byteRate != rate * blockAlign) {
        why = "damaged (format chunk disagrees with itself)";
        return false;
      }
      haveFormat = true;
    } else if (Tag(d, at, "data")) {
      if (!haveFormat || size % blockAlign != 0) {
        why = haveFormat ? "damaged (sound data cut inside a sample)" : "damaged (sound data before its format)";
        return false;
      }
      lengthMs = static_cast<int>(static_cast<std::uint64_t>(size) * 1000u / byteRate);
      return true;
    }
    at = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  // The RIFF header gives the size the whole file should have.
  why = Le32(d, 4) > d.size() - 8 ? "truncated" : "no sound data";
  return false;
}

bool DecodeMp3Length(const std::vector<std::uint8_t>& d, int& lengthMs, std::string& why) {
  std::size_t at = 0;
  // An ID3v2 tag in front: 10 header bytes and a size of four 7-bit bytes.
  if (d.size() >= 10 && d[0] == 'I' && d[1] == 'D' && d[2] == '3') {
    if ((d[6] | d[7] | d[8] | d[9]) & 0x80) {
      why = "damaged (ID3 tag)";
      return false;
    }
    std::size_t tagSize = static_cast<std::size_t>(d[6]) << 21 | static_cast<std::size_t>(d[7]) << 14 |
                          static_cast<std::size_t>(d[8]) << 7 | d[9];
    at = 10 + tagSize + ((d[5] & 0x10) ? 10 : 0);
  }
  std::size_t end = d.size();
  if (end >= 128 && end - 128 >= at && d[end - 128] == 'T' && d[end - 127] == 'A' && d[end - 126] == 'G')
    end -= 128;  // ID3v1 tag behind
  // The frames must follow one another without a gap from the first to the end of the file; a file cut
  // inside a frame or holding anything else is refused.
  std::uint64_t samples = 0;
  int rate = 0;
  int frames = 0;
  while (at < end) {
    Mp3Frame f;
    if (!ParseMp3Header(d, at, f)) {
      why = frames == 0 ? "not an MP3" : "damaged (no frame at byte " + std::to_string(at) + ")";
      return false;
    }
    if (f.bytes > end - at) {
      why = "truncated";
      return false;
    }
    if (rate != 0 && f.sampleRate != rate) {
      why = "damaged (the sample rate changes at byte " + std::to_string(at) + ")";
      return false;
    }
    rate = f.sampleRate;
    samples += static_cast<std::uint64_t>(f.samples);
    at += f.bytes;
    ++frames;
  }
  if (frames == 0 || rate == 0) {
    why = at > end ? "truncated" : "no sound frames";
    return false;
  }
  lengthMs = static_cast<int>(samples * 1000u / static_cast<std::uint64_t>(rate));
  return true;
}

}  // namespace engine::core
