// core.h -- the engine core's internal state: one flat table per resource kind (local to engine/)
#pragma once

#include "engine/backend.h"
#include "engine/scene.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine::core {

// A flat table of resources indexed by number 1..limit, with a dense list of the live numbers so that
// walking the existing resources costs their count, not the table's size. Slot 0 is never valid.
template <typename T>
class Table {
 public:
  explicit Table(int limit) : slots_(static_cast<std::size_t>(limit) + 1), livePos_(slots_.size(), -1) {}

  int Limit() const { return static_cast<int>(slots_.size()) - 1; }
  bool InRange(int n) const { return n >= 1 && n <= Limit(); }
  T* Get(int n) const { return InRange(n) ? slots_[static_cast<std::size_t>(n)].get() : nullptr; }

  // Stores a new resource under n, replacing any old one.
  T& Put(int n, std::unique_ptr<T> value) {
    auto i = static_cast<std::size_t>(n);
    if (!slots_[i]) {
      livePos_[i] = static_cast<int>(live_.size());
      live_.push_back(n);
    }
    slots_[i] = std::move(value);
    return *slots_[i];
  }

  void Erase(int n) {
    if (Get(n) == nullptr) return;
    auto i = static_cast<std::size_t>(n);
    slots_[i].reset();
    // Swap-remove from the live list.
    int pos = livePos_[i];
    int last = live_.back();
    live_[static_cast<std::size_t>(pos)] = last;
    livePos_[static_cast<std::size_t>(last)] = pos;
    live_.pop_back();
    livePos_[i] = -1;
  }

  void Clear() {
    for (int n : live_) {
      slots_[static_cast<std::size_t>(n)].reset();
      livePos_[static_cast<std::size_t>(n)] = -1;
    }
    live_.clear();
  }

  const std::vector<int>& Live() const { return live_; }  // unordered
  std::vector<int> Ascending() const;

 private:
  std::vector<std::unique_ptr<T>> slots_;
  std::vector<int> livePos_;
  std::vector<int> live_;
};

struct FileSlot {
  std::FILE* file = nullptr;
  bool writing = false;
};

struct InputState {
  std::array<bool, 256> keys{};
  int mouseDx = 0;
  int mouseDy = 0;
  int buttons = 0;
};

struct Core {
  Table<ObjectState> objects{kMaxObjects};
  Table<Mesh> meshes{kMaxMeshes};
  Table<std::vector<std::uint8_t>> blocks{kMaxMemoryBlocks};
  Table<ImageState> images{kMaxImages};
  Table<SpriteState> sprites{kMaxSprites};
  Table<SoundState> sounds{kMaxSounds};
  Table<MusicState> music{kMaxMusic};
  std::array<std::unique_ptr<LightState>, kMaxLights + 1> lights;  // 0 is the default light
  std::array<FileSlot, kMaxFileSlots + 1> files;                   // slot 0 unused
  CameraState camera;
  DisplayState display;
  InputState input;
  int ambientPercent = 25;
  int lastError = kErrorNone;
  std::uint64_t nextSpriteOrder = 1;
  std::uint64_t nextVersion = 1;
  std::uint64_t rngState = 0;
  std::set<std::string> namedLoadFailures;  // files and folders already named on standard error
  // Flushes an open file or folder to the disk, answering 0 when done (fsync's contract); null means fsync.
  // Tests put their own here to watch the flushes or to make one fail.
  int (*flushToDisk)(int fd) = nullptr;
  std::unique_ptr<Backend> backend;
};

Core& State();            // the one core; created on first use with the headless backend
void SetError(int code);  // records code as the last error
std::unique_ptr<Backend> MakeHeadlessBackend();

// The resource under n, or null with the error recorded (out of range, or nothing there).
template <typename T>
T* Find(Table<T>& table, int n) {
  if (!table.InRange(n)) {
    SetError(kErrorNumberOutOfRange);
    return nullptr;
  }
  T* item = table.Get(n);
  if (!item) SetError(kErrorNotFound);
  return item;
}

// True when a new resource may be made under n: in range and free; otherwise the error is recorded.
template <typename T>
bool FreeFor(Table<T>& table, int n) {
  if (!table.InRange(n)) {
    SetError(kErrorNumberOutOfRange);
    return false;
  }
  if (table.Get(n)) {
    SetError(kErrorAlreadyExists);
    return false;
  }
  return true;
}

// An existence test: 1 or 0, and the error recorded for a number out of range.
template <typename T>
int Exists(const Table<T>& table, int n) {
  if (!table.InRange(n)) {
    SetError(kErrorNumberOutOfRange);
    return 0;
  }
  return table.Get(n) ? 1 : 0;
}
void ResetState(Core& core);                           // everything back to a fresh engine, backend kept
std::string ResolvePath(const std::string& fileName);  // '\' becomes '/'
// The whole file; false, with why ("missing", "empty", ...), when it cannot be read or holds nothing.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& why);
// A load of path failed for the reason why: records the error and names the file on standard error, one line
// ("<program>: cannot load <full path>: <why>") the first time it fails. A file whose folder is missing
// names the highest missing folder instead, once for everything in it.
void LoadFailed(const std::string& path, const std::string& why);
void UpdateSound(SoundState& sound, int nowMs);
void UpdateMusic(MusicState& music, int nowMs);
int Now();  // the backend's clock

Matrix4 RotationX(float degrees);
Matrix4 RotationY(float degrees);
Matrix4 RotationZ(float degrees);
Matrix4 EulerRotation(const Vec3& degrees);  // about x, then y, then z
Vec3 EulerAngles(const Matrix4& rotation);   // the inverse of EulerRotation

// Model, picture and sound decoders; each answers false for anything it cannot read, with why in a few
// words ("not a PNG", "truncated", "damaged (...)").
bool DecodeModelX(const std::vector<std::uint8_t>& data, Mesh& out, std::string& why);
bool DecodePng(const std::vector<std::uint8_t>& data, ImageState& out, std::string& why);
bool DecodeWavLength(const std::vector<std::uint8_t>& data, int& lengthMs, std::string& why);
bool DecodeMp3Length(const std::vector<std::uint8_t>& data, int& lengthMs, std::string& why);

template <typename T>
std::vector<int> Table<T>::Ascending() const {
  std::vector<int> out = live_;
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace engine::core
