// audio_library_test.cpp -- keyed sounds and music, read back through the engine's sound state.
#include "screens/audio_library.h"

#include "media_fixtures.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"

namespace screens_test {
namespace {

using AudioLibraryTest = ScreensTest;

// Drives an AudioLibrary by string key and checks the outcome in the engine's own state: numbered
// sounds and tracks, start counts and lists of what is playing. The fixture resets the headless
// engine before each test, so the first sound and the first track loaded are both number 1 and the
// literal numbers below hold. Sounds and music are numbered apart and keyed apart. A typical test
// loads a freshly written file under a key, plays or deletes by that key, then compares the
// returned pointer with the engine state.
TEST_F(AudioLibraryTest, LoadedSoundPlaysAndRestartsFromTheStart) {
  AudioLibrary library;
  Sound* shoot = library.LoadSound("shoot", media.Wav("shoot.wav", 500));
  ASSERT_NE(shoot, nullptr);
  EXPECT_EQ(library.GetSound("shoot"), shoot);
  EXPECT_EQ(SoundExists(1), 1);
  EXPECT_FALSE(shoot->IsPlaying());

  library.PlaySound("shoot");
  EXPECT_TRUE(shoot->IsPlaying());
  headless::AdvanceClock(300);
  library.PlaySound("shoot");  // restarted, not a second voice
  EXPECT_EQ(headless::SoundStartCount(1), 2);
  EXPECT_EQ(headless::PlayingSounds(), std::vector<int>{1});
  // Without the restart the 500 ms sound would have ended 100 ms ago, so the next check tells a
  // restart from an ignored call.
  headless::AdvanceClock(300);  // 600 ms after the first start, 300 after the restart
  EXPECT_TRUE(shoot->IsPlaying());
  // Now 600 ms after the restart, past the 500 ms length, so the sound has run out by itself.
  headless::AdvanceClock(300);
  EXPECT_FALSE(shoot->IsPlaying());
}

TEST_F(AudioLibraryTest, TakenSoundKeyRefusesTheLoadAndKeepsTheFirstFile) {
  AudioLibrary library;
  const std::string first = media.Wav("hit.wav", 100);
  Sound* hit = library.LoadSound("hit", first);
  EXPECT_EQ(library.LoadSound("hit", media.Wav("other.wav", 100)), nullptr);
  EXPECT_EQ(library.GetSound("hit"), hit);
  // A refused load must leave no engine sound behind; it would have taken 2, the next free number.
  EXPECT_EQ(SoundExists(2), 0);
  ASSERT_NE(engine::Sound(1), nullptr);
  EXPECT_EQ(engine::Sound(1)->path, first);
}

TEST_F(AudioLibraryTest, TakenMusicKeyKeepsTheTrackPlayingUntilItIsDeleted) {
  AudioLibrary library;
  const std::string menuTrack = media.Mp3("menu.mp3", 40);
  const std::string gameTrack = media.Mp3("game.mp3", 40);
  ASSERT_NE(library.LoadMusic("music", menuTrack), nullptr);
  EXPECT_FALSE(library.GetMusic("music")->IsPlaying());
  library.LoopMusic("music");
  // The track is already looping here, so the refused load must neither stop it nor swap its file.
  EXPECT_EQ(library.LoadMusic("music", gameTrack), nullptr);
  EXPECT_EQ(headless::PlayingMusic(), std::vector<int>{1});
  EXPECT_EQ(engine::Music(1)->path, menuTrack);

  library.DeleteMusic("music");
  EXPECT_EQ(library.GetMusic("music"), nullptr);
  EXPECT_EQ(MusicExists(1), 0);
  EXPECT_TRUE(headless::PlayingMusic().empty());
  // The delete freed both the key and engine number 1, so the second track can take over both.
  Music* game = library.LoadMusic("music", gameTrack);
  ASSERT_NE(game, nullptr);
  library.LoopMusic("music");
  EXPECT_EQ(engine::Music(1)->path, gameTrack);
  EXPECT_TRUE(engine::Music(1)->looped);
  EXPECT_TRUE(game->IsPlaying());
  game->Stop();
  EXPECT_FALSE(game->IsPlaying());
  // A plain play after a loop has to clear the looped flag, or the track would go on repeating.
  library.PlayMusic("music");
  EXPECT_TRUE(game->IsPlaying());
  EXPECT_FALSE(engine::Music(1)->looped);
}

TEST_F(AudioLibraryTest, MissingKeyDoesNothing) {
  AudioLibrary library;
  library.LoadSound("clear", media.Wav("clear.wav", 100));
  library.LoadMusic("music", media.Mp3("m.mp3", 10));
  // Keys must match whole and by letter case, and a key of the other kind does not count: the
  // plays below miss by a capital, by kind and by a lost last letter.
  library.PlaySound("Clear");
  library.PlaySound("music");
  library.LoopMusic("clear");
  library.PlayMusic("musi");
  library.DeleteSound("clea");
  library.DeleteMusic("");
  EXPECT_EQ(library.GetSound("bomb"), nullptr);
  EXPECT_EQ(library.GetMusic("clear"), nullptr);
  EXPECT_TRUE(headless::PlayingSounds().empty());
  EXPECT_TRUE(headless::PlayingMusic().empty());
  // Each call answers 1 for a number in use, so 2 means that both entries survived the near-miss
  // deletes.
  EXPECT_EQ(SoundExists(1) + MusicExists(1), 2);
}

TEST_F(AudioLibraryTest, SoundAndMusicUnderOneKeyAreIndependent) {
  AudioLibrary library;
  Sound* sound = library.LoadSound("wild", media.Wav("wild.wav", 100));
  Music* music = library.LoadMusic("wild", media.Mp3("wild.mp3", 10));
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(music, nullptr);
  library.PlaySound("wild");
  EXPECT_TRUE(headless::PlayingMusic().empty());
  library.DeleteSound("wild");
  // Deleting the sound must leave the track's object and engine number alone, although the key is
  // the same.
  EXPECT_EQ(library.GetMusic("wild"), music);
  EXPECT_EQ(MusicExists(1), 1);
  EXPECT_EQ(SoundExists(1), 0);
}

TEST_F(AudioLibraryTest, FailedLoadGivesASilentEntryWhoseNumberIsTakenAgain) {
  AudioLibrary library;
  Sound* broken = library.LoadSound("bomb", media.Missing("bomb.wav"));
  // A file that fails to load still yields an entry, whereas a taken key yields null.
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(SoundExists(1), 0);
  library.PlaySound("bomb");
  EXPECT_FALSE(broken->IsPlaying());

  Sound* good = library.LoadSound("clear", media.Wav("clear.wav", 100));
  EXPECT_EQ(SoundExists(1), 1);  // the same engine number, now loaded
  library.PlaySound("bomb");     // both entries name sound 1
  EXPECT_TRUE(good->IsPlaying());
  // This removes sound 1, which the good entry also names, so the good entry is silent from here
  // on.
  library.DeleteSound("bomb");
  EXPECT_EQ(SoundExists(1), 0);
  library.PlaySound("clear");
  EXPECT_FALSE(good->IsPlaying());

  EXPECT_NE(library.LoadMusic("music", media.Missing("m.mp3")), nullptr);
  library.LoopMusic("music");
  EXPECT_TRUE(headless::PlayingMusic().empty());
}

TEST_F(AudioLibraryTest, DestructionReleasesEveryEngineNumber) {
  {
    // The inner scope destroys the library before the checks, while the engine state can still be
    // read.
    AudioLibrary library;
    // Sorted, these keys would put bomb first and wild last, so sound 1 is the number that tells
    // load order from key order.
    for (const char* key : {"shoot", "hit", "clear", "bomb", "wild"}) {
      library.LoadSound(key, media.Wav(std::string(key) + ".wav", 100));
    }
    library.LoadMusic("music", media.Mp3("menu.mp3", 10));
    // A looping track and a playing sound are left running, so destruction has to silence them as
    // well as free their numbers.
    library.LoopMusic("music");
    library.PlaySound("hit");
    // Numbers follow the load order, not the key order.
    EXPECT_EQ(engine::Sound(1)->path.substr(engine::Sound(1)->path.size() - 9), "shoot.wav");
    EXPECT_EQ(engine::Sound(5)->path.substr(engine::Sound(5)->path.size() - 8), "wild.wav");
  }
  for (int number = 1; number <= 5; ++number) EXPECT_EQ(SoundExists(number), 0) << number;
  EXPECT_EQ(MusicExists(1), 0);
  EXPECT_TRUE(headless::PlayingSounds().empty());
  EXPECT_TRUE(headless::PlayingMusic().empty());
}

TEST_F(AudioLibraryTest, GetAudioLibraryAnswersOneObject) { EXPECT_EQ(&GetAudioLibrary(), &GetAudioLibrary()); }

}  // namespace
}  // namespace screens_test
