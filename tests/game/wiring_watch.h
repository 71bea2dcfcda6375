// wiring_watch.h -- the Newton wiring the game installs, watched on its way in: the test programs are linked so
// that every material pair and leave-world event the game sets reaches Newton through a watcher, which notes
// what the rules tests read and then calls exactly what the game installed
#pragma once

#include "newton/Newton.h"
#include "physics/ball.h"

#include <functional>
#include <vector>

namespace rules_test {

// One ball-ball pair in one physics step, as the physics reported it to the game's contact callbacks.
struct PairStep {
  Ball* body0;       // the pair's first body
  Ball* body1;       // its second body
  int contacts;      // contacts the game's process callback saw
  int fastContacts;  // of them, contacts whose normal speed was above 3
};

// Every ball-ball pair step since the last call, in the order the physics reported them.
std::vector<PairStep> TakePairSteps();

// Calls watcher with each body that leaves the world, before the event the game installed runs; an empty
// function stops it. Bodies are seen only while the game has an event installed.
void WatchLeavingBodies(std::function<void(const NewtonBody*)> watcher);

// Forgets the callbacks, the pair steps and the leave watcher of the last world: called around each test's
// world.
void ForgetWiring();

}  // namespace rules_test
