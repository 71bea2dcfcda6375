// scenes.h -- play-field scenes built on the rigid-body library, shared by its tests and benchmarks
#pragma once

#include "newton/Newton.h"

#include <cstdint>
#include <vector>

namespace scenes {

// Figures of the game's play field and balls.
inline constexpr float kStep = 1.0f / 90.0f;  // seconds
inline constexpr float kGravity = 15.3f;      // units per second squared, downward
inline constexpr float kBallRadius = 0.51f;
inline constexpr float kBallMass = 10.0f;
inline constexpr float kBallInertia = 4.0f;
inline constexpr float kElasticity = 0.4f;
inline constexpr float kBallSoftness = 0.3f;
inline constexpr float kFrameSoftness = 0.5f;
inline constexpr float kFieldHalfDepth = 0.55f;  // inner faces of the panes
inline constexpr float kFireSpeed = 62.0f;

// User IDs of the frame's boxes.
enum FramePart : unsigned { kWall = 0, kFrontPane = 1, kBackPane = 2, kStop1 = 3, kStop2 = 4, kLauncher = 5 };

struct Box {
  float centre[3];
  float size[3];
  unsigned part;
};

// The twelve boxes of the game's frame: field walls, floor, panes, the tube, its two stops and the launcher.
const std::vector<Box>& FrameBoxes();
// The same field widened to halfWidth (walls, floor and panes moved out; no tube).
std::vector<Box> WideFieldBoxes(float halfWidth);

// Per-ball state the scene rules read, kept as the body's user data.
struct BallTag {
  class Scene* scene = nullptr;
  int index = 0;
  bool inFlight = false;   // passes the front pane
  bool passStops = false;  // passes both tube stops
};

class Scene;

// What the material callbacks of one pair of groups share: the scene and the bodies of the current pair.
struct PairRules {
  const Scene* scene = nullptr;
  const NewtonBody* body0 = nullptr;
  const NewtonBody* body1 = nullptr;
};

// A world holding one static frame and the balls added to it, with the game's material pairs: every contact
// gets the game's elasticity and softness; the front pane lets balls in flight through and the stops let
// flagged balls through.
class Scene {
 public:
  explicit Scene(const std::vector<Box>& boxes);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  NewtonBody* AddBall(const float position[3], const float velocity[3]);
  // Next ball from the game's four spawn points, in turn.
  NewtonBody* SpawnBall();
  // A ball fired from in front of the glass toward aim at the game's launch speed.
  NewtonBody* FireBall(const float aim[3]);
  void Step(int steps = 1);

  NewtonWorld* world = nullptr;
  NewtonBody* frame = nullptr;
  std::vector<NewtonBody*> balls;  // in creation order; balls leaving the world are destroyed and removed
  int ballsLost = 0;
  int frameGroup = 0;
  int ballGroup = 0;
  int spawnIndex = 0;
  int stepsTaken = 0;
  bool dropStops = false;  // when set, every stop contact is dropped
  std::vector<BallTag*> tags;
  PairRules ballBallRules;
  PairRules ballFrameRules;
};

// Measures of a scene's state.
float LargestOverlap(const Scene& scene);     // deepest ball-ball or ball-frame-box overlap, units
float FastestBall(const Scene& scene);        // units per second
float KineticEnergy(const Scene& scene);      // linear and angular
float PotentialEnergy(const Scene& scene);    // of the game's gravity, above y = -20
std::uint64_t HashState(const Scene& scene);  // bits of every ball's matrix and velocity

}  // namespace scenes
