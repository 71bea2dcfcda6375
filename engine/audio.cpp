// audio.cpp -- sounds and music: loaded, playing and looping state kept on the engine clock
#include "engine/core.h"
#include "engine/engine.h"

using engine::core::Exists;
using engine::core::Find;
using engine::core::FreeFor;
using engine::core::SetError;
using engine::core::State;

namespace engine::core {

// No timer ends a sound; the flag is brought up to date when someone asks. A 500 ms sound started
// at 1000 still plays at 1499 and has ended at 1500.
void UpdateSound(SoundState& sound, int nowMs) {
  if (sound.playing && nowMs - sound.startedAtMs >= sound.lengthMs) sound.playing = false;
}

// positionMs is the offset at the moment startedAtMs was taken, so the current place is their sum
// with the time since. Looped music has no end and keeps its flag until it is stopped.
void UpdateMusic(MusicState& music, int nowMs) {
  if (!music.playing || music.looped) return;
  if (music.positionMs + (nowMs - music.startedAtMs) >= music.lengthMs) {
    music.playing = false;
    music.positionMs = 0;  // played to its end: the next PlayMusic starts it again
  }
}

}  // namespace engine::core

namespace engine {

const SoundState* Sound(int sound) {
  SoundState* s = core::State().sounds.Get(sound);
  if (s) core::UpdateSound(*s, core::Now());
  return s;
}

const MusicState* Music(int music) {
  MusicState* m = core::State().music.Get(music);
  if (m) core::UpdateMusic(*m, core::Now());
  return m;
}

}  // namespace engine

namespace {

// Settles the playing flag and position first, so callers below never act on music that has
// already run out.
engine::MusicState* FindMusic(int music) {
  engine::MusicState* m = Find(State().music, music);
  if (m) engine::core::UpdateMusic(*m, engine::core::Now());
  return m;
}

}  // namespace

// ---- Sounds --------------------------------------------------------------------------------------------

void LoadSoundFile(const std::string& fileName, int sound) {
  if (!FreeFor(State().sounds, sound)) return;
  auto s = std::make_unique<engine::SoundState>();
  s->path = engine::core::ResolvePath(fileName);
  std::string why;
  // On failure the half-filled state is dropped with its pointer and the number stays free.
  if (!engine::core::ReadWholeFile(s->path, s->data, why) ||
      !engine::core::DecodeWavLength(s->data, s->lengthMs, why)) {
    engine::core::LoadFailed(s->path, why);
    return;
  }
  State().sounds.Put(sound, std::move(s));
}

void PlaySoundFromStart(int sound) {
  engine::SoundState* s = Find(State().sounds, sound);
  if (!s) return;
  s->startedAtMs = engine::core::Now();
  // A sound of zero length never counts as playing, yet its start is still counted and passed on.
  s->playing = s->lengthMs > 0;
  ++s->startCount;
  State().backend->SoundStarted(sound);
}

int SoundIsPlaying(int sound) {
  engine::SoundState* s = Find(State().sounds, sound);
  if (!s) return 0;
  engine::core::UpdateSound(*s, engine::core::Now());
  return s->playing ? 1 : 0;
}

void DeleteSound(int sound) {
  if (!Find(State().sounds, sound)) return;
  // The state goes first, since the backend expects the core to be up to date when it is called.
  State().sounds.Erase(sound);
  State().backend->SoundDeleted(sound);
}

int SoundExists(int sound) { return Exists(State().sounds, sound); }

// ---- Music ---------------------------------------------------------------------------------------------

void LoadMusicFile(const std::string& fileName, int music) {
  if (!FreeFor(State().music, music)) return;
  auto m = std::make_unique<engine::MusicState>();
  m->path = engine::core::ResolvePath(fileName);
  std::string why;
  if (!engine::core::ReadWholeFile(m->path, m->data, why) ||
      !engine::core::DecodeMp3Length(m->data, m->lengthMs, why)) {
    engine::core::LoadFailed(m->path, why);
    return;
  }
  State().music.Put(music, std::move(m));
}

void PlayMusic(int music) {
  engine::MusicState* m = FindMusic(music);
  if (!m) return;
  int now = engine::core::Now();
  // Music already playing carries on from where it is. Looped with length 3000, started at 1000
  // and now 8000, it gives 7000 % 3000 = 1000. The max avoids dividing by zero.
  if (m->playing)
    m->positionMs =
        m->looped ? (now - m->startedAtMs) % std::max(1, m->lengthMs) : m->positionMs + (now - m->startedAtMs);
  // Must follow the position sum, which needs the old start time.
  m->startedAtMs = now;
  m->looped = false;
  m->playing = m->positionMs < m->lengthMs;
  ++m->startCount;
  State().backend->MusicStarted(music);
}

void PlayMusicLooped(int music) {
  engine::MusicState* m = FindMusic(music);
  if (!m) return;
  // Looped music counts from zero, because PlayMusic works out its place from startedAtMs alone.
  m->positionMs = 0;
  m->startedAtMs = engine::core::Now();
  m->looped = true;
  m->playing = true;
  ++m->startCount;
  State().backend->MusicStarted(music);
}

int MusicIsPlaying(int music) {
  engine::MusicState* m = FindMusic(music);
  return m && m->playing ? 1 : 0;
}

void StopMusic(int music) {
  engine::MusicState* m = FindMusic(music);
  if (!m) return;
  m->playing = false;
  // Rewinds, so a later PlayMusic starts at the beginning instead of resuming.
  m->positionMs = 0;
  State().backend->MusicStopped(music);
}

void DeleteMusic(int music) {
  if (!Find(State().music, music)) return;
  State().music.Erase(music);
  State().backend->MusicDeleted(music);
}

int MusicExists(int music) { return Exists(State().music, music); }
