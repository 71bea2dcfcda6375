// audio.h -- plays the core's sounds and music through SDL2_mixer (internal to engine/sdl/)
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine_sdl {

class Audio {
 public:
  // Opens the sound device; without one, SDL's silent dummy device, so loads and plays still work.
  void Open();
  void Close();
  bool Silent() const { return silent_; }

  void SoundStarted(int sound);  // plays it from the start, stopping it first when it plays
  void SoundDeleted(int sound);
  void MusicStarted(int music);  // looped or once, from the core's position
  void MusicStopped(int music);
  void MusicDeleted(int music);

  int PlayingMusic() const;  // 0 when none
  bool SoundPlaying(int sound) const;

 private:
  struct Chunk {
    Mix_Chunk* chunk = nullptr;
    const std::uint8_t* source = nullptr;  // the core's bytes it was decoded from
    std::size_t size = 0;
    int channel = -1;
  };
  struct Track {
    Mix_Music* music = nullptr;
    std::vector<std::uint8_t> bytes;  // our own copy: SDL_mixer streams from it while it plays
  };

  Chunk* ChunkFor(int sound);
  Track* TrackFor(int music);
  void FreeTrack(int music);

  bool open_ = false;
  bool silent_ = false;
  std::vector<Chunk> chunks_;  // by sound number
  std::vector<Track> tracks_;  // by music number
  int currentMusic_ = 0;
};

}  // namespace engine_sdl
