// island.cpp -- groups touching bodies into islands and freezes an island once all of it has come to rest
#include "newton/world.h"

#include <algorithm>
#include <numeric>

namespace newton {
namespace {

constexpr float kSleepLinearSpeed = 0.08f;   // units per second
constexpr float kSleepAngularSpeed = 0.15f;  // radians per second
constexpr float kTimeToSleep = 0.5f;         // seconds an island must stay that slow
// Part of a body's force across an edge contact's normal (the sine of the angle between them) above which
// the body, held up by that edge alone, is pulled off it.
constexpr float kLeastPull = 1e-3f;

int Root(std::vector<int>& parent, int i) {
  while (parent[static_cast<std::size_t>(i)] != i) {
    parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    i = parent[static_cast<std::size_t>(i)];
  }
  return i;
}

// The body's force does not point straight into the edge it touches: held by that edge alone, it is pulled off.
bool PulledOffEdge(const NewtonBody& body, const NewtonContact& contact) {
  const Vec3 aside = body.force - contact.normal * Dot(body.force, contact.normal);
  return Dot(aside, aside) > kLeastPull * kLeastPull * Dot(body.force, body.force);
}

}  // namespace

void UpdateSleep(NewtonWorld& world, std::vector<NewtonBody*>& bodies, float dt) {
  const std::size_t count = bodies.size();
  std::vector<int> parent(count);
  std::iota(parent.begin(), parent.end(), 0);
  // How many contacts each body touches with, and one of them that is on an edge.
  std::vector<int> touches(count, 0);
  std::vector<const NewtonContact*> onEdge(count, nullptr);
  for (const NewtonContact& c : world.contacts) {
    if (!c.enabled || c.body0->dead || c.body1->dead || c.separation > kContactMargin ||
        c.body0->moveStamp != c.stamp0 || c.body1->moveStamp != c.stamp1) {
      continue;
    }
    for (const NewtonBody* body : {c.body0, c.body1}) {
      if (body->solverIndex >= 0) {
        ++touches[static_cast<std::size_t>(body->solverIndex)];
        if (c.onEdge) {
          onEdge[static_cast<std::size_t>(body->solverIndex)] = &c;
        }
      }
    }
    if (c.body0->solverIndex < 0 || c.body1->solverIndex < 0) {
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
    // Nor is a body that hangs on a single edge while its force pulls it aside: it is rolling off, however
    // slowly it starts.
    const bool slow = Dot(body.velocity, body.velocity) < kSleepLinearSpeed * kSleepLinearSpeed &&
                      Dot(body.omega, body.omega) < kSleepAngularSpeed * kSleepAngularSpeed &&
                      body.pushSpeed < kSleepLinearSpeed &&
                      !(touches[i] == 1 && onEdge[i] != nullptr && PulledOffEdge(body, *onEdge[i]));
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
