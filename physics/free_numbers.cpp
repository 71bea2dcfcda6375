// free_numbers.cpp -- linear searches for free engine numbers through the engine's existence tests
#include "physics/free_numbers.h"

#include "engine/engine.h"

namespace {

// Exclusive limits of the searches.
constexpr int kResourceLimit = 30000;
constexpr int kSmallResourceLimit = 512;
constexpr int kSpriteLimit = 10000;

int FirstFree(int (*exists)(int), int limit) {
  for (int n = 1; n < limit; ++n)
    if (exists(n) == 0) return n;
  return -1;
}

}  // namespace

int FreeObjectNumber() { return FirstFree(ObjectExists, kResourceLimit); }
int FreeImageNumber() { return FirstFree(ImageExists, kResourceLimit); }
int FreeSoundNumber() { return FirstFree(SoundExists, kResourceLimit); }
int FreeMusicNumber() { return FirstFree(MusicExists, kResourceLimit); }
int FreeMemoryBlockNumber() { return FirstFree(MemoryBlockExists, kSmallResourceLimit); }
int FreeMeshNumber() { return FirstFree(MeshExists, kSmallResourceLimit); }
int FreeSpriteNumber() { return FirstFree(SpriteExists, kSpriteLimit); }
