// writers_test.cpp -- the generator's own parts: PNG pixels exact through the engine's decoder and PNG bytes
// fixed by the pixels alone, WAV sample values clamped, and the machine-independent maths
#include "tests/media/media_test_support.h"

#include "tools/mediagen/audio.h"
#include "tools/mediagen/det_math.h"
#include "tools/mediagen/png_writer.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace mediagen;

// Rows of every kind the encoder meets: noise (no match to find), noise of two values (matches of every
// length, the longer the further the search looks), smooth ramps, short repeats and flat runs.
std::vector<std::uint8_t> MixedPixels(int width, int height, int channels) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * channels));
  // The seed is fixed, so the same size and channel count give the same pixels on each call and
  // each run.
  std::uint32_t noise = 12345u;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        // Channels are interleaved, so with width 64 and 3 channels, channel 1 of pixel (2, 1)
        // lands at (64 + 2) * 3 + 1 = 199.
        const std::size_t i = (static_cast<std::size_t>(y * width + x)) * static_cast<std::size_t>(channels) +
                              static_cast<std::size_t>(c);
        // The generator steps for each byte, also in rows that ignore it; unsigned overflow simply
        // wraps.
        noise = noise * 1664525u + 1013904223u;
        // Bands are ten rows high and repeat every fifty: y = 37 gives 3, the two-valued noise,
        // and y = 50 starts again at 0. A picture needs more than 40 rows to contain all five
        // kinds.
        switch (y / 10 % 5) {
          case 0:
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            pixels[i] = static_cast<std::uint8_t>(noise >> 24);
            break;
          case 1:
            // The ramp passes 255 and wraps in the cast: x = 199, y = 19, c = 3 gives 812, stored
            // as 44.
            pixels[i] = static_cast<std::uint8_t>(x * 3 + y * 5 + c * 40);
            break;
          case 2:
            pixels[i] = static_cast<std::uint8_t>((x % 7) * 30 + c);
            break;
          case 3:
            pixels[i] = (noise >> 31) != 0 ? 255 : 0;
            break;
          default:
            pixels[i] = static_cast<std::uint8_t>(200 - c);
            break;
        }
      }
  return pixels;
}

TEST(MediaWriters, PngPixelsComeBackExactlyInEveryColourLayout) {
  headless::Reset();
  constexpr int kW = 200, kH = 120;
  // The process id keeps test programs running at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("mediagen_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  int number = 1;
  for (PngColour colour : {PngColour::Grey, PngColour::Rgb, PngColour::Rgba}) {
    const int ch = PngChannels(colour);
    const std::vector<std::uint8_t> pixels = MixedPixels(kW, kH, ch);
    const std::vector<std::uint8_t> png = EncodePng(kW, kH, colour, pixels);
    // Compressed: smaller than the bare pixels, which stored blocks could never be.
    EXPECT_LT(png.size(), pixels.size()) << "colour type " << static_cast<int>(colour);
    const std::string path = (dir / ("p" + std::to_string(number) + ".png")).string();
    ASSERT_TRUE(WriteFileBytes(path, png));
    // Each layout loads under its own number, so a picture left from an earlier round cannot stand
    // in for this one.
    LoadImageFile(path, number);
    const engine::ImageState* image = engine::Image(number);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, kW);
    ASSERT_EQ(image->height, kH);
    int mismatches = 0;
    for (int p = 0; p < kW * kH; ++p) {
      const auto* src = &pixels[static_cast<std::size_t>(p * ch)];
      // The loaded image has four bytes per pixel whatever the file's layout, hence the stride of
      // 4 here and ch above.
      const auto* got = &image->rgba[static_cast<std::size_t>(p * 4)];
      // Grey is expected in all three colour channels and a missing alpha as opaque: a grey 80
      // becomes 80, 80, 80, 255.
      const std::uint8_t expect[4] = {src[0], ch >= 3 ? src[1] : src[0], ch >= 3 ? src[2] : src[0],
                                      ch == 4 ? src[3] : std::uint8_t{255}};
      // Differences are counted so that a broken encoder gives one failure per layout and not up
      // to 96000.
      for (int k = 0; k < 4; ++k) mismatches += got[k] != expect[k];
    }
    EXPECT_EQ(mismatches, 0) << "colour type " << static_cast<int>(colour);
    ++number;
  }
  std::filesystem::remove_all(dir);
}

TEST(MediaWriters, PngBytesDoNotDependOnTheEncodersPreviousSettings) {
  // stb keeps its writer settings in process-wide variables; whatever they were left at, the encoder sets
  // its own.
  const std::vector<std::uint8_t> pixels = MixedPixels(64, 48, 3);
  const std::vector<std::uint8_t> first = EncodePng(64, 48, PngColour::Rgb, pixels);
  // Two refused encodings would both be empty and compare equal, so the first must hold data.
  ASSERT_FALSE(first.empty());
  stbi_write_png_compression_level = 5;
  stbi_write_force_png_filter = 4;
  stbi_flip_vertically_on_write(1);
  const std::vector<std::uint8_t> again = EncodePng(64, 48, PngColour::Rgb, pixels);
  // The flip flag outlives this test, so it is cleared before other code in the process writes an
  // image.
  stbi_flip_vertically_on_write(0);
  EXPECT_TRUE(first == again);
}

TEST(MediaWriters, PngRefusesPixelsThatDoNotFillThePicture) {
  // 47 bytes are given where 4 * 4 * 3 = 48 are needed; a refusal is an empty result.
  EXPECT_TRUE(EncodePng(4, 4, PngColour::Rgb, std::vector<std::uint8_t>(4 * 4 * 3 - 1)).empty());
  // No pixels is the right amount for a width of 0, so here the size itself has to be refused.
  EXPECT_TRUE(EncodePng(0, 4, PngColour::Grey, {}).empty());
}

TEST(MediaWriters, WavSamplesAreRoundedAndClamped) {
  const std::vector<std::uint8_t> wav = EncodeWav({1.5f, -1.5f, 0.0f, 0.5f}, 22050);
  ASSERT_EQ(wav.size(), 44u + 8u);
  const auto sample = [&](int i) {
    // Samples are little-endian, and the cast restores the sign: bytes 01 80 form 0x8001, which
    // reads as -32767.
    return static_cast<std::int16_t>(wav[44 + 2 * static_cast<std::size_t>(i)] |
                                     wav[45 + 2 * static_cast<std::size_t>(i)] << 8);
  };
  EXPECT_EQ(sample(0), 32767);
  EXPECT_EQ(sample(1), -32767);
  EXPECT_EQ(sample(2), 0);
  // 0.5 * 32767 is 16383.5, so truncating instead of rounding would give 16383.
  EXPECT_EQ(sample(3), 16384);
  EXPECT_EQ(wav[24] | wav[25] << 8 | wav[26] << 16, 22050);
}

}  // namespace

namespace {

TEST(MediaMaths, ElementaryFunctionsAgreeWithTheLibraryInEveryQuadrant) {
  // The range spans more than six turns either side of zero, so argument reduction is tested as
  // well as the basic interval.
  for (double x = -40.0; x <= 40.0; x += 0.173) {
    EXPECT_NEAR(mediagen::Sin(x), std::sin(x), 1e-12) << x;
    EXPECT_NEAR(mediagen::Cos(x), std::cos(x), 1e-12) << x;
    // TableSin takes its angle in turns, so 1.0 is a full circle.
    EXPECT_NEAR(mediagen::TableSin(x / (2.0 * mediagen::kPi)), std::sin(x), 2e-6) << x;
    // The ratio tests relative error: near e^10 neighbouring doubles are already further apart
    // than 1e-12.
    EXPECT_NEAR(mediagen::Exp(x / 4.0) / std::exp(x / 4.0), 1.0, 1e-12) << x;
    EXPECT_NEAR(mediagen::Tanh(x / 8.0), std::tanh(x / 8.0), 1e-12) << x;
    if (x >= 0.0) {
      EXPECT_NEAR(mediagen::TableExpNeg(x) - std::exp(-x), 0.0, 1e-5) << x;
    }
    if (x > 0.0) {
      EXPECT_NEAR(mediagen::Log(x), std::log(x), 1e-12) << x;
    }
    for (double y : {-3.0, -0.5, 0.0, 0.25, 7.0})
      EXPECT_NEAR(mediagen::Atan2(y, x), std::atan2(y, x), 1e-12) << y << "," << x;
  }
  // The loop steps over zero, from about -0.037 to 0.136, so x = 0 needs its own checks.
  EXPECT_NEAR(mediagen::Atan2(2.0, 0.0), mediagen::kPi / 2.0, 1e-15);
  EXPECT_NEAR(mediagen::Atan2(-2.0, 0.0), -mediagen::kPi / 2.0, 1e-15);
}

TEST(MediaMaths, PeriodicNoiseRepeatsAfterItsPeriod) {
  for (double x = 0.0; x < 4.0; x += 0.37)
    for (double y = 0.0; y < 4.0; y += 0.41) {
      const double n = mediagen::PeriodicFbm(x, y, 4, 4, 9u);
      EXPECT_GE(n, 0.0);
      EXPECT_LE(n, 1.0);
      // The tolerance covers the low bits lost when 4.0 is added to x.
      EXPECT_NEAR(n, mediagen::PeriodicFbm(x + 4.0, y, 4, 4, 9u), 1e-9);
      // Subtracting the period makes y negative, so lattice cells below zero must wrap too.
      EXPECT_NEAR(n, mediagen::PeriodicFbm(x, y - 4.0, 4, 4, 9u), 1e-9);
    }
}

}  // namespace
