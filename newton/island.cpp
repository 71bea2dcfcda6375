// island.cpp -- groups touching bodies into islands and freezes an island once all of it has come to rest
#include "newton/world.h"

#include <algorithm>
#include <numeric>

namespace newton {
namespace {

constexpr float kSleepLinearSpeed = 0.08f;   // units per second
constexpr float kSleepAngularSpeed = 0.15f;  // radians per second
constexpr float kTimeToSleep = 0.5f;         // seconds an island must stay that slow

int Root(std::vector<int>& parent, int i) {
  while (parent[static_cast<std::size_t>(i)] != i) {
    parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    i = parent[static_cast<std::size_t>(i)];
  }
  return i;
}

}  // namespace

void UpdateSleep(NewtonWorld& world, std::vector<NewtonBody*>& bodies, float dt) {
  const std::size_t count = bodies.size();
  std::vector<int> parent(count);
  std::iota(parent.begin(), parent.end(), 0);
  for (const NewtonContact& c : world.contacts) {
    if (!c.enabled || c.body0->solverIndex < 0 || c.body1->solverIndex < 0 || c.body0->dead || c.body1->dead ||
        c.separation > kContactMargin) {
      continue;
    }
    const int a = Root(parent, c.body0->solverIndex);
    const int b = Root(parent, c.body1->solverIndex);
    if (a != b) {
      parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
  }

  // The island rests as long as its most restless body.
  std::vector<float> islandRest(count, kTimeToSleep * 4.0f);
  for (std::size_t i = 0; i < count; ++i) {
    NewtonBody& body = *bodies[i];
    // A body the push-out still moves along is not at rest either: it would freeze inside what it overlaps.
    const bool slow = Dot(body.velocity, body.velocity) < kSleepLinearSpeed * kSleepLinearSpeed &&
                      Dot(body.omega, body.omega) < kSleepAngularSpeed * kSleepAngularSpeed &&
                      body.pushSpeed < kSleepLinearSpeed;
    body.restTime = slow ? body.restTime + dt : 0.0f;
    float& rest = islandRest[static_cast<std::size_t>(Root(parent, static_cast<int>(i)))];
    rest = std::min(rest, body.restTime);
  }

  std::vector<int> islandId(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    NewtonBody& body = *bodies[i];
    const std::size_t root = static_cast<std::size_t>(Root(parent, static_cast<int>(i)));
    if (body.dead || islandRest[root] < kTimeToSleep) {
      continue;
    }
    if (islandId[root] == 0) {
      islandId[root] = world.nextIsland++;
    }
    body.asleep = true;
    body.island = islandId[root];
    body.velocity = {};
    body.omega = {};
  }
}

}  // namespace newton
