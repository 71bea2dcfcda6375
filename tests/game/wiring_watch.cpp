// wiring_watch.cpp -- watchers between the game and Newton for the material pairs and the leave-world event
//
// The test programs link with --wrap for NewtonMaterialSetCollisionCallback and NewtonSetBodyLeaveWorldEvent:
// a call from the game lands in the __wrap_ function here, which keeps the game's callbacks and hands Newton
// the watchers with the game's own pair user data. A watcher answers what the game's callback answers, and
// where the game installed none it does what Newton does without one, so the world runs as the game wired it.

#include "wiring_watch.h"

#include "physics/physics_body.h"

#include <algorithm>
#include <map>
#include <utility>

extern "C" {
void __real_NewtonMaterialSetCollisionCallback(const NewtonWorld* world, int id0, int id1, void* userData,
                                               NewtonContactBegin begin, NewtonContactProcess process,
                                               NewtonContactEnd end);
void __real_NewtonSetBodyLeaveWorldEvent(const NewtonWorld* world, NewtonBodyLeaveWorld callback);
void __wrap_NewtonMaterialSetCollisionCallback(const NewtonWorld* world, int id0, int id1, void* userData,
                                               NewtonContactBegin begin, NewtonContactProcess process,
                                               NewtonContactEnd end);
void __wrap_NewtonSetBodyLeaveWorldEvent(const NewtonWorld* world, NewtonBodyLeaveWorld callback);
}

namespace rules_test {
namespace {

constexpr float kHitSpeed = 3.0f;  // normal speed above which the game sounds a ball contact

// The callbacks the game installed for one material pair.
struct InstalledPair {
  NewtonContactBegin begin;
  NewtonContactProcess process;
  NewtonContactEnd end;
};

// Newton callbacks take no context of their own: the watch keeps its state here.
std::map<std::pair<int, int>, InstalledPair> installedPairs;  // keyed by (lower, higher) group id
const InstalledPair* reporting = nullptr;  // the pair Newton is reporting, from its begin callback on
bool reportingBalls = false;               // that pair is two balls: its step is noted
std::vector<PairStep> pairSteps;
NewtonBodyLeaveWorld installedLeave = nullptr;
std::function<void(const NewtonBody*)> leaveWatcher;

std::pair<int, int> PairKey(int id0, int id1) { return {std::min(id0, id1), std::max(id0, id1)}; }

PhysicsBody* RecordOf(const NewtonBody* body) { return static_cast<PhysicsBody*>(NewtonBodyGetUserData(body)); }

bool IsBall(const NewtonBody* body) {
  const PhysicsBody* record = RecordOf(body);
  return record != nullptr && record->GetKind() == BodyKind::Ball;
}

int WatchBegin(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1) {
  reporting = &installedPairs.at(PairKey(NewtonBodyGetMaterialGroupID(body0), NewtonBodyGetMaterialGroupID(body1)));
  reportingBalls = IsBall(body0) && IsBall(body1);
  if (reportingBalls) {
    pairSteps.push_back(PairStep{static_cast<Ball*>(RecordOf(body0)), static_cast<Ball*>(RecordOf(body1)), 0, 0});
  }
  // Without a begin callback Newton goes on to the pair's contacts.
  return reporting->begin == nullptr ? 1 : reporting->begin(material, body0, body1);
}

int WatchProcess(const NewtonMaterial* material, const NewtonContact* contact) {
  // Without a process callback Newton keeps the contact.
  if (reporting->process == nullptr) return 1;
  if (reportingBalls) {
    ++pairSteps.back().contacts;
    if (NewtonMaterialGetContactNormalSpeed(material, contact) > kHitSpeed) ++pairSteps.back().fastContacts;
  }
  return reporting->process(material, contact);
}

void WatchEnd(const NewtonMaterial* material) {
  if (reporting->end != nullptr) reporting->end(material);
}

void WatchLeave(const NewtonBody* body) {
  if (leaveWatcher) leaveWatcher(body);
  installedLeave(body);
}

}  // namespace

std::vector<PairStep> TakePairSteps() {
  std::vector<PairStep> taken;
  taken.swap(pairSteps);
  return taken;
}

void WatchLeavingBodies(std::function<void(const NewtonBody*)> watcher) { leaveWatcher = std::move(watcher); }

void ForgetWiring() {
  installedPairs.clear();
  reporting = nullptr;
  reportingBalls = false;
  pairSteps.clear();
  installedLeave = nullptr;
  leaveWatcher = nullptr;
}

}  // namespace rules_test

void __wrap_NewtonMaterialSetCollisionCallback(const NewtonWorld* world, int id0, int id1, void* userData,
                                               NewtonContactBegin begin, NewtonContactProcess process,
                                               NewtonContactEnd end) {
  rules_test::installedPairs[rules_test::PairKey(id0, id1)] = rules_test::InstalledPair{begin, process, end};
  __real_NewtonMaterialSetCollisionCallback(world, id0, id1, userData, rules_test::WatchBegin, rules_test::WatchProcess,
                                            rules_test::WatchEnd);
}

void __wrap_NewtonSetBodyLeaveWorldEvent(const NewtonWorld* world, NewtonBodyLeaveWorld callback) {
  rules_test::installedLeave = callback;
  // No event stays no event: Newton then leaves a body outside the world alone.
  __real_NewtonSetBodyLeaveWorldEvent(world, callback == nullptr ? nullptr : rules_test::WatchLeave);
}
