// audio.cpp -- SDL2_mixer playback mirroring the core's sound and music state
#include "engine/sdl/audio.h"

#include "engine/scene.h"
#include "engine/sdl/quiet_mp3_decoder.h"

#include <SDL.h>

#include <algorithm>

namespace engine_sdl {

namespace {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;
// SDL_mixer counts this in sample frames, so 1024 is about 23 ms of sound at 44100 Hz.
constexpr int kMixChunkBytes = 1024;
constexpr int kVoices = 32;  // sounds that can play at once

bool OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(kMixRate, MIX_DEFAULT_FORMAT, kMixChannels, kMixChunkBytes) != 0) {
    // Undoes the subsystem start, so that a second attempt begins afresh and can pick another
    // driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

void Audio::Open() {
  // Found now, before SDL_mixer makes its first MP3 decoder; a missing one is named when music first loads.
  LibraryMp3DecoderConstructor();
  Mix_Init(MIX_INIT_MP3);
  if (!OpenDevice()) {
    // No sound card: SDL's dummy driver consumes the mix silently, so the game runs the same without sound.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // Overwrites a driver already named in the environment, which would otherwise take precedence
    // over the hint.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // open_ stays false, so ChunkFor and TrackFor answer nullptr and every start does nothing.
    if (!OpenDevice()) return;
  }
  // Asked of the driver actually in use, so a dummy or disk driver chosen from outside also counts
  // as silent.
  const char* driver = SDL_GetCurrentAudioDriver();
  silent_ = driver == nullptr || SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "disk") == 0;
  Mix_AllocateChannels(kVoices);
  open_ = true;
}

void Audio::Close() {
  if (!open_) return;
  // Playback stops before anything is freed, since the mixer reads chunks and tracks while they
  // play. Both must be freed before the device closes.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (Chunk& c : chunks_) {
    if (c.chunk != nullptr) Mix_FreeChunk(c.chunk);
  }
  chunks_.clear();
  for (std::size_t i = 0; i < tracks_.size(); ++i) FreeTrack(static_cast<int>(i));
  tracks_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

// Decodes a sound on first use and keeps the result until the core's data has another address or
// size. The pointer leads into chunks_, which a later call may move by growing it, so it is for
// immediate use.
Audio::Chunk* Audio::ChunkFor(int sound) {
  const engine::SoundState* state = engine::Sound(sound);
  if (!open_ || state == nullptr || state->data.empty()) return nullptr;
  auto n = static_cast<std::size_t>(sound);
  if (chunks_.size() <= n) chunks_.resize(n + 1);
  Chunk& c = chunks_[n];
  if (c.chunk != nullptr && c.source == state->data.data() && c.size == state->data.size()) return &c;
  if (c.chunk != nullptr) {
    // Voices are reused: the one this sound last had may now play another, which must not be cut
    // off.
    if (c.channel >= 0 && Mix_GetChunk(c.channel) == c.chunk) Mix_HaltChannel(c.channel);
    Mix_FreeChunk(c.chunk);
  }
  // Cleared before loading, so a failed decode leaves an empty slot rather than a pointer to the
  // freed chunk.
  c = Chunk{};
  SDL_RWops* rw = SDL_RWFromConstMem(state->data.data(), static_cast<int>(state->data.size()));
  if (rw == nullptr) return nullptr;
  c.chunk = Mix_LoadWAV_RW(rw, 1);  // decodes the whole file, keeps nothing of the source
  if (c.chunk == nullptr) return nullptr;
  c.source = state->data.data();
  c.size = state->data.size();
  return &c;
}

void Audio::SoundStarted(int sound) {
  Chunk* c = ChunkFor(sound);
  if (c == nullptr) return;
  // Restarting a sound that still plays takes its own voice back rather than layering a second copy.
  if (c->channel >= 0 && Mix_Playing(c->channel) != 0 && Mix_GetChunk(c->channel) == c->chunk) {
    Mix_HaltChannel(c->channel);
    c->channel = Mix_PlayChannel(c->channel, c->chunk, 0);
  } else {
    // Takes any free voice. When all are busy the answer is -1: the sound is not heard and
    // SoundPlaying says false.
    c->channel = Mix_PlayChannel(-1, c->chunk, 0);
  }
}

void Audio::SoundDeleted(int sound) {
  auto n = static_cast<std::size_t>(sound);
  if (sound <= 0 || n >= chunks_.size() || chunks_[n].chunk == nullptr) return;
  Chunk& c = chunks_[n];
  if (c.channel >= 0 && Mix_GetChunk(c.channel) == c.chunk) Mix_HaltChannel(c.channel);
  Mix_FreeChunk(c.chunk);
  c = Chunk{};
}

bool Audio::SoundPlaying(int sound) const {
  auto n = static_cast<std::size_t>(sound);
  if (sound <= 0 || n >= chunks_.size() || chunks_[n].chunk == nullptr) return false;
  const Chunk& c = chunks_[n];
  return c.channel >= 0 && Mix_Playing(c.channel) != 0 && Mix_GetChunk(c.channel) == c.chunk;
}

Audio::Track* Audio::TrackFor(int music) {
  const engine::MusicState* state = engine::Music(music);
  if (!open_ || state == nullptr || state->data.empty()) return nullptr;
  auto n = static_cast<std::size_t>(music);
  // Growing the vector moves the tracks, but each byte buffer keeps its address, so a piece being
  // streamed is not disturbed.
  if (tracks_.size() <= n) tracks_.resize(n + 1);
  Track& t = tracks_[n];
  if (t.music != nullptr && t.bytes == state->data) return &t;
  // The old music must go before its bytes are replaced, because it may still be streaming from
  // them.
  FreeTrack(music);
  t.bytes = state->data;
  SDL_RWops* rw = SDL_RWFromConstMem(t.bytes.data(), static_cast<int>(t.bytes.size()));
  if (rw == nullptr) return nullptr;
  t.music = Mix_LoadMUS_RW(rw, 1);
  if (t.music == nullptr) {
    t.bytes.clear();
    return nullptr;
  }
  return &t;
}

void Audio::FreeTrack(int music) {
  auto n = static_cast<std::size_t>(music);
  if (music <= 0 || n >= tracks_.size()) return;
  Track& t = tracks_[n];
  // Forgetting the number here keeps PlayingMusic from naming a freed track.
  if (currentMusic_ == music) {
    Mix_HaltMusic();
    currentMusic_ = 0;
  }
  if (t.music != nullptr) Mix_FreeMusic(t.music);
  // Releases the bytes, and so must follow Mix_FreeMusic.
  t = Track{};
}

void Audio::MusicStarted(int music) {
  Track* t = TrackFor(music);
  const engine::MusicState* state = engine::Music(music);
  if (t == nullptr || state == nullptr) return;
  // -1 repeats without end, 1 plays once.
  if (Mix_PlayMusic(t->music, state->looped ? -1 : 1) != 0) return;
  currentMusic_ = music;
  // Seeking acts on the music now playing, so it follows the start. A position of 2500 ms becomes
  // 2.5 seconds; looped music starts from the beginning.
  if (!state->looped && state->positionMs > 0) {
    Mix_SetMusicPosition(static_cast<double>(state->positionMs) / 1000.0);
  }
}

void Audio::MusicStopped(int music) {
  // A stop for a piece that another has since replaced leaves the new one playing.
  if (currentMusic_ != music) return;
  Mix_HaltMusic();
  currentMusic_ = 0;
}

void Audio::MusicDeleted(int music) { FreeTrack(music); }

// Both tests are needed: currentMusic_ keeps its number after a piece runs out by itself.
int Audio::PlayingMusic() const { return (currentMusic_ != 0 && Mix_PlayingMusic() != 0) ? currentMusic_ : 0; }

}  // namespace engine_sdl
