// audio_test.cpp -- the sounds and music decode, have their intended lengths, and the loops join up
#include "tests/media/media_test_support.h"

#include "tools/mediagen/media_catalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mpg123.h>
#include <vector>

namespace {

using namespace mediagen;

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le(const std::vector<std::uint8_t>& d, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[at + static_cast<std::size_t>(i)];
  return v;
}

// Samples of a 16-bit mono PCM WAV as written by the generator (fmt chunk, then data).
std::vector<int> WavSamples(const std::vector<std::uint8_t>& d) {
  std::vector<int> out;
  if (d.size() < 44 || std::string(d.begin(), d.begin() + 4) != "RIFF" ||
      std::string(d.begin() + 8, d.begin() + 12) != "WAVE")
    return out;
  EXPECT_EQ(Le(d, 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(d, 22, 2), 1u);  // mono
  EXPECT_EQ(Le(d, 24, 4), static_cast<std::uint32_t>(kSampleRate));
  EXPECT_EQ(Le(d, 34, 2), 16u);
  const std::uint32_t bytes = Le(d, 40, 4);
  EXPECT_EQ(bytes + 44, d.size());
  for (std::size_t i = 44; i + 1 < d.size(); i += 2) out.push_back(static_cast<std::int16_t>(Le(d, i, 2)));
  return out;
}

struct Decoded {
  long rate = 0;
  int channels = 0;
  std::vector<short> interleaved;
};

// Decodes an MP3 with gapless playback on, as SDL_mixer's mpg123 path plays it.
Decoded DecodeMp3(const std::string& path) {
  Decoded d;
  mpg123_init();
  int err = 0;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return d;
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  mpg123_format_none(h);
  mpg123_format(h, kSampleRate, MPG123_STEREO | MPG123_MONO, MPG123_ENC_SIGNED_16);
  if (mpg123_open(h, path.c_str()) == MPG123_OK) {
    int enc = 0;
    mpg123_getformat(h, &d.rate, &d.channels, &enc);
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
      size_t got = 0;
      const int r = mpg123_read(h, buf.data(), buf.size(), &got);
      const auto* s = reinterpret_cast<const short*>(buf.data());
      d.interleaved.insert(d.interleaved.end(), s, s + got / 2);
      if (r == MPG123_NEW_FORMAT)
        mpg123_getformat(h, &d.rate, &d.channels, &enc);
      else if (r != MPG123_OK)
        break;
    }
    mpg123_close(h);
  }
  mpg123_delete(h);
  return d;
}

class Audio : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

TEST_F(Audio, EffectsDecodeWithTheirLengthsAndStartAndEndInSilence) {
  int number = 1;
  int hitPeak = 0, quietestOtherPeak = 1 << 20;
  for (const AudioFile& sound : kSounds) {
    LoadSoundFile(media_test::MediaPath(sound.path), number);
    ASSERT_EQ(SoundExists(number), 1) << sound.path;
    EXPECT_NEAR(engine::Sound(number)->lengthMs, sound.seconds * 1000.0, 1.0) << sound.path;
    const std::vector<int> samples = WavSamples(ReadAll(media_test::MediaPath(sound.path)));
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(SoundSamples(sound.seconds))) << sound.path;
    EXPECT_LE(std::abs(samples.front()), 64) << sound.path << " starts with a click";
    EXPECT_LE(std::abs(samples.back()), 64) << sound.path << " ends with a click";
    int peak = 0;
    for (int s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 3000) << sound.path << " is too quiet to hear";
    if (sound.path == "sounds/HIT2.wav")
      hitPeak = peak;
    else
      quietestOtherPeak = std::min(quietestOtherPeak, peak);
    ++number;
  }
  // The contact sound plays all the time: it is the shortest and the softest.
  EXPECT_LT(hitPeak, quietestOtherPeak);
  for (const AudioFile& sound : kSounds) EXPECT_GE(sound.seconds, kSounds[1].seconds);
}

// Rhythmic drive: how much the loudness rises from one 10 ms window to the next, relative to the mean
// loudness. Beats and short notes raise it; held chords and slow notes keep it low.
double Drive(const Decoded& d) {
  constexpr std::size_t kWindow = kSampleRate / 100;
  const std::size_t frames = d.interleaved.size() / 2;
  std::vector<double> rms;
  for (std::size_t w = 0; w + kWindow <= frames; w += kWindow) {
    double sum = 0;
    for (std::size_t i = w; i < w + kWindow; ++i)
      sum += static_cast<double>(d.interleaved[2 * i]) * d.interleaved[2 * i];
    rms.push_back(std::sqrt(sum / kWindow));
  }
  double rise = 0, mean = 0;
  for (std::size_t i = 0; i < rms.size(); ++i) {
    mean += rms[i];
    if (i > 0) rise += std::max(0.0, rms[i] - rms[i - 1]);
  }
  return rise / mean;
}

TEST_F(Audio, MusicLoopsDecodeToTheirLengthAndJoinWithoutASeam) {
  double drive[2] = {0, 0};
  int number = 1;
  for (const AudioFile& music : {kMenuMusic, kGameMusic}) {
    LoadMusicFile(media_test::MediaPath(music.path), number);
    ASSERT_EQ(MusicExists(number), 1) << music.path;
    EXPECT_GE(music.seconds, 20.0);
    EXPECT_LE(music.seconds, 60.0);
    const Decoded d = DecodeMp3(media_test::MediaPath(music.path));
    ASSERT_EQ(d.rate, kSampleRate);
    ASSERT_EQ(d.channels, 2);
    const std::size_t frames = d.interleaved.size() / 2;
    // The header frame lets a gapless player drop the encoder's delay and padding: exactly the loop is left.
    EXPECT_EQ(frames, static_cast<std::size_t>(std::floor(music.seconds * kSampleRate + 0.5))) << music.path;
    // The step from the last sample back to the first is no bigger than the steps within the music.
    std::vector<int> steps;
    for (std::size_t i = 1; i < frames; ++i) steps.push_back(std::abs(d.interleaved[2 * i] - d.interleaved[2 * i - 2]));
    std::sort(steps.begin(), steps.end());
    const int typicalLarge = steps[steps.size() * 999 / 1000];
    for (int ch = 0; ch < 2; ++ch)
      EXPECT_LE(std::abs(d.interleaved[static_cast<std::size_t>(ch)] -
                         d.interleaved[2 * (frames - 1) + static_cast<std::size_t>(ch)]),
                typicalLarge)
          << music.path;
    drive[number - 1] = Drive(d);
    ++number;
  }
  EXPECT_LT(drive[0] * 1.5, drive[1]) << "the menu music should be calmer than the game's: " << drive[0] << " vs "
                                      << drive[1];
}

}  // namespace
