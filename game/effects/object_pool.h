// object_pool.h -- named stacks of hidden engine objects made at start-up and lent to effects
#pragma once

#include <map>
#include <string>
#include <vector>

// What a borrower holds: the lending pool's name and the object number; "" and 0 when nothing was lent.
// Owns nothing: the object stays the pool's and goes back with ObjectPool::Release.
struct PooledObject {
  std::string name;
  int objectNumber = 0;

  void Assign(const PooledObject& other);  // copies both fields
};

class ObjectPool {
 public:
  ObjectPool() = default;
  ~ObjectPool() = default;  // frees the stacks; deletes no engine object
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // For a new name: hides the master and stacks it with count - 1 hidden copies above it (the master alone
  // for a count of 1 or less). A name already taken changes nothing.
  void Preload(const std::string& name, int master, int count);
  // Lends the top of the name's stack and shows it; {"", 0} when there is no such pool or it is empty.
  PooledObject Acquire(const std::string& name);
  // Pushes the number back on top of its pool's stack and hides it; an unknown or empty name does nothing.
  void Release(PooledObject pooled);

  std::map<std::string, std::vector<int>> pools;  // name -> stack of object numbers, top last
};

// The one object pool; built on the first call (PreloadEffectPools at start-up), destroyed at exit.
ObjectPool& GetObjectPool();

// Makes the three masters and preloads "simple_particle" (100 planes), "simple_ball" (150 ball models) and
// "debris_piece" (100 red triangles).
void PreloadEffectPools();

// From now on every pool keeps its stacks but shows and hides nothing. Used once at exit, when effects are
// deleted after the engine objects are gone and the engine may have shut down.
void StopPoolEngineCalls();

inline constexpr int kParticlePoolSize = 100;
inline constexpr int kShrinkingBallPoolSize = 150;
inline constexpr int kDebrisPoolSize = 100;
