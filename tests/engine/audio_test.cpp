// audio_test.cpp -- sounds and music keep their playing state on the engine clock
#include "engine_fixture.h"

namespace {

// Checks when loaded sounds and music count as playing while the engine's test clock is moved by
// hand. SetUp writes a 200 ms sound and a 261 ms piece of music into the test's scratch folder,
// then keeps frames from moving the clock. The tests load these files into numbered slots, start
// them, advance the clock and ask for their state.
class AudioTest : public EngineFileTest {
 protected:
  void SetUp() override {
    EngineFileTest::SetUp();
    // 16-bit mono PCM at 8000 Hz, 200 ms.
    std::vector<std::uint8_t> wav;
    // Lowest byte first, as RIFF needs: put(8000, 4) appends 40 1F 00 00.
    auto put = [&wav](std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&wav](const char* t) {
      for (int i = 0; i < 4; ++i) wav.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes + 3200 data bytes - 8 =
    // 3236.
    put(36 + 3200, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(3200, 4);
    wav.resize(wav.size() + 3200, 0);
    WriteBytes("sounds/HIT2.wav", wav);
    // 10 MPEG-1 layer III frames at 44.1 kHz: 261 ms.
    std::vector<std::uint8_t> mp3(4170, 0);
    for (std::size_t f = 0; f < 10; ++f) {
      mp3[f * 417] = 0xFF;
      mp3[f * 417 + 1] = 0xFB;
      mp3[f * 417 + 2] = 0x90;
    }
    WriteBytes("sounds/MUSIC1.mp3", mp3);
    headless::SetClockStep(0);
  }
};

TEST_F(AudioTest, SoundPlaysForItsLengthAndRestartsFromTheStart) {
  LoadSoundFile("sounds\\HIT2.wav", 2);
  ASSERT_EQ(SoundExists(2), 1);
  EXPECT_EQ(SoundIsPlaying(2), 0);
  PlaySoundFromStart(2);
  EXPECT_EQ(headless::PlayingSounds(), std::vector<int>{2});
  headless::AdvanceClock(150);
  PlaySoundFromStart(2);  // restarts: another full 200 ms
  headless::AdvanceClock(150);
  EXPECT_EQ(SoundIsPlaying(2), 1);
  // The restart at 150 ms moved the end to 350 ms, so the sound still plays at 300 and is over
  // exactly at 350.
  headless::AdvanceClock(50);
  EXPECT_EQ(SoundIsPlaying(2), 0);
  EXPECT_EQ(headless::SoundStartCount(2), 2);
  DeleteSound(2);
  EXPECT_EQ(SoundExists(2), 0);
  EXPECT_EQ(SoundIsPlaying(2), 0);
}

TEST_F(AudioTest, MusicLoopsUntilStoppedOrPlaysOnceToItsEnd) {
  LoadMusicFile("sounds\\MUSIC1.mp3", 1);
  ASSERT_EQ(MusicExists(1), 1);
  PlayMusicLooped(1);
  headless::AdvanceClock(100000);
  EXPECT_EQ(MusicIsPlaying(1), 1);
  EXPECT_EQ(headless::PlayingMusic(), std::vector<int>{1});
  StopMusic(1);
  EXPECT_EQ(MusicIsPlaying(1), 0);
  PlayMusic(1);
  headless::AdvanceClock(260);
  EXPECT_EQ(MusicIsPlaying(1), 1);
  headless::AdvanceClock(1);
  EXPECT_EQ(MusicIsPlaying(1), 0);
  EXPECT_EQ(headless::PlayingMusic(), std::vector<int>{});
  // A loop counts as one start however often it wraps: one looped start plus one single play.
  EXPECT_EQ(headless::MusicStartCount(1), 2);
}

TEST_F(AudioTest, OperationsOnMissingNumbersDoNothing) {
  PlaySoundFromStart(3);
  EXPECT_EQ(EngineLastError(), engine::kErrorNotFound);
  PlayMusicLooped(0);
  EXPECT_EQ(EngineLastError(), engine::kErrorNumberOutOfRange);
  EXPECT_EQ(MusicIsPlaying(4), 0);
  LoadSoundFile("sounds\\HIT2.wav", 1);
  LoadSoundFile("sounds\\HIT2.wav", 1);
  EXPECT_EQ(EngineLastError(), engine::kErrorAlreadyExists);
  EXPECT_TRUE(headless::PlayingSounds().empty());
}

}  // namespace
