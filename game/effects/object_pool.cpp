// object_pool.cpp -- lending and returning pooled effect objects, last in first out

#include "game/effects/object_pool.h"

#include "engine/engine.h"
#include "physics/free_numbers.h"

namespace {

// Shared by all pools and never cleared once set. Acquire and Release go on moving numbers between
// stacks and borrowers; only the show and hide calls drop out.
bool engineCallsStopped = false;

}  // namespace

void PooledObject::Assign(const PooledObject& other) {
  name = other.name;
  objectNumber = other.objectNumber;
}

void ObjectPool::Preload(const std::string& name, int master, int count) {
  if (pools.contains(name)) {
    return;
  }
  std::vector<int> stack;
  stack.push_back(master);
  HideObject(master);
  // Starts at 1 because the master counts as one: a count of 100 makes 99 copies. The master lies
  // at the bottom, so it is lent last.
  for (int i = 1; i < count; ++i) {
    const int copy = FreeObjectNumber();
    CopyObject(copy, master);
    HideObject(copy);
    stack.push_back(copy);
  }
  pools[name] = std::move(stack);
}

PooledObject ObjectPool::Acquire(const std::string& name) {
  PooledObject answer;
  auto found = pools.find(name);
  if (found == pools.end() || found->second.empty()) {
    return answer;
  }
  answer.name = name;
  answer.objectNumber = found->second.back();
  if (!engineCallsStopped) {
    ShowObject(answer.objectNumber);
  }
  found->second.pop_back();
  return answer;
}

void ObjectPool::Release(PooledObject pooled) {
  auto found = pools.find(pooled.name);
  // A borrower that got nothing ends here, so its number 0 never enters a stack.
  if (found == pools.end()) {
    return;
  }
  // Each loan must come back exactly once: a number pushed twice could be lent to two effects
  // together.
  found->second.push_back(pooled.objectNumber);
  if (!engineCallsStopped) {
    HideObject(pooled.objectNumber);
  }
}

ObjectPool& GetObjectPool() {
  static ObjectPool pool;
  return pool;
}

void PreloadEffectPools() {
  ObjectPool& pool = GetObjectPool();

  int master = FreeObjectNumber();
  CreatePlaneObject(master, 1.0f, 1.0f);
  pool.Preload("simple_particle", master, kParticlePoolSize);

  master = FreeObjectNumber();
  LoadObjectFile("..\\media\\models\\ball.x", master);
  pool.Preload("simple_ball", master, kShrinkingBallPoolSize);

  master = FreeObjectNumber();
  CreateTriangleObject(master, -0.2f, 0.1f, 0.0f, 0.2f, -0.15f, 0.0f, -0.15f, -0.17f, 0.0f);
  SetObjectColour(master, PackRgb(200, 0, 0));
  // Six bursts of 15 pieces hold 90 triangles; a seventh at the same time gets the last 10.
  pool.Preload("debris_piece", master, kDebrisPoolSize);
}

void StopPoolEngineCalls() { engineCallsStopped = true; }
