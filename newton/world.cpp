// world.cpp -- the world, its shapes, bodies and materials, and the order of one simulation step
#include "newton/world.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace newton {
namespace {

NewtonWorld& Mutable(const NewtonWorld* world) { return *const_cast<NewtonWorld*>(world); }
NewtonBody& Mutable(const NewtonBody* body) { return *const_cast<NewtonBody*>(body); }
NewtonCollision& Mutable(const NewtonCollision* shape) { return *const_cast<NewtonCollision*>(shape); }

// Objects come from the world's allocator pair when both hooks were given, from the heap otherwise.
template <class T>
T* Allocate(NewtonWorld& world) {
  void* memory = nullptr;
  if (world.allocator != nullptr && world.deallocator != nullptr) {
    memory = world.allocator(static_cast<int>(sizeof(T)));
  } else {
    memory = ::operator new(sizeof(T));
  }
  return new (memory) T();
}

template <class T>
void Release(NewtonWorld& world, T* object) {
  object->~T();
  if (world.allocator != nullptr && world.deallocator != nullptr) {
    world.deallocator(object, static_cast<int>(sizeof(T)));
  } else {
    ::operator delete(object);
  }
}

void DropShape(NewtonWorld& world, NewtonCollision* shape) {
  if (--shape->holds > 0) {
    return;
  }
  for (NewtonCollision* child : shape->children) {
    DropShape(world, child);
  }
  auto found = std::find(world.shapes.begin(), world.shapes.end(), shape);
  if (found != world.shapes.end()) {
    world.shapes.erase(found);
  }
  Release(world, shape);
}

void AppendLeaves(const NewtonCollision& shape, std::vector<Leaf>& leaves) {
  if (shape.kind == ShapeKind::Compound) {
    for (const NewtonCollision* child : shape.children) {
      AppendLeaves(*child, leaves);
    }
    return;
  }
  Leaf leaf;
  leaf.kind = shape.kind;
  leaf.offset = shape.offset;
  leaf.radius = shape.radius;
  leaf.half = shape.half;
  leaf.userId = shape.userId;
  leaves.push_back(leaf);
}

void FreeBody(NewtonWorld& world, NewtonBody* body) {
  DropShape(world, body->shape);
  Release(world, body);
}

// Frees the bodies destroyed while the world was busy, keeping the creation order of the rest.
void Purge(NewtonWorld& world) {
  auto firstDead = std::stable_partition(world.bodies.begin(), world.bodies.end(),
                                         [](const NewtonBody* body) { return !body->dead; });
  for (auto it = firstDead; it != world.bodies.end(); ++it) {
    FreeBody(world, *it);
  }
  world.bodies.erase(firstDead, world.bodies.end());
}

void Wake(NewtonWorld& world, const NewtonBody* body) {
  NewtonBody& b = Mutable(body);
  b.restTime = 0.0f;
  WakeIsland(world, b);
  world.disturbed = world.disturbed || world.inStep;
}

const NewtonMaterial* FindMaterial(const NewtonWorld& world, int group0, int group1) {
  const auto key = std::make_pair(std::min(group0, group1), std::max(group0, group1));
  auto found = world.materials.find(key);
  return found == world.materials.end() ? nullptr : &found->second;
}

bool IsStale(const NewtonContact& contact) {
  return contact.body0->moveStamp != contact.stamp0 || contact.body1->moveStamp != contact.stamp1;
}

// Wakes sleeping islands touched by awake bodies until nothing more wakes, then keeps only the pairs with an
// awake dynamic body in them: pairs inside a frozen island, or of a frozen body and a static one, report
// nothing.
void WakeAndFilter(NewtonWorld& world, std::vector<std::pair<int, int>>& pairs) {
  std::vector<int> islands;  // sorted ids of the islands to wake in this pass
  for (;;) {
    islands.clear();
    for (const auto& [i, j] : pairs) {
      const NewtonBody* a = world.bodies[static_cast<std::size_t>(i)];
      const NewtonBody* b = world.bodies[static_cast<std::size_t>(j)];
      if (a->IsAwakeDynamic() && b->asleep) {
        islands.push_back(b->island);
      } else if (b->IsAwakeDynamic() && a->asleep) {
        islands.push_back(a->island);
      }
    }
    if (islands.empty()) {
      break;
    }
    std::sort(islands.begin(), islands.end());
    for (NewtonBody* body : world.bodies) {
      if (body->asleep && std::binary_search(islands.begin(), islands.end(), body->island)) {
        body->asleep = false;
        body->restTime = 0.0f;
      }
    }
  }
  std::erase_if(pairs, [&world](const std::pair<int, int>& pair) {
    return !world.bodies[static_cast<std::size_t>(pair.first)]->IsAwakeDynamic() &&
           !world.bodies[static_cast<std::size_t>(pair.second)]->IsAwakeDynamic();
  });
}

void RunForceCallbacks(NewtonWorld& world) {
  const std::size_t count = world.bodies.size();
  for (std::size_t i = 0; i < count; ++i) {
    NewtonBody* body = world.bodies[i];
    if (body->IsSimulated() && !body->forceApplied) {
      body->forceApplied = true;
      if (body->forceCallback != nullptr) {
        body->forceCallback(body);
      }
    }
  }
}

struct PairRange {
  std::pair<int, int> pair;
  NewtonBody* body0;
  NewtonBody* body1;
  std::size_t first;
  std::size_t last;
  std::uint32_t stamp0;  // the bodies' move stamps when the contacts were computed
  std::uint32_t stamp1;
};

// Material callbacks, one pair at a time in pair order: begin, process for each contact, end.
void RunMaterialCallbacks(NewtonWorld& world, const PairRange* begin, const PairRange* end) {
  for (const PairRange* it = begin; it != end; ++it) {
    const PairRange& range = *it;
    if (range.body0->dead || range.body1->dead) {
      continue;
    }
    const NewtonMaterial* found = FindMaterial(world, range.body0->group, range.body1->group);
    if (found == nullptr) {
      continue;
    }
    NewtonMaterial& material = const_cast<NewtonMaterial&>(*found);
    if (material.begin != nullptr && material.begin(&material, range.body0, range.body1) == 0) {
      for (std::size_t c = range.first; c < range.last; ++c) {
        world.contacts[c].enabled = false;
      }
      continue;
    }
    for (std::size_t c = range.first; c < range.last; ++c) {
      NewtonContact& contact = world.contacts[c];
      if (range.body0->dead || range.body1->dead) {
        break;
      }
      // A body moved by a callback since this contact was computed: the contact no longer describes it.
      if (IsStale(contact)) {
        contact.enabled = false;
        continue;
      }
      if (material.process != nullptr) {
        material.current = &contact;
        if (material.process(&material, &contact) == 0) {
          contact.enabled = false;
        }
        material.current = nullptr;
      }
    }
    if (material.end != nullptr && !range.body0->dead && !range.body1->dead) {
      material.end(&material);
    }
  }
}

// Contact points of the pairs, appended to the step's contacts, then their material callbacks.
void CollideAndReport(NewtonWorld& world, const std::vector<std::pair<int, int>>& pairs, float dt,
                      std::vector<PairRange>& ranges) {
  const std::size_t firstRange = ranges.size();
  for (const auto& [i, j] : pairs) {
    NewtonBody* body0 = world.bodies[static_cast<std::size_t>(i)];
    NewtonBody* body1 = world.bodies[static_cast<std::size_t>(j)];
    const std::size_t first = world.contacts.size();
    CollidePair(*body0, *body1, dt, world.contacts);
    ranges.push_back({{i, j}, body0, body1, first, world.contacts.size(), body0->moveStamp, body1->moveStamp});
  }
  world.disturbed = false;
  RunMaterialCallbacks(world, ranges.data() + firstRange, ranges.data() + ranges.size());
}

// A pair this step has collided, and whether it was collided again after one of its bodies was moved.
struct MetPair {
  std::pair<int, int> pair;
  std::uint32_t stamp0;  // the bodies' move stamps when it was last collided
  std::uint32_t stamp1;
  bool again;
};

bool MovedSince(const NewtonWorld& world, const MetPair& met) {
  return world.bodies[static_cast<std::size_t>(met.pair.first)]->moveStamp != met.stamp0 ||
         world.bodies[static_cast<std::size_t>(met.pair.second)]->moveStamp != met.stamp1;
}

// The pairs found now that the step has not collided yet, or collided only before one of its bodies was moved,
// noted in met as collided now.
std::vector<std::pair<int, int>> PairsToCollide(const NewtonWorld& world, const std::vector<std::pair<int, int>>& found,
                                                std::vector<MetPair>& met) {
  std::vector<std::pair<int, int>> fresh;
  std::vector<MetPair> newlyMet;
  auto known = met.begin();
  for (const std::pair<int, int>& pair : found) {
    known = std::lower_bound(known, met.end(), pair,
                             [](const MetPair& m, const std::pair<int, int>& p) { return m.pair < p; });
    if (known == met.end() || known->pair != pair) {
      fresh.push_back(pair);
      newlyMet.push_back({pair, world.bodies[static_cast<std::size_t>(pair.first)]->moveStamp,
                          world.bodies[static_cast<std::size_t>(pair.second)]->moveStamp, false});
    } else if (!known->again && MovedSince(world, *known)) {
      known->again = true;
      fresh.push_back(pair);
    }
  }
  const std::ptrdiff_t knownCount = static_cast<std::ptrdiff_t>(met.size());
  met.insert(met.end(), newlyMet.begin(), newlyMet.end());
  std::inplace_merge(met.begin(), met.begin() + knownCount, met.end(),
                     [](const MetPair& a, const MetPair& b) { return a.pair < b.pair; });
  return fresh;
}

// A body woken, struck or moved by a callback makes pairs the step has not met: the sleeping ones were left
// out, a faster body sweeps farther, and a moved one meets what lies at its new place. Those pairs get their
// contacts and callbacks now, as they would have had the change come before the step, until the callbacks
// disturb nothing more. A pair whose body was moved after its contacts were computed is collided once more
// (those contacts no longer describe it); otherwise pairs already reported keep the contacts they were
// reported with.
//
// The rounds always end: only the bodies there when the step began make pairs (one created in a callback
// takes part from the next step), every round collides at least one pair, and a pair is collided when first
// met and at most once more. So a body that callbacks move again and again within one step has, for the rest
// of it, no contacts with the bodies of its pairs already collided twice; it meets them again in the next step.
void ReportDisturbedPairs(NewtonWorld& world, float dt, std::vector<PairRange>& ranges) {
  if (!world.disturbed) {
    return;
  }
  std::vector<MetPair> met;
  met.reserve(ranges.size());
  for (const PairRange& range : ranges) {
    met.push_back({range.pair, range.stamp0, range.stamp1, false});
  }
  bool added = false;
  while (world.disturbed) {
    RunForceCallbacks(world);
    std::vector<std::pair<int, int>> pairs = FindPairs(world, dt);
    WakeAndFilter(world, pairs);
    const std::vector<std::pair<int, int>> fresh = PairsToCollide(world, pairs, met);
    if (fresh.empty()) {
      break;
    }
    added = true;
    CollideAndReport(world, fresh, dt, ranges);
  }
  world.disturbed = false;
  if (!added) {
    return;
  }
  // Back into pair order, the order the contacts would have had, had they all been found at the start. A pair
  // collided twice has both its sets there, the older first: its body has moved since, so it acts on nothing.
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const PairRange& a, const PairRange& b) { return a.pair < b.pair; });
  std::vector<NewtonContact> ordered;
  ordered.reserve(world.contacts.size());
  for (const PairRange& range : ranges) {
    ordered.insert(ordered.end(), world.contacts.begin() + static_cast<std::ptrdiff_t>(range.first),
                   world.contacts.begin() + static_cast<std::ptrdiff_t>(range.last));
  }
  world.contacts = std::move(ordered);
}

bool Inside(const Aabb& inner, const Aabb& outer) {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.min.z >= outer.min.z &&
         inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

void ReportLeavers(NewtonWorld& world) {
  const std::size_t count = world.bodies.size();
  for (std::size_t i = 0; i < count; ++i) {
    NewtonBody* body = world.bodies[i];
    if (!body->TakesPart() || body->asleep) {
      continue;
    }
    if (Inside(BodyBounds(*body), world.worldBox)) {
      body->leftWorld = false;
    } else if (!body->leftWorld) {
      body->leftWorld = true;
      if (world.leaveWorld != nullptr) {
        world.leaveWorld(body);
      }
    }
  }
}

}  // namespace

BusyScope::~BusyScope() {
  if (--world.busy == 0) {
    Purge(world);
  }
}

Aabb LeafBounds(const Leaf& leaf, const Frame& placed) {
  Vec3 extent;
  if (leaf.kind == ShapeKind::Sphere) {
    extent = {leaf.radius, leaf.radius, leaf.radius};
  } else {
    // Extent of a rotated box along each world axis: sum of |axis component| times the half lengths.
    const float h[3] = {leaf.half.x, leaf.half.y, leaf.half.z};
    for (int i = 0; i < 3; ++i) {
      extent.x += std::fabs(placed.row[i].x) * h[i];
      extent.y += std::fabs(placed.row[i].y) * h[i];
      extent.z += std::fabs(placed.row[i].z) * h[i];
    }
  }
  return {placed.pos - extent, placed.pos + extent};
}

static_assert(sizeof(Frame) == 12 * sizeof(float), "a frame is compared byte for byte: no padding");

namespace {
bool LeavesPlacedForFrame(const NewtonBody& body) {
  return body.leavesPlaced && std::memcmp(&body.leavesPlacedAt, &body.frame, sizeof(Frame)) == 0;
}
}  // namespace

Aabb RefreshLeaves(NewtonBody& body) {
  // Static and sleeping bodies keep their frame bit for bit from step to step: their leaves stay where they are.
  if (LeavesPlacedForFrame(body)) {
    return body.leavesBox;
  }
  Aabb box = {body.frame.pos, body.frame.pos};
  for (std::size_t i = 0; i < body.leaves.size(); ++i) {
    body.leafFrames[i] = Combine(body.leaves[i].offset, body.frame);
    body.leafBounds[i] = LeafBounds(body.leaves[i], body.leafFrames[i]);
    box =
        i == 0 ? body.leafBounds[i] : Aabb{Min(box.min, body.leafBounds[i].min), Max(box.max, body.leafBounds[i].max)};
  }
  body.leavesPlacedAt = body.frame;
  body.leavesBox = box;
  body.leavesPlaced = true;
  return box;
}

Aabb BodyBounds(const NewtonBody& body) {
  if (LeavesPlacedForFrame(body)) {
    return body.leavesBox;  // the same sums as below, done when the leaves were placed
  }
  Aabb box = {body.frame.pos, body.frame.pos};
  bool first = true;
  for (const Leaf& leaf : body.leaves) {
    const Aabb leafBox = LeafBounds(leaf, Combine(leaf.offset, body.frame));
    box = first ? leafBox : Aabb{Min(box.min, leafBox.min), Max(box.max, leafBox.max)};
    first = false;
  }
  return box;
}

void WakeIsland(NewtonWorld& world, NewtonBody& body) {
  if (!body.asleep) {
    return;
  }
  const int island = body.island;
  for (NewtonBody* other : world.bodies) {
    if (other->asleep && other->island == island) {
      other->asleep = false;
      other->restTime = 0.0f;
    }
  }
}

void WakeTouching(NewtonWorld& world, const NewtonBody& body) {
  Aabb box = BodyBounds(body);
  const Vec3 grow = {kContactMargin * 4.0f, kContactMargin * 4.0f, kContactMargin * 4.0f};
  box = {box.min - grow, box.max + grow};
  for (NewtonBody* other : world.bodies) {
    if (other != &body && other->asleep && Overlaps(box, BodyBounds(*other))) {
      WakeIsland(world, *other);
    }
  }
}

}  // namespace newton

using namespace newton;

// ---- World -------------------------------------------------------------------------------------------

NewtonWorld* NewtonCreate(NewtonAllocMemory allocator, NewtonFreeMemory deallocator) {
  NewtonWorld* world = new NewtonWorld();
  world->allocator = allocator;
  world->deallocator = deallocator;
  return world;
}

void NewtonDestroy(const NewtonWorld* constWorld) {
  if (constWorld == nullptr) {
    return;
  }
  NewtonWorld& world = Mutable(constWorld);
  for (NewtonBody* body : world.bodies) {
    Release(world, body);
  }
  world.bodies.clear();
  for (NewtonCollision* shape : world.shapes) {
    Release(world, shape);
  }
  world.shapes.clear();
  delete &world;
}

void NewtonSetWorldSize(const NewtonWorld* world, const dFloat* minPoint, const dFloat* maxPoint) {
  Mutable(world).worldBox = {{minPoint[0], minPoint[1], minPoint[2]}, {maxPoint[0], maxPoint[1], maxPoint[2]}};
}

void NewtonSetBodyLeaveWorldEvent(const NewtonWorld* world, NewtonBodyLeaveWorld callback) {
  Mutable(world).leaveWorld = callback;
}

void NewtonWorldForEachBodyDo(const NewtonWorld* constWorld, NewtonBodyIterator callback) {
  NewtonWorld& world = Mutable(constWorld);
  BusyScope busy(world);
  const std::size_t count = world.bodies.size();
  for (std::size_t i = 0; i < count; ++i) {
    NewtonBody* body = world.bodies[i];
    if (!body->dead) {
      callback(body);
    }
  }
}

void NewtonWorldFreezeBody(const NewtonWorld* constWorld, const NewtonBody* constBody) {
  NewtonWorld& world = Mutable(constWorld);
  NewtonBody& body = Mutable(constBody);
  if (!body.IsDynamic() || body.dead) {
    return;
  }
  body.asleep = true;
  body.island = world.nextIsland++;
  body.velocity = {};
  body.omega = {};
}

void NewtonWorldUnfreezeBody(const NewtonWorld* world, const NewtonBody* body) { Wake(Mutable(world), body); }

void NewtonUpdate(const NewtonWorld* constWorld, dFloat timestep) {
  NewtonWorld& world = Mutable(constWorld);
  if (world.inStep || !(timestep > 0.0f)) {
    return;
  }
  BusyScope busy(world);
  world.inStep = true;
  const float dt = timestep;

  RunForceCallbacks(world);
  std::vector<std::pair<int, int>> pairs = FindPairs(world, dt);
  WakeAndFilter(world, pairs);

  world.contacts.clear();
  std::vector<PairRange> ranges;
  ranges.reserve(pairs.size());
  CollideAndReport(world, pairs, dt, ranges);
  ReportDisturbedPairs(world, dt, ranges);
  UpdatePassages(world);

  // Bodies woken by the callbacks still get their force for this step.
  RunForceCallbacks(world);
  std::vector<NewtonBody*> simulated;
  for (NewtonBody* body : world.bodies) {
    body->solverIndex = -1;
    if (body->IsSimulated()) {
      body->solverIndex = static_cast<int>(simulated.size());
      simulated.push_back(body);
    }
  }
  SolveContacts(world, simulated, dt);
  UpdateSleep(world, simulated, dt);

  float matrix[16];
  const std::size_t count = world.bodies.size();
  for (std::size_t i = 0; i < count; ++i) {
    NewtonBody* body = world.bodies[i];
    if (body->TakesPart() && (body->solverIndex >= 0 || body->matrixSet) && body->transformCallback != nullptr) {
      FrameToMatrix(body->frame, matrix);
      body->transformCallback(body, matrix);
    }
  }
  ReportLeavers(world);

  for (NewtonBody* body : world.bodies) {
    body->force = {};
    body->torque = {};
    body->forceApplied = false;
    body->matrixSet = false;
    body->joinsNextStep = false;
  }
  world.inStep = false;
}

// ---- Materials ---------------------------------------------------------------------------------------

int NewtonMaterialGetDefaultGroupID(const NewtonWorld*) { return 0; }

int NewtonMaterialCreateGroupID(const NewtonWorld* world) { return Mutable(world).nextGroup++; }

void NewtonMaterialSetCollisionCallback(const NewtonWorld* constWorld, int id0, int id1, void* userData,
                                        NewtonContactBegin begin, NewtonContactProcess process, NewtonContactEnd end) {
  NewtonWorld& world = Mutable(constWorld);
  NewtonMaterial& material = world.materials[std::make_pair(std::min(id0, id1), std::max(id0, id1))];
  material.world = &world;
  material.userData = userData;
  material.begin = begin;
  material.process = process;
  material.end = end;
}

void* NewtonMaterialGetMaterialPairUserData(const NewtonMaterial* material) { return material->userData; }

namespace {
NewtonContact* Current(const NewtonMaterial* material) { return material->current; }
}  // namespace

void NewtonMaterialSetContactElasticity(const NewtonMaterial* material, dFloat restitution) {
  if (NewtonContact* contact = Current(material)) {
    contact->elasticity = std::clamp(restitution, 0.0f, 1.0f);
  }
}

void NewtonMaterialSetContactSoftness(const NewtonMaterial* material, dFloat softness) {
  if (NewtonContact* contact = Current(material)) {
    contact->softness = std::clamp(softness, 0.01f, 1.0f);
  }
}

void NewtonMaterialSetContactStaticFrictionCoef(const NewtonMaterial* material, dFloat coef, int) {
  if (NewtonContact* contact = Current(material)) {
    contact->staticFriction = std::max(coef, 0.0f);
  }
}

void NewtonMaterialSetContactKineticFrictionCoef(const NewtonMaterial* material, dFloat coef, int) {
  if (NewtonContact* contact = Current(material)) {
    contact->kineticFriction = std::max(coef, 0.0f);
  }
}

dFloat NewtonMaterialGetContactNormalSpeed(const NewtonMaterial*, const NewtonContact* contact) {
  return contact == nullptr ? 0.0f : NormalSpeed(*contact);
}

unsigned NewtonMaterialGetBodyCollisionID(const NewtonMaterial* material, const NewtonBody* body) {
  const NewtonContact* contact = Current(material);
  if (contact == nullptr) {
    return 0;
  }
  if (body == contact->body0) {
    return contact->id0;
  }
  if (body == contact->body1) {
    return contact->id1;
  }
  return 0;
}

// ---- Shapes ------------------------------------------------------------------------------------------

namespace {
NewtonCollision* NewShape(const NewtonWorld* constWorld, ShapeKind kind, const dFloat* offsetMatrix) {
  NewtonWorld& world = Mutable(constWorld);
  NewtonCollision* shape = Allocate<NewtonCollision>(world);
  shape->kind = kind;
  if (offsetMatrix != nullptr) {
    shape->offset = FrameFromMatrix(offsetMatrix);
  }
  world.shapes.push_back(shape);
  return shape;
}
}  // namespace

NewtonCollision* NewtonCreateSphere(const NewtonWorld* world, dFloat radiusX, dFloat radiusY, dFloat radiusZ,
                                    const dFloat* offsetMatrix) {
  NewtonCollision* shape = NewShape(world, ShapeKind::Sphere, offsetMatrix);
  // Ellipsoids are simulated as the sphere of their largest radius.
  shape->radius = std::max({std::fabs(radiusX), std::fabs(radiusY), std::fabs(radiusZ)});
  return shape;
}

NewtonCollision* NewtonCreateBox(const NewtonWorld* world, dFloat dx, dFloat dy, dFloat dz,
                                 const dFloat* offsetMatrix) {
  NewtonCollision* shape = NewShape(world, ShapeKind::Box, offsetMatrix);
  shape->half = {std::fabs(dx) * 0.5f, std::fabs(dy) * 0.5f, std::fabs(dz) * 0.5f};
  return shape;
}

void NewtonConvexCollisionSetUserID(const NewtonCollision* convexCollision, unsigned id) {
  Mutable(convexCollision).userId = id;
}

NewtonCollision* NewtonCreateCompoundCollision(const NewtonWorld* world, int count,
                                               NewtonCollision* const collisionPrimitiveArray[]) {
  NewtonCollision* shape = NewShape(world, ShapeKind::Compound, nullptr);
  for (int i = 0; i < count; ++i) {
    NewtonCollision* child = collisionPrimitiveArray[i];
    if (child != nullptr && child->kind != ShapeKind::Compound) {
      ++child->holds;
      shape->children.push_back(child);
    }
  }
  return shape;
}

void NewtonReleaseCollision(const NewtonWorld* world, const NewtonCollision* collision) {
  if (collision != nullptr) {
    DropShape(Mutable(world), const_cast<NewtonCollision*>(collision));
  }
}

// ---- Bodies ------------------------------------------------------------------------------------------

NewtonBody* NewtonCreateBody(const NewtonWorld* constWorld, const NewtonCollision* collision) {
  NewtonWorld& world = Mutable(constWorld);
  NewtonBody* body = Allocate<NewtonBody>(world);
  body->world = &world;
  body->serial = world.nextSerial++;
  // Created by a callback: the step in progress goes on with the bodies it began with, so it always ends.
  body->joinsNextStep = world.inStep;
  body->shape = const_cast<NewtonCollision*>(collision);
  ++body->shape->holds;
  AppendLeaves(*body->shape, body->leaves);
  body->leafFrames.resize(body->leaves.size());
  body->leafBounds.resize(body->leaves.size());
  for (const Leaf& leaf : body->leaves) {
    const float size = leaf.kind == ShapeKind::Sphere ? leaf.radius : Length(leaf.half);
    body->reach = std::max(body->reach, Length(leaf.offset.pos) + size);
  }
  world.bodies.push_back(body);
  return body;
}

void NewtonDestroyBody(const NewtonWorld* constWorld, const NewtonBody* constBody) {
  NewtonWorld& world = Mutable(constWorld);
  NewtonBody* body = const_cast<NewtonBody*>(constBody);
  if (body == nullptr || body->dead) {
    return;
  }
  body->dead = true;
  WakeTouching(world, *body);
  world.disturbed = world.disturbed || world.inStep;
  if (world.busy == 0) {
    Purge(world);
  }
}

void NewtonBodySetMaterialGroupID(const NewtonBody* body, int id) { Mutable(body).group = id; }

int NewtonBodyGetMaterialGroupID(const NewtonBody* body) { return body->group; }

void NewtonBodySetUserData(const NewtonBody* body, void* userData) { Mutable(body).userData = userData; }

void* NewtonBodyGetUserData(const NewtonBody* body) { return body->userData; }

NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body) { return body->world; }

void NewtonBodySetMassMatrix(const NewtonBody* constBody, dFloat mass, dFloat Ixx, dFloat Iyy, dFloat Izz) {
  NewtonBody& body = Mutable(constBody);
  const auto inverse = [](float value) { return value > 0.0f ? 1.0f / value : 0.0f; };
  if (!(mass > 0.0f)) {
    body.mass = 0.0f;
    body.invMass = 0.0f;
    body.inertia = {};
    body.invInertia = {};
    body.velocity = {};
    body.omega = {};
    body.asleep = false;
    return;
  }
  body.mass = mass;
  body.invMass = 1.0f / mass;
  body.inertia = {Ixx, Iyy, Izz};
  body.invInertia = {inverse(Ixx), inverse(Iyy), inverse(Izz)};
  Wake(*body.world, &body);
}

void NewtonBodyGetMassMatrix(const NewtonBody* body, dFloat* mass, dFloat* Ixx, dFloat* Iyy, dFloat* Izz) {
  *mass = body->mass;
  *Ixx = body->inertia.x;
  *Iyy = body->inertia.y;
  *Izz = body->inertia.z;
}

void NewtonBodySetMatrix(const NewtonBody* constBody, const dFloat* matrix) {
  NewtonBody& body = Mutable(constBody);
  body.frame = FrameFromMatrix(matrix);
  body.rotation = QuatFromRows(body.frame.row);
  ++body.moveStamp;
  body.matrixSet = body.world->inStep;
  body.leftWorld = body.leftWorld && !Inside(BodyBounds(body), body.world->worldBox);
  Wake(*body.world, &body);
}

void NewtonBodyGetMatrix(const NewtonBody* body, dFloat* matrix) { FrameToMatrix(body->frame, matrix); }

void NewtonBodySetVelocity(const NewtonBody* constBody, const dFloat* velocity) {
  NewtonBody& body = Mutable(constBody);
  if (!body.IsDynamic()) {
    return;
  }
  body.velocity = {velocity[0], velocity[1], velocity[2]};
  Wake(*body.world, &body);
}

void NewtonBodyGetVelocity(const NewtonBody* body, dFloat* velocity) {
  velocity[0] = body->velocity.x;
  velocity[1] = body->velocity.y;
  velocity[2] = body->velocity.z;
}

void NewtonBodySetOmega(const NewtonBody* constBody, const dFloat* omega) {
  NewtonBody& body = Mutable(constBody);
  if (!body.IsDynamic()) {
    return;
  }
  body.omega = {omega[0], omega[1], omega[2]};
  Wake(*body.world, &body);
}

void NewtonBodyGetOmega(const NewtonBody* body, dFloat* omega) {
  omega[0] = body->omega.x;
  omega[1] = body->omega.y;
  omega[2] = body->omega.z;
}

void NewtonBodyAddForce(const NewtonBody* body, const dFloat* force) {
  Mutable(body).force += Vec3{force[0], force[1], force[2]};
}

void NewtonBodyAddTorque(const NewtonBody* body, const dFloat* torque) {
  Mutable(body).torque += Vec3{torque[0], torque[1], torque[2]};
}

void NewtonAddBodyImpulse(const NewtonBody* constBody, const dFloat* pointDeltaVeloc, const dFloat* pointPosit) {
  NewtonBody& body = Mutable(constBody);
  if (!body.IsDynamic()) {
    return;
  }
  const Vec3 dv = {pointDeltaVeloc[0], pointDeltaVeloc[1], pointDeltaVeloc[2]};
  const Vec3 r = Vec3{pointPosit[0], pointPosit[1], pointPosit[2]} - body.frame.pos;
  // The impulse J that changes the point's velocity by dv solves K J = dv, with
  // K = (1/m) E - [r]x I^-1 [r]x; its columns are K applied to the unit axes.
  const auto applyK = [&body, r](Vec3 j) {
    const Vec3 angular = Cross(r, j);
    const Vec3 local = body.frame.Unrotate(angular);
    const Vec3 turned = body.frame.Rotate(Mul(local, body.invInertia));
    return j * body.invMass + Cross(turned, r);
  };
  const Vec3 c0 = applyK({1.0f, 0.0f, 0.0f});
  const Vec3 c1 = applyK({0.0f, 1.0f, 0.0f});
  const Vec3 c2 = applyK({0.0f, 0.0f, 1.0f});
  const float det = Dot(c0, Cross(c1, c2));
  if (std::fabs(det) < 1e-20f) {
    return;
  }
  // Cramer's rule with the columns c0, c1, c2.
  const Vec3 j = {Dot(dv, Cross(c1, c2)) / det, Dot(c0, Cross(dv, c2)) / det, Dot(c0, Cross(c1, dv)) / det};
  body.velocity += j * body.invMass;
  const Vec3 local = body.frame.Unrotate(Cross(r, j));
  body.omega += body.frame.Rotate(Mul(local, body.invInertia));
  Wake(*body.world, &body);
}

void NewtonBodySetTransformCallback(const NewtonBody* body, NewtonSetTransform callback) {
  Mutable(body).transformCallback = callback;
}

void NewtonBodySetForceAndTorqueCallback(const NewtonBody* body, NewtonApplyForceAndTorque callback) {
  Mutable(body).forceCallback = callback;
}

int NewtonBodyGetSleepingState(const NewtonBody* body) { return body->asleep ? 1 : 0; }
