// heavy_play_bench.cpp -- how fast the headless game runs in heavy play (a full field with shots), beside the
// physics step alone on the same scene, measured in one run as game seconds simulated per wall second
#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "game/game_record.h"
#include "game/run_game.h"
#include "newton/Newton.h"
#include "physics/ball.h"
#include "physics/ball_frame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMeasuredFrames = 900;  // about ten seconds of game time
constexpr int kHeavyBallCount = 60;   // balls alive from which the field counts as full
constexpr int kFrameBudget = 40000;   // the run is given up past this
constexpr float kStep = 1.0f / 90.0f;

// A bare world beside the game's for the physics-alone figure: the same frame and, before each timed step,
// the game's balls as they stand (place, speed, spin, asleep or not), with contact rules that do only what
// the game's rules do to the physics: the elasticity and softness, and the panes and stops a ball passes.
// Stepping the game's own world once more would run its rules, clear and lose balls, and measure a thinner
// scene than the game plays.
class PhysicsCopy {
 public:
  PhysicsCopy() {
    world = NewtonCreate(nullptr, nullptr);
    const float worldMin[3] = {-20.0f, -20.0f, -30.0f};
    const float worldMax[3] = {20.0f, 20.0f, 10.0f};
    NewtonSetWorldSize(world, worldMin, worldMax);
    NewtonSetBodyLeaveWorldEvent(world, LeaveWorld);
    const int ballGroup = NewtonMaterialGetDefaultGroupID(world);
    const int frameGroup = NewtonMaterialCreateGroupID(world);
    NewtonMaterialSetCollisionCallback(world, ballGroup, ballGroup, this, Begin, BallWithBall, nullptr);
    NewtonMaterialSetCollisionCallback(world, ballGroup, frameGroup, this, Begin, BallWithFrame, nullptr);
    NewtonCollision* boxes[kFrameBoxCount];
    for (int i = 0; i < kFrameBoxCount; ++i) {
      const FrameBox& box = kFrameBoxes[i];
      float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, box.centre[0], box.centre[1], box.centre[2], 1};
      boxes[i] = NewtonCreateBox(world, box.size[0], box.size[1], box.size[2], offset);
      NewtonConvexCollisionSetUserID(boxes[i], static_cast<unsigned>(box.part));
    }
    NewtonCollision* compound = NewtonCreateCompoundCollision(world, kFrameBoxCount, boxes);
    frame = NewtonCreateBody(world, compound);
    NewtonBodySetMaterialGroupID(frame, frameGroup);
    NewtonReleaseCollision(world, compound);
    for (NewtonCollision* box : boxes) NewtonReleaseCollision(world, box);
    sphere = NewtonCreateSphere(world, 0.51f, 0.51f, 0.51f, nullptr);
  }
  ~PhysicsCopy() { NewtonDestroy(world); }
  PhysicsCopy(const PhysicsCopy&) = delete;
  PhysicsCopy& operator=(const PhysicsCopy&) = delete;

  // Brings the copy to the game world's present state: balls made and cleared since are added and removed.
  void Follow(const NewtonWorld* game) {
    for (auto& [ball, copy] : copies) copy.seen = false;
    following = this;
    NewtonWorldForEachBodyDo(game, FollowBody);
    for (auto it = copies.begin(); it != copies.end();) {
      if (it->second.seen) {
        ++it;
        continue;
      }
      NewtonDestroyBody(world, it->second.body);
      it = copies.erase(it);
    }
  }

  void Step(float dt) { NewtonUpdate(world, dt); }

 private:
  struct Copy {
    NewtonBody* body = nullptr;
    bool seen = false;
  };

  static inline PhysicsCopy* following = nullptr;

  static void FollowBody(const NewtonBody* gameBody) {
    auto* record = static_cast<PhysicsBody*>(NewtonBodyGetUserData(gameBody));
    if (record == nullptr || record->GetKind() != BodyKind::Ball) return;
    PhysicsCopy& self = *following;
    Copy& copy = self.copies[gameBody];
    copy.seen = true;
    if (copy.body == nullptr) {
      copy.body = NewtonCreateBody(self.world, self.sphere);
      float mass = 0.0f, ixx = 0.0f, iyy = 0.0f, izz = 0.0f;
      NewtonBodyGetMassMatrix(gameBody, &mass, &ixx, &iyy, &izz);
      NewtonBodySetMassMatrix(copy.body, mass, ixx, iyy, izz);
      NewtonBodySetForceAndTorqueCallback(copy.body, Gravity);
    }
    NewtonBodySetUserData(copy.body, record);  // the game's ball, for its flags only
    float matrix[16], velocity[3], omega[3];
    NewtonBodyGetMatrix(gameBody, matrix);
    NewtonBodyGetVelocity(gameBody, velocity);
    NewtonBodyGetOmega(gameBody, omega);
    NewtonBodySetMatrix(copy.body, matrix);
    NewtonBodySetVelocity(copy.body, velocity);
    NewtonBodySetOmega(copy.body, omega);
    if (NewtonBodyGetSleepingState(gameBody) == 1) NewtonWorldFreezeBody(self.world, copy.body);
  }

  static void Gravity(const NewtonBody* body) {
    float mass = 0.0f, ixx = 0.0f, iyy = 0.0f, izz = 0.0f;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    const float force[3] = {0.0f, mass * -15.3f, 0.0f};
    NewtonBodyAddForce(body, force);
  }

  static void LeaveWorld(const NewtonBody* body) {
    PhysicsCopy& self = *following;
    for (auto it = self.copies.begin(); it != self.copies.end(); ++it) {
      if (it->second.body == body) {
        self.copies.erase(it);
        break;
      }
    }
    NewtonDestroyBody(self.world, body);
  }

  static int Begin(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1) {
    auto& self = *static_cast<PhysicsCopy*>(NewtonMaterialGetMaterialPairUserData(material));
    self.pairBall = static_cast<const Ball*>(NewtonBodyGetUserData(body0 == self.frame ? body1 : body0));
    return 1;
  }

  static int BallWithBall(const NewtonMaterial* material, const NewtonContact*) {
    NewtonMaterialSetContactElasticity(material, 0.4f);
    NewtonMaterialSetContactSoftness(material, 0.3f);
    return 1;
  }

  static int BallWithFrame(const NewtonMaterial* material, const NewtonContact*) {
    const auto& self = *static_cast<const PhysicsCopy*>(NewtonMaterialGetMaterialPairUserData(material));
    NewtonMaterialSetContactElasticity(material, 0.4f);
    NewtonMaterialSetContactSoftness(material, 0.5f);
    const Ball& ball = *self.pairBall;
    switch (static_cast<int>(NewtonMaterialGetBodyCollisionID(material, self.frame))) {
      case FramePart::FrontPane:
        return ball.IsInFlight() ? 0 : 1;
      case FramePart::BackPane:
        return ball.IsKnocked() ? 0 : 1;
      case FramePart::Stop1:
        return ball.PassesStop1() ? 0 : 1;
      case FramePart::Stop2:
        return ball.PassesStop2() ? 0 : 1;
      default:
        return 1;
    }
  }

  NewtonWorld* world = nullptr;
  NewtonBody* frame = nullptr;
  NewtonCollision* sphere = nullptr;
  const Ball* pairBall = nullptr;
  std::map<const NewtonBody*, Copy> copies;  // by the game's body, so the copies are made in a fixed order
};

struct Measurement {
  double gameSeconds = 0.0;
  double gameWallSeconds = 0.0;
  double physicsSeconds = 0.0;
  double physicsWallSeconds = 0.0;
  double copyWallSeconds = 0.0;  // the copy's step and bringing it up to date before it
  int ballsAtStart = 0;          // balls alive when the field counted as full
  int ballsAtEnd = 0;            // balls alive when the game's timing ended
};

// Plays one game: play is clicked and the falling balls fill the field. From the full field on the player
// shoots as fast as the tube allows, sweeping the aim, and a fixed number of frames is timed (fewer when the
// game ends first), each with one bare physics step on a copy of its scene timed beside it.
Measurement PlayHeavyGame() {
  Measurement m;
  headless::Reset();
  int phase = 0;  // 0 menu, 1 clicked, 2 playing, 3 measuring, 4 done
  int measuredFrames = 0;
  int clockAtStart = 0;
  Clock::time_point wallStart;
  PhysicsCopy copy;
  headless::SetFrameHook([&] {
    Game* game = GetGame();
    const int frame = headless::FrameCount();
    if (frame > kFrameBudget) headless::RequestWindowClose();
    if (phase == 0 && game->state == GameState::Menu) {
      headless::SetMouseMove(367 - game->mouseX, 374 - game->mouseY);
      headless::SetMouseButtons(1);
      phase = 1;
    } else if (phase == 1) {
      headless::SetMouseButtons(0);
      phase = 2;
    } else if (phase == 2 && game->state == GameState::Playing && ballCount >= kHeavyBallCount) {
      m.ballsAtStart = ballCount;  // the field is full: the timing starts
      phase = 3;
      clockAtStart = headless::Clock();
      wallStart = Clock::now();
      return;
    }
    if (phase != 3) return;
    // Between two passes the physics library alone takes a step of a copy of the scene the game is playing,
    // timed on its own; the copying and the step are left out of the game's time.
    const Clock::time_point copyStart = Clock::now();
    copy.Follow(game->world);
    const Clock::time_point physicsStart = Clock::now();
    copy.Step(kStep);
    const Clock::time_point physicsEnd = Clock::now();
    m.physicsWallSeconds += std::chrono::duration<double>(physicsEnd - physicsStart).count();
    m.copyWallSeconds += std::chrono::duration<double>(physicsEnd - copyStart).count();
    m.physicsSeconds += static_cast<double>(kStep);
    const bool playing = game->state == GameState::Playing;
    if (playing) {
      // Sweep the crosshair across the field with the left button held: a shot whenever both stops hold a
      // ball.
      headless::SetMouseMove((frame / 40) % 2 == 0 ? 3 : -3, (frame / 70) % 2 == 0 ? 2 : -2);
      headless::SetMouseButtons(1);
    }
    if (++measuredFrames < kMeasuredFrames && playing) return;
    m.gameWallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count() - m.copyWallSeconds;
    m.gameSeconds = static_cast<double>(headless::Clock() - clockAtStart) / 1000.0;
    m.ballsAtEnd = ballCount;
    phase = 4;
    headless::SetMouseButtons(0);
    headless::RequestWindowClose();
  });
  int queries = 0;
  headless::SetInputQueryHook([&queries] {
    // The game-over picture and the name entry wait on input: a letter, then Return, over and over.
    const int state = GetGame()->state;
    if (state != GameState::GameOver && state != GameState::GameEnded) return;
    headless::SetMouseButtons(0);
    const int step = (++queries / 4) % 4;
    headless::SetKeyDown(30, step == 0);
    headless::SetKeyDown(28, step == 2);
  });
  RunGame();
  headless::SetFrameHook(nullptr);
  headless::SetInputQueryHook(nullptr);
  return m;
}

void HeavyPlay(benchmark::State& state) {
  // Run from a scratch bin/ folder with the generated media beside it, as the game is laid out.
  const fs::path previous = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "tollivane-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const fs::path root = pattern;
  fs::create_directories(root / "bin");
  if (fs::exists(TOLLIVANE_BENCH_MEDIA_DIR)) fs::create_directory_symlink(TOLLIVANE_BENCH_MEDIA_DIR, root / "media");
  fs::current_path(root / "bin");

  Measurement m;
  for (auto _ : state) m = PlayHeavyGame();

  fs::current_path(previous);
  fs::remove_all(root);
  if (m.gameWallSeconds <= 0.0 || m.physicsWallSeconds <= 0.0) {
    state.SkipWithError("the game never reached a full field (are the media generated?)");
    return;
  }
  const double game = m.gameSeconds / m.gameWallSeconds;
  const double physics = m.physicsSeconds / m.physicsWallSeconds;
  state.counters["balls_at_start"] = m.ballsAtStart;
  state.counters["balls_at_end"] = m.ballsAtEnd;
  state.counters["game_s_per_wall_s"] = game;
  state.counters["physics_s_per_wall_s"] = physics;
  state.counters["game_vs_physics"] = game / physics;
  std::printf(
      "heavy play, %d to %d balls: whole game %.1f game s per wall s, physics step alone %.1f; "
      "the game runs at %.2f of the physics-alone rate\n",
      m.ballsAtStart, m.ballsAtEnd, game, physics, game / physics);
}

BENCHMARK(HeavyPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
