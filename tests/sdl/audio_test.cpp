// audio_test.cpp -- sounds and music reach SDL_mixer as the core plays them, on the silent device
#include "sdl_fixture.h"

#include "engine/sdl/quiet_mp3_decoder.h"

#include <SDL_mixer.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace sdltest {
namespace {

bool PollUntil(const std::function<bool()>& condition, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// MPEG-1 layer III frames at 128 kbit/s and 44.1 kHz (417 bytes each) whose headers follow one another as
// they should but whose contents are noise: a file that loads, and that the decoder finds damaged throughout.
std::string WriteDamagedMp3(const char* name, int frames) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t seed = 7;
  for (int f = 0; f < frames; ++f) {
    for (std::uint8_t b : {0xFF, 0xFB, 0x90, 0x00}) bytes.push_back(b);
    for (int i = 0; i < 413; ++i) {
      seed = seed * 1664525u + 1013904223u;
      bytes.push_back(static_cast<std::uint8_t>(seed >> 24));
    }
  }
  std::string path = ::testing::TempDir() + name;
  WriteFile(path, bytes);
  return path;
}

// A mono 16-bit WAVE file of a quiet tone, lengthMs long.
std::string WriteTone(const char* name, int lengthMs) {
  constexpr int kRate = 22050;
  int samples = kRate * lengthMs / 1000;
  std::vector<std::uint8_t> bytes;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  put32(static_cast<std::uint32_t>(36 + samples * 2));
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(1);
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(static_cast<std::uint32_t>(samples * 2));
  for (int i = 0; i < samples; ++i) put16(static_cast<std::uint16_t>((i / 25) % 2 == 0 ? 800 : -800));
  std::string path = ::testing::TempDir() + name;
  WriteFile(path, bytes);
  return path;
}

using SdlAudio = SdlTest;

TEST_F(SdlAudio, SoundPlaysFromTheStartRestartsInPlaceAndStopsWithTheCore) {
  EXPECT_TRUE(engine_sdl::AudioIsSilent());  // tests run on SDL's dummy device
  LoadSoundFile(WriteTone("tone_a.wav", 300), 1);
  LoadSoundFile(WriteTone("tone_b.wav", 300), 2);
  ASSERT_EQ(SoundExists(1), 1);

  PlaySoundFromStart(1);
  EXPECT_EQ(SoundIsPlaying(1), 1);
  EXPECT_TRUE(engine_sdl::MixerSoundPlaying(1));
  EXPECT_FALSE(engine_sdl::MixerSoundPlaying(2));
  PlaySoundFromStart(1);  // restart: still one voice
  PlaySoundFromStart(2);
  EXPECT_EQ(Mix_Playing(-1), 2);

  // Once the core's clock says the sound has run out, the mixer has finished it too.
  EXPECT_TRUE(PollUntil([] { return SoundIsPlaying(1) == 0; }, 5));
  EXPECT_TRUE(PollUntil([] { return !engine_sdl::MixerSoundPlaying(1); }, 1));

  PlaySoundFromStart(2);
  DeleteSound(2);
  EXPECT_FALSE(engine_sdl::MixerSoundPlaying(2));
  EXPECT_EQ(Mix_Playing(-1), 0);
  PlaySoundFromStart(2);  // gone: nothing plays, nothing breaks
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudio, MusicLoopsPlaysOnceStopsAndIsReleased) {
  std::string file = std::string(TOLLIVANE_MEDIA_DIR) + "/sounds/MENU_LOOP.mp3";
  LoadMusicFile(file, 3);
  if (MusicExists(3) == 0) GTEST_SKIP() << "no generated music at " << file << " (build the media target)";

  PlayMusicLooped(3);
  EXPECT_EQ(MusicIsPlaying(3), 1);
  EXPECT_EQ(engine_sdl::MixerMusic(), 3);
  StopMusic(3);
  EXPECT_EQ(MusicIsPlaying(3), 0);
  EXPECT_EQ(engine_sdl::MixerMusic(), 0);
  PlayMusic(3);
  EXPECT_EQ(engine_sdl::MixerMusic(), 3);
  DeleteMusic(3);
  EXPECT_EQ(engine_sdl::MixerMusic(), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(SdlAudio, DamagedMusicPlaysWithoutTheDecodersMessages) {
  LoadMusicFile(WriteDamagedMp3("damaged_music.mp3", 400), 4);
  ASSERT_EQ(MusicExists(4), 1);
  testing::internal::CaptureStderr();
  PlayMusicLooped(4);
  EXPECT_EQ(engine_sdl::MixerMusic(), 4);
  // The silent device still decodes and mixes at the pace of real sound.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  StopMusic(4);
  DeleteMusic(4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(QuietMp3Decoder, DecodersAreQuietAndAMissingConstructorIsNamedOnce) {
  // SDL_mixer calls the program's own mpg123_new, which hands back the library's decoder made quiet.
  ASSERT_NE(engine_sdl::LibraryMp3DecoderConstructor(), nullptr);
  int error = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &error);
  ASSERT_NE(decoder, nullptr);
  long flags = 0;
  double unused = 0.0;
  ASSERT_EQ(mpg123_getparam(decoder, MPG123_FLAGS, &flags, &unused), MPG123_OK);
  EXPECT_NE(flags & MPG123_QUIET, 0);
  mpg123_delete(decoder);

  // Without the library's constructor no MP3 can play: each attempt fails, and the player is told once.
  testing::internal::CaptureStderr();
  for (int attempt = 0; attempt < 3; ++attempt) {
    error = MPG123_OK;
    EXPECT_EQ(engine_sdl::NewQuietMp3Decoder(nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, MPG123_ERR);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, std::string(program_invocation_short_name) +
                      ": MP3 music cannot play: libmpg123's mpg123_new was not found\n");
}

}  // namespace
}  // namespace sdltest
