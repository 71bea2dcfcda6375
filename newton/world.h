// world.h -- internal types of the rigid-body library: shapes, bodies, contacts, materials and the world
#pragma once

#include "newton/Newton.h"
#include "newton/vector3.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace newton {

struct Aabb {
  Vec3 min;
  Vec3 max;
};

inline bool Overlaps(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z &&
         b.min.z <= a.max.z;
}

enum class ShapeKind { Sphere, Box, Compound };

// One convex piece of a body's shape in body space: what the narrow phase and the ray cast work on.
struct Leaf {
  ShapeKind kind = ShapeKind::Sphere;
  Frame offset;      // placement in the body
  float radius = 0;  // sphere
  Vec3 half;         // box half edge lengths
  unsigned userId = 0;
};

// Speculative margin (units): shapes this close count as touching even when they are not approaching, so
// a resting contact does not flicker on and off from one step to the next.
inline constexpr float kContactMargin = 0.005f;
// Overlap (units) left alone by the push-out, so resting contacts stay in touch.
inline constexpr float kLinearSlop = 0.002f;

}  // namespace newton

struct NewtonCollision {
  newton::ShapeKind kind = newton::ShapeKind::Sphere;
  int holds = 1;  // the creator's hold, plus one per body and compound that uses it
  newton::Frame offset;
  float radius = 0.0f;
  newton::Vec3 half;
  unsigned userId = 0;
  std::vector<NewtonCollision*> children;  // compound only; each child holds one hold
};

struct NewtonBody {
  NewtonWorld* world = nullptr;
  std::uint32_t serial = 0;  // creation order; never reused
  NewtonCollision* shape = nullptr;
  std::vector<newton::Leaf> leaves;       // the shape flattened, in sub-shape order
  std::vector<newton::Frame> leafFrames;  // the leaves placed in the world, refreshed at each step's start
  std::vector<newton::Aabb> leafBounds;   // their world boxes, refreshed with them
  newton::Frame leavesPlacedAt;           // the body frame the leaves were last placed for
  newton::Aabb leavesBox;                 // the union of their boxes then
  bool leavesPlaced = false;
  float reach = 0.0f;  // farthest point of the shape from the body origin

  newton::Frame frame;
  newton::Quat rotation;
  newton::Vec3 velocity;
  newton::Vec3 omega;
  newton::Vec3 force;   // accumulated for the current step only
  newton::Vec3 torque;  // accumulated for the current step only

  float mass = 0.0f;  // 0: static
  float invMass = 0.0f;
  newton::Vec3 inertia;
  newton::Vec3 invInertia;  // body-space principal values

  int group = 0;
  void* userData = nullptr;
  NewtonSetTransform transformCallback = nullptr;
  NewtonApplyForceAndTorque forceCallback = nullptr;

  bool dead = false;            // destroyed inside a step; freed when the step ends
  bool joinsNextStep = false;   // created inside a step: takes part from the next one (cleared as it ends)
  bool asleep = false;          // frozen: not simulated until something wakes its island
  int island = 0;               // id shared by the bodies that fell asleep together
  float restTime = 0.0f;        // seconds this body has been nearly still
  float pushSpeed = 0.0f;       // speed at which the last step's push-out moved it: still moving, if fast
  bool leftWorld = false;       // already reported to the leave-world callback
  bool forceApplied = false;    // force callback already ran in this step
  bool matrixSet = false;       // matrix set by the user during this step
  std::uint32_t moveStamp = 0;  // bumped whenever the user sets the matrix
  int solverIndex = -1;         // slot in this step's solver arrays; -1 when not simulated

  bool IsDynamic() const { return invMass > 0.0f; }
  bool IsAwakeDynamic() const { return invMass > 0.0f && !asleep && !dead; }
  // In this step's pairs, forces, motion and reports: not destroyed, and not created inside the step.
  bool TakesPart() const { return !dead && !joinsNextStep; }
  bool IsSimulated() const { return IsAwakeDynamic() && !joinsNextStep; }  // moved by this step's solver
};

struct NewtonContact {
  NewtonBody* body0 = nullptr;  // created earlier
  NewtonBody* body1 = nullptr;
  int leaf0 = 0;
  int leaf1 = 0;
  unsigned id0 = 0;  // user IDs of the touched sub-shapes
  unsigned id1 = 0;
  std::uint32_t stamp0 = 0;  // the bodies' move stamps when the contact was computed
  std::uint32_t stamp1 = 0;
  newton::Vec3 point;
  newton::Vec3 normal;      // unit, from body0 toward body1
  float separation = 0.0f;  // negative when overlapping
  float elasticity = 0.4f;
  float softness = 0.1f;
  float staticFriction = 0.9f;
  float kineticFriction = 0.5f;
  bool enabled = true;
  bool passing = false;  // a sphere let into a box, leaving through its far side
  bool onEdge = false;   // a sphere on an edge or corner of a box: its centre is beyond the face
};

struct NewtonMaterial {
  NewtonWorld* world = nullptr;
  void* userData = nullptr;
  NewtonContactBegin begin = nullptr;
  NewtonContactProcess process = nullptr;
  NewtonContactEnd end = nullptr;
  NewtonContact* current = nullptr;  // the contact being processed; null outside process
};

struct NewtonWorld {
  NewtonAllocMemory allocator = nullptr;
  NewtonFreeMemory deallocator = nullptr;

  std::vector<NewtonBody*> bodies;  // creation order; dead ones stay until the step ends
  std::vector<NewtonCollision*> shapes;
  std::uint32_t nextSerial = 1;
  int nextGroup = 1;  // 0 is the default group
  int nextIsland = 1;
  std::map<std::pair<int, int>, NewtonMaterial> materials;  // keyed by (lower, higher) group id

  newton::Aabb worldBox = {{-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 100.0f}};
  NewtonBodyLeaveWorld leaveWorld = nullptr;

  int busy = 0;  // steps, ray casts and iterations in progress
  bool inStep = false;
  bool disturbed = false;               // a body was woken, struck, moved or destroyed inside the step's callbacks
  std::vector<NewtonContact> contacts;  // this step's contacts, in pair then sub-shape order

  struct CachedImpulse {
    std::uint32_t serial0, serial1;
    int leaf0, leaf1;
    float normal, tangent0, tangent1;
  };
  std::vector<CachedImpulse> warmStart;  // last step's impulses, sorted by key

  // A sphere let into a box by a dropped contact, remembered for as long as it overlaps the box: should the
  // contact be kept again before the sphere is out, it leaves through the far side, the way it was going,
  // instead of being pushed back out of the side it came in by.
  struct Passage {
    std::uint32_t serial0, serial1;
    int leaf0, leaf1;
    std::uint32_t stamp0, stamp1;  // the bodies' move stamps: a body set elsewhere is no longer passing
    int axis;                      // the box's axis through the side the sphere came in by
    float side;                    // +1 or -1: which end of that axis
  };
  std::vector<Passage> passages;  // sorted by key
};

namespace newton {

// Held while a step, a ray cast or a body iteration runs: bodies destroyed then are only marked dead and
// freed once the world is idle again, so no loop in progress meets a freed body.
struct BusyScope {
  explicit BusyScope(NewtonWorld& w) : world(w) { ++world.busy; }
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
  NewtonWorld& world;
};

// Shapes and bodies (world.cpp).
Aabb BodyBounds(const NewtonBody& body);
Aabb LeafBounds(const Leaf& leaf, const Frame& placed);  // placed: the leaf's frame in the world
// Places the body's leaves in the world and returns the union of their boxes.
Aabb RefreshLeaves(NewtonBody& body);
void WakeIsland(NewtonWorld& world, NewtonBody& body);
void WakeTouching(NewtonWorld& world, const NewtonBody& body);

// Broad phase: places the leaves of every body taking part in the step, then gives the index pairs (i < j into
// world.bodies) whose swept boxes overlap, sorted; pairs of two static bodies are left out.
std::vector<std::pair<int, int>> FindPairs(NewtonWorld& world, float dt);

// Passages (narrowphase.cpp): the one of a pair of leaves, if any, and the update from a step's contacts once the
// material callbacks have kept or dropped them.
const NewtonWorld::Passage* FindPassage(const NewtonWorld& world, const NewtonBody& body0, const NewtonBody& body1,
                                        int leaf0, int leaf1);
void UpdatePassages(NewtonWorld& world);

// Narrow phase: appends the contacts of one pair of bodies, in sub-shape order.
void CollidePair(NewtonBody& body0, NewtonBody& body1, float dt, std::vector<NewtonContact>& out);
// Approach speed along the contact normal from the bodies' present velocities, positive when closing.
float NormalSpeed(const NewtonContact& contact);

// Contact solver: integrates velocities, solves the live contacts and moves the bodies.
void SolveContacts(NewtonWorld& world, std::vector<NewtonBody*>& bodies, float dt);

// Islands and sleep: puts resting islands to sleep.
void UpdateSleep(NewtonWorld& world, std::vector<NewtonBody*>& bodies, float dt);

}  // namespace newton
