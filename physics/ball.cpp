// ball.cpp -- the ball body, its flags, its neighbour set and the live-ball bookkeeping behind deletion
#include "physics/ball.h"

#include "engine/engine.h"
#include "physics/free_numbers.h"

#include <utility>

namespace {

constexpr float kScalePercent = 51.0f;  // the master model is a unit ball
constexpr float kRadius = 0.51f;        // collision radius, world units
constexpr float kMass = 10.0f;
constexpr float kInertiaRadius = 1.0f;  // the moments are those of a unit sphere of the same mass

// The function-local static is built on first use, so a listener can be installed even while other
// files' globals are still being initialised. It starts empty.
std::function<void(Ball*)>& DeletionListener() {
  static std::function<void(Ball*)> listener;
  return listener;
}

// Head of the live list, newest ball first. The links sit in the balls themselves, so joining and
// leaving need no search or allocation.
Ball* firstLiveBall = nullptr;

}  // namespace

// nextLive takes the old head in the initialiser list, before the body makes this ball the new
// head. The neighbour set stays empty here; the ball enters its own set only through
// ResetNeighbours.
Ball::Ball(NewtonWorld* newWorld, BallColour newColour, Vec4 position, int materialGroup, int masterObject)
    : contactCount(0),
      inFlight(false),
      knocked(false),
      passStop1(false),
      passStop2(false),
      shielded(false),
      previousLive(nullptr),
      nextLive(firstLiveBall) {
  if (firstLiveBall != nullptr) {
    firstLiveBall->previousLive = this;
  }
  firstLiveBall = this;
  Init(newWorld, newColour, position, materialGroup, masterObject);
}

Ball::~Ball() {
  // Calling an empty std::function throws, and an exception leaving a destructor ends the program,
  // hence the test.
  if (DeletionListener()) {
    DeletionListener()(this);
  }
  // Other balls' sets may still list this one until the next reset (a ball can leave the world mid-step).
  for (Ball* other = firstLiveBall; other != nullptr; other = other->nextLive) {
    if (other == this) {
      continue;
    }
    // Keys are engine object numbers, which can be given out again after an object is deleted, so
    // the entry goes only if it points at this very ball.
    const auto entry = other->neighbours.find(objectNumber);
    if (entry != other->neighbours.end() && entry->second == this) {
      other->neighbours.erase(entry);
    }
  }
  if (previousLive != nullptr) {
    previousLive->nextLive = nextLive;
  } else {
    firstLiveBall = nextLive;
  }
  if (nextLive != nullptr) {
    nextLive->previousLive = previousLive;
  }
}

void Ball::Init(NewtonWorld* newWorld, BallColour newColour, Vec4 position, int materialGroup, int masterObject) {
  world = newWorld;

  objectNumber = FreeObjectNumber();
  CopyObject(objectNumber, masterObject);
  // 51 % of a radius of 1 is 0.51, the same as kRadius; change the two together or the drawn ball
  // and its collision sphere differ.
  SetObjectScale(objectNumber, kScalePercent, kScalePercent, kScalePercent);

  colour = newColour;
  SetObjectColour(objectNumber, colour.rgb);
  SetObjectImage(objectNumber, colour.image);

  NewtonCollision* sphere = NewtonCreateSphere(world, kRadius, kRadius, kRadius, nullptr);
  body = NewtonCreateBody(world, sphere);
  // The body has its own hold on the shape, so the count goes 1, 2, then back to 1 and the sphere
  // lives as long as the body needs it.
  NewtonReleaseCollision(world, sphere);
  NewtonBodySetMaterialGroupID(body, materialGroup);

  SetKind(BodyKind::Ball);
  InstallCallbacks();

  // Moments grow with the radius squared, so 1.0 in place of 0.51 makes them about 3.8 times
  // larger, and contacts spin the ball up more slowly.
  SetMassMatrix(kMass, SphereInertia(kMass, kInertiaRadius));
  SetPosition(position);
  SetRotation(Vec4(0.0f, 0.0f, 0.0f, 0.0f));
}

// One-way: other's set is untouched. After a reset the set holds this ball, so the first new
// neighbour gives 2, and touching it again still gives 2.
int Ball::AddNeighbour(Ball* other) {
  neighbours.emplace(other->objectNumber, other);
  return static_cast<int>(neighbours.size());
}

// Deleting a ball cleans the live sets but not copies taken earlier, so don't keep one across a
// deletion.
std::map<int, Ball*> Ball::GetNeighbours() const { return neighbours; }

BallColour Ball::GetColour() const { return colour; }

bool Ball::IsInFlight() const { return inFlight; }
void Ball::SetInFlight(bool value) { inFlight = value; }
bool Ball::IsKnocked() const { return knocked; }
void Ball::SetKnocked(bool value) { knocked = value; }
bool Ball::PassesStop1() const { return passStop1; }
void Ball::SetPassStop1(bool value) { passStop1 = value; }
bool Ball::PassesStop2() const { return passStop2; }
void Ball::SetPassStop2(bool value) { passStop2 = value; }
bool Ball::IsShielded() const { return shielded; }
void Ball::SetShielded(bool value) { shielded = value; }

void Ball::SetDeletionListener(std::function<void(Ball*)> listener) { DeletionListener() = std::move(listener); }

void ResetNeighbours(const NewtonBody* body) {
  auto* physicsBody = static_cast<PhysicsBody*>(NewtonBodyGetUserData(body));
  // The kind is checked before the downcast, since the iterator also meets bodies that are not
  // balls.
  if (physicsBody == nullptr || physicsBody->GetKind() != BodyKind::Ball) {
    return;
  }
  auto* ball = static_cast<Ball*>(physicsBody);
  ball->neighbours.clear();
  ball->contactCount = 0;
  ball->neighbours.emplace(ball->objectNumber, ball);
}
