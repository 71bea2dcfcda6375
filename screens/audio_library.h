// audio_library.h -- the game's sound effects and music, loaded and played by string key.
#pragma once

#include <map>
#include <string>

// One sound effect; owns one engine sound number.
class Sound {
 public:
  explicit Sound(const std::string& fileName);  // takes a free sound number, then loads the WAVE file
  ~Sound();                                     // deletes the engine sound
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  void Play();             // restarts the sound from the beginning, once
  bool IsPlaying() const;  // true while the engine sound plays

 private:
  int number;
};

// One music track; owns one engine music number.
class Music {
 public:
  explicit Music(const std::string& fileName);  // takes a free music number, then loads the file
  ~Music();                                     // ends playback and deletes the engine music
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  void Play();             // once, from the current position
  void Loop();             // plays, starting again from the beginning at each end
  bool IsPlaying() const;  // true while the music plays
  void Stop();             // stops and rewinds

 private:
  int number;
};

// Sounds and music under string keys (byte-wise ordered, case-sensitive). The library owns every entry.
// A missing key makes every operation do nothing; a taken key refuses a load.
class AudioLibrary {
 public:
  AudioLibrary();
  ~AudioLibrary();  // deletes every sound, then every music, each in ascending key order
  AudioLibrary(const AudioLibrary&) = delete;
  AudioLibrary& operator=(const AudioLibrary&) = delete;

  Sound* LoadSound(const std::string& key, const std::string& fileName);  // null when the key is taken
  Sound* GetSound(const std::string& key);                                // null for a missing key
  void PlaySound(const std::string& key);                                 // restarts the key's sound
  void DeleteSound(const std::string& key);

  Music* LoadMusic(const std::string& key, const std::string& fileName);  // null when the key is taken
  Music* GetMusic(const std::string& key);                                // null for a missing key
  void PlayMusic(const std::string& key);                                 // once, from the current position
  void LoopMusic(const std::string& key);                                 // loops from the start
  void DeleteMusic(const std::string& key);

 private:
  std::map<std::string, Sound*> sounds;  // owned
  std::map<std::string, Music*> musics;  // owned
};

// The one library of the game, built on the first call and destroyed at process exit.
AudioLibrary& GetAudioLibrary();
