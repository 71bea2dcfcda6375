// audio_library.cpp -- keyed sound effects and music over the engine's numbered sounds.
#include "screens/audio_library.h"

#include "engine/engine.h"
#include "physics/free_numbers.h"

// ---- Sound and Music -----------------------------------------------------------------------------------

Sound::Sound(const std::string& fileName) : number(FreeSoundNumber()) { LoadSoundFile(fileName, number); }

Sound::~Sound() { DeleteSound(number); }

void Sound::Play() { PlaySoundFromStart(number); }

// The engine answers with an int; just the value 1 counts as playing.
bool Sound::IsPlaying() const { return SoundIsPlaying(number) == 1; }

Music::Music(const std::string& fileName) : number(FreeMusicNumber()) { LoadMusicFile(fileName, number); }

Music::~Music() { DeleteMusic(number); }

void Music::Play() { PlayMusic(number); }

void Music::Loop() { PlayMusicLooped(number); }

bool Music::IsPlaying() const { return MusicIsPlaying(number) == 1; }

void Music::Stop() { StopMusic(number); }

// ---- AudioLibrary --------------------------------------------------------------------------------------

namespace {

// Deletes every entry in ascending key order, then empties the map.
template <typename Entry>
void DeleteAll(std::map<std::string, Entry*>& entries) {
  // Binding by reference lets the loop null the pointer held in the map, so no entry points at a
  // deleted object while the rest are being deleted.
  for (auto& [key, entry] : entries) {
    delete entry;
    entry = nullptr;
  }
  // Clearing frees the keys and raw pointers but not what they point to, which is why the loop
  // deletes first.
  entries.clear();
}

// Creates an entry from the file unless the key is taken; a taken key keeps its first entry.
template <typename Entry>
Entry* LoadEntry(std::map<std::string, Entry*>& entries, const std::string& key, const std::string& fileName) {
  // Tested before anything is built, so a refused load takes no engine number and reads no file.
  if (entries.find(key) != entries.end()) {
    // Null here means the key was taken, not that loading failed; the existing entry is reached
    // through the Get functions.
    return nullptr;
  }
  Entry* entry = new Entry(fileName);
  entries.emplace(key, entry);
  return entry;
}

// Uses find rather than the map's operator[], which would insert a null entry for each unknown key
// and so make a later load of that key be refused.
template <typename Entry>
Entry* FindEntry(std::map<std::string, Entry*>& entries, const std::string& key) {
  auto found = entries.find(key);
  return found == entries.end() ? nullptr : found->second;
}

// The object goes first (releasing its engine number), then the key.
template <typename Entry>
void DeleteEntry(std::map<std::string, Entry*>& entries, const std::string& key) {
  auto found = entries.find(key);
  if (found == entries.end()) {
    return;
  }
  // The pointer is read through the iterator, so the delete must come before the erase that
  // invalidates it. Pointers handed out earlier for this key dangle from here on.
  delete found->second;
  entries.erase(found);
}

}  // namespace

AudioLibrary::AudioLibrary() = default;

AudioLibrary::~AudioLibrary() {
  // The maps hold raw pointers, so their own destructors would leave the entries and their engine
  // numbers behind.
  DeleteAll(sounds);
  DeleteAll(musics);
}

Sound* AudioLibrary::LoadSound(const std::string& key, const std::string& fileName) {
  return LoadEntry(sounds, key, fileName);
}

Sound* AudioLibrary::GetSound(const std::string& key) { return FindEntry(sounds, key); }

void AudioLibrary::PlaySound(const std::string& key) {
  if (Sound* sound = FindEntry(sounds, key)) {
    sound->Play();
  }
}

// Inside this class the name means this member; the engine's function of the same name is reached
// through the Sound destructor.
void AudioLibrary::DeleteSound(const std::string& key) { DeleteEntry(sounds, key); }

Music* AudioLibrary::LoadMusic(const std::string& key, const std::string& fileName) {
  return LoadEntry(musics, key, fileName);
}

Music* AudioLibrary::GetMusic(const std::string& key) { return FindEntry(musics, key); }

void AudioLibrary::PlayMusic(const std::string& key) {
  if (Music* music = FindEntry(musics, key)) {
    music->Play();
  }
}

void AudioLibrary::LoopMusic(const std::string& key) {
  if (Music* music = FindEntry(musics, key)) {
    music->Loop();
  }
}

void AudioLibrary::DeleteMusic(const std::string& key) { DeleteEntry(musics, key); }

AudioLibrary& GetAudioLibrary() {
  // Entries still loaded at process exit are deleted then, engine calls included.
  static AudioLibrary library;
  return library;
}
