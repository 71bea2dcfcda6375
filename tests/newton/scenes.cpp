// scenes.cpp -- the shared play-field scenes: frame boxes, balls, the game's contact rules and measures
#include "scenes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scenes {
namespace {

// Builds a world with one static compound frame and moving balls, steps it at a fixed rate and
// measures the result. The constructor registers the material callbacks. During a step, Begin
// records the touching pair in a PairRules, and the Process callbacks read it to set bounce and
// softness and to keep or drop the contact. Each ball's BallTag, reached through the body's user
// data, carries the flags those rules test and leads back to its scene. The measures at the end
// only read the bodies listed in balls.
void Gravity(const NewtonBody* body) {
  float mass = 0.0f, ixx = 0.0f, iyy = 0.0f, izz = 0.0f;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  const float force[3] = {0.0f, mass * -kGravity, 0.0f};
  NewtonBodyAddForce(body, force);
}

// The Process callbacks receive a contact but no bodies, so the pair is stored here first.
// Returning 1 lets the pair go on to contact processing.
int Begin(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1) {
  auto* state = static_cast<PairRules*>(NewtonMaterialGetMaterialPairUserData(material));
  state->body0 = body0;
  state->body1 = body1;
  return 1;
}

// Either body may be the shot, so both flags are cleared. From then on the front pane holds the
// ball like any other.
int ProcessBallBall(const NewtonMaterial* material, const NewtonContact*) {
  auto* state = static_cast<PairRules*>(NewtonMaterialGetMaterialPairUserData(material));
  static_cast<BallTag*>(NewtonBodyGetUserData(state->body0))->inFlight = false;  // and at the first ball it meets
  static_cast<BallTag*>(NewtonBodyGetUserData(state->body1))->inFlight = false;
  NewtonMaterialSetContactElasticity(material, kElasticity);
  NewtonMaterialSetContactSoftness(material, kBallSoftness);
  return 1;
}

// Returning 0 drops the contact and 1 keeps it. A shot in flight gets 0 at the front pane and
// enters the field; the back pane clears its flag, so on the way back the front pane returns 1.
// Walls and launcher leave the flag alone.
int ProcessBallFrame(const NewtonMaterial* material, const NewtonContact*) {
  auto* state = static_cast<PairRules*>(NewtonMaterialGetMaterialPairUserData(material));
  NewtonMaterialSetContactElasticity(material, kElasticity);
  NewtonMaterialSetContactSoftness(material, kFrameSoftness);
  // The frame may arrive as either body, so it is found by comparison before the other body's user
  // data is read as a BallTag.
  const NewtonBody* frame = state->body0 == state->scene->frame ? state->body0 : state->body1;
  const NewtonBody* ball = frame == state->body0 ? state->body1 : state->body0;
  auto* tag = static_cast<BallTag*>(NewtonBodyGetUserData(ball));
  switch (NewtonMaterialGetBodyCollisionID(material, frame)) {
    case kFrontPane:
      return tag->inFlight ? 0 : 1;
    case kBackPane:
      tag->inFlight = false;  // a flight ends at the back glass
      return 1;
    case kStop1:
    case kStop2:
      return (tag->passStops || state->scene->dropStops) ? 0 : 1;
    default:
      return 1;
  }
}

void End(const NewtonMaterial*) {}

// As in the game: a ball leaving the world is destroyed.
void LeaveWorld(const NewtonBody* body) {
  // The frame carries no tag, so a null here means the body is not a ball.
  auto* tag = static_cast<BallTag*>(NewtonBodyGetUserData(body));
  if (tag == nullptr) {
    return;
  }
  Scene& scene = *tag->scene;
  // The body is unlisted before it is destroyed, so balls never keeps a dead pointer. Its tag
  // stays in tags until the scene ends, so a caller may still read it.
  std::erase(scene.balls, body);
  ++scene.ballsLost;
  NewtonDestroyBody(scene.world, body);
}

// Writes the identity; callers then put the translation in elements 12 to 14.
void Orthonormal(float* matrix) {
  std::memset(matrix, 0, 16 * sizeof(float));
  matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
}

}  // namespace

// Built once and shared by reference. Sizes are full edge lengths: the front pane, centred at z
// -0.775 and 0.45 thick, has its inner face at -0.55, which matches kFieldHalfDepth. Callers pick
// boxes by index, such as the floor at 2, so the order matters.
const std::vector<Box>& FrameBoxes() {
  static const std::vector<Box> boxes = {
      {{-5.5f, 0.0f, 0.0f}, {3.0f, 10.0f, 2.0f}, kWall},
      {{5.5f, 0.0f, 0.0f}, {3.0f, 10.0f, 2.0f}, kWall},
      {{0.0f, -6.0f, 0.0f}, {14.0f, 2.0f, 2.0f}, kWall},
      {{0.0f, 0.0f, -0.775f}, {8.0f, 10.0f, 0.45f}, kFrontPane},
      {{0.0f, 0.0f, 0.775f}, {8.0f, 10.0f, 0.45f}, kBackPane},
      {{8.0f, -2.5f, 0.775f}, {2.0f, 15.0f, 0.45f}, kWall},
      {{8.0f, -2.5f, -0.775f}, {2.0f, 15.0f, 0.45f}, kWall},
      {{7.225f, -2.5f, 0.0f}, {0.45f, 15.0f, 1.1f}, kWall},
      {{8.775f, -2.5f, 0.0f}, {0.45f, 15.0f, 1.1f}, kWall},
      {{8.0f, -4.0f, 0.0f}, {2.0f, 0.5f, 2.0f}, kStop1},
      {{8.0f, -5.5f, 0.0f}, {2.0f, 0.5f, 2.0f}, kStop2},
      {{8.0f, -6.8f, 0.0f}, {2.0f, 0.5f, 2.0f}, kLauncher},
  };
  return boxes;
}

// A halfWidth of 4 gives the first five boxes of FrameBoxes: walls centred at x -5.5 and 5.5, and
// a floor 14 wide.
std::vector<Box> WideFieldBoxes(float halfWidth) {
  const float width = halfWidth * 2.0f;
  return {
      {{-halfWidth - 1.5f, 0.0f, 0.0f}, {3.0f, 10.0f, 2.0f}, kWall},
      {{halfWidth + 1.5f, 0.0f, 0.0f}, {3.0f, 10.0f, 2.0f}, kWall},
      {{0.0f, -6.0f, 0.0f}, {width + 6.0f, 2.0f, 2.0f}, kWall},
      {{0.0f, 0.0f, -0.775f}, {width, 10.0f, 0.45f}, kFrontPane},
      {{0.0f, 0.0f, 0.775f}, {width, 10.0f, 0.45f}, kBackPane},
  };
}

Scene::Scene(const std::vector<Box>& boxes) {
  world = NewtonCreate(nullptr, nullptr);
  const float worldMin[3] = {-20.0f, -20.0f, -30.0f};
  const float worldMax[3] = {20.0f, 20.0f, 10.0f};
  NewtonSetWorldSize(world, worldMin, worldMax);
  NewtonSetBodyLeaveWorldEvent(world, LeaveWorld);
  ballGroup = NewtonMaterialGetDefaultGroupID(world);
  frameGroup = NewtonMaterialCreateGroupID(world);
  // The world keeps the addresses of these members and the rules point back to this scene, so a
  // Scene must stay where it was built.
  ballBallRules.scene = this;
  ballFrameRules.scene = this;
  NewtonMaterialSetCollisionCallback(world, ballGroup, frameGroup, &ballFrameRules, Begin, ProcessBallFrame, End);
  NewtonMaterialSetCollisionCallback(world, ballGroup, ballGroup, &ballBallRules, Begin, ProcessBallBall, End);

  std::vector<NewtonCollision*> shapes;
  for (const Box& box : boxes) {
    float offset[16];
    Orthonormal(offset);
    offset[12] = box.centre[0];
    offset[13] = box.centre[1];
    offset[14] = box.centre[2];
    NewtonCollision* shape = NewtonCreateBox(world, box.size[0], box.size[1], box.size[2], offset);
    // All boxes end up in one body, so this ID is what tells a pane or stop from a wall in
    // ProcessBallFrame.
    NewtonConvexCollisionSetUserID(shape, box.part);
    shapes.push_back(shape);
  }
  NewtonCollision* compound = NewtonCreateCompoundCollision(world, static_cast<int>(shapes.size()), shapes.data());
  frame = NewtonCreateBody(world, compound);
  NewtonBodySetMaterialGroupID(frame, frameGroup);
  NewtonReleaseCollision(world, compound);
  // The boxes are released only after the compound has been built from them.
  for (NewtonCollision* shape : shapes) {
    NewtonReleaseCollision(world, shape);
  }
}

// The world goes first, so no body is left pointing at a tag when the tags are freed. These
// include the tags of balls already lost.
Scene::~Scene() {
  NewtonDestroy(world);
  for (BallTag* tag : tags) {
    delete tag;
  }
}

// The returned body is valid until the ball leaves the world or is destroyed.
NewtonBody* Scene::AddBall(const float position[3], const float velocity[3]) {
  NewtonCollision* sphere = NewtonCreateSphere(world, kBallRadius, kBallRadius, kBallRadius, nullptr);
  NewtonBody* body = NewtonCreateBody(world, sphere);
  NewtonReleaseCollision(world, sphere);
  NewtonBodySetMaterialGroupID(body, ballGroup);
  NewtonBodySetMassMatrix(body, kBallMass, kBallInertia, kBallInertia, kBallInertia);
  float matrix[16];
  Orthonormal(matrix);
  matrix[12] = position[0];
  matrix[13] = position[1];
  matrix[14] = position[2];
  NewtonBodySetMatrix(body, matrix);
  NewtonBodySetVelocity(body, velocity);
  NewtonBodySetForceAndTorqueCallback(body, Gravity);
  auto* tag = new BallTag();
  tag->scene = this;
  // Counts every ball ever added, so an index is not reused after a loss.
  tag->index = static_cast<int>(tags.size());
  tags.push_back(tag);
  NewtonBodySetUserData(body, tag);
  balls.push_back(body);
  return body;
}

NewtonBody* Scene::SpawnBall() {
  // Each row holds a position followed by a velocity.
  static const float points[4][6] = {{-3.5f, 6.5f, 0.0f, 8.0f, -4.0f, 0.0f},
                                     {1.25f, 7.0f, 0.0f, -3.0f, -4.0f, 0.0f},
                                     {-1.25f, 7.0f, 0.0f, 3.0f, -4.0f, 0.0f},
                                     {3.5f, 6.5f, 0.0f, -8.0f, -4.0f, 0.0f}};
  // Advances before use, so the first ball comes from row 1, then rows 2, 3 and 0.
  spawnIndex = (spawnIndex + 1) % 4;
  return AddBall(points[spawnIndex], points[spawnIndex] + 3);
}

// Aim must differ from the starting point, or the length is zero. Aiming at (0, -1, -0.8) gives
// direction (0, 0, 11.2), scaled to velocity (0, 0, 62).
NewtonBody* Scene::FireBall(const float aim[3]) {
  const float from[3] = {0.0f, -1.0f, -12.0f};
  float direction[3] = {aim[0] - from[0], aim[1] - from[1], aim[2] - from[2]};
  const float length =
      std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
  for (float& d : direction) {
    d *= kFireSpeed / length;
  }
  NewtonBody* ball = AddBall(from, direction);
  // Must be set before the next step, or the front pane would stop the shot.
  static_cast<BallTag*>(NewtonBodyGetUserData(ball))->inFlight = true;
  return ball;
}

// Ninety steps make one second. LeaveWorld may shorten balls during an update, so don't hold
// iterators or indexes into it across this call.
void Scene::Step(int steps) {
  for (int i = 0; i < steps; ++i) {
    NewtonUpdate(world, kStep);
    ++stepsTaken;
  }
}

namespace {

struct BallState {
  float matrix[16];
  float velocity[3];
  float omega[3];
};

BallState Read(const NewtonBody* body) {
  BallState state;
  NewtonBodyGetMatrix(body, state.matrix);
  NewtonBodyGetVelocity(body, state.velocity);
  NewtonBodyGetOmega(body, state.omega);
  return state;
}

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Compares each pair of ball centres once. Centres 1.00 apart overlap by 0.02, as the diameter is
// 1.02. Separated balls, or fewer than two, give 0.
float LargestOverlap(const Scene& scene) {
  float largest = 0.0f;
  std::vector<BallState> states;
  for (const NewtonBody* ball : scene.balls) {
    states.push_back(Read(ball));
  }
  for (std::size_t i = 0; i < states.size(); ++i) {
    const float* a = states[i].matrix + 12;
    for (std::size_t j = i + 1; j < states.size(); ++j) {
      const float* b = states[j].matrix + 12;
      const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      largest = std::max(largest, 2.0f * kBallRadius - Length3(d));
    }
  }
  return largest;
}

float FastestBall(const Scene& scene) {
  float fastest = 0.0f;
  for (const NewtonBody* ball : scene.balls) {
    fastest = std::max(fastest, Length3(Read(ball).velocity));
  }
  return fastest;
}

float KineticEnergy(const Scene& scene) {
  float energy = 0.0f;
  for (const NewtonBody* ball : scene.balls) {
    const BallState state = Read(ball);
    const float v = Length3(state.velocity);
    const float w = Length3(state.omega);
    // One inertia value serves every axis, so the spin's length is enough. A ball moving at 2
    // without spin adds 20.
    energy += 0.5f * kBallMass * v * v + 0.5f * kBallInertia * w * w;
  }
  return energy;
}

float PotentialEnergy(const Scene& scene) {
  float energy = 0.0f;
  for (const NewtonBody* ball : scene.balls) {
    // Height counts from y -20, the bottom of the world: a ball at y -4 adds 10 * 15.3 * 16 =
    // 2448.
    energy += kBallMass * kGravity * (Read(ball).matrix[13] + 20.0f);
  }
  return energy;
}

std::uint64_t HashState(const Scene& scene) {
  // FNV-1a over the bits of every ball's matrix and velocity.
  std::uint64_t hash = 1469598103934665603ull;
  // The order of balls affects the result, so equal hashes need the same creation and removal
  // sequence.
  for (const NewtonBody* ball : scene.balls) {
    const BallState state = Read(ball);
    const auto mix = [&hash](const float* values, int count) {
      for (int i = 0; i < count; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int byte = 0; byte < 4; ++byte) {
          // Takes the low byte first by shifting, whatever the machine's byte order: 1.0f, bits
          // 0x3F800000, feeds 00, 00, 80, 3F. The unsigned product wraps at 64 bits.
          hash = (hash ^ ((bits >> (8 * byte)) & 0xFFu)) * 1099511628211ull;
        }
      }
    };
    mix(state.matrix, 16);
    mix(state.velocity, 3);
  }
  return hash;
}

}  // namespace scenes
