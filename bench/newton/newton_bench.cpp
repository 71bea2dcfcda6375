// newton_bench.cpp -- the play-field scenes in our rigid-body library, Bullet and Box2D, timed side by side
//
// Every library gets the same step (1/90 s), gravity (15.3), ball radius (0.51), mass (10), inertia (4),
// restitution (0.4), friction (0.5), and ten velocity iterations. Bullet sees the same twelve frame boxes in
// 3D; Box2D, a 2D library, sees the field's walls, floor and tube in the plane, as a reference. After the
// benchmarks a table gives the time per step of each library, our ratio to each, and the resting quality.
#include "scenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <box2d/box2d.h>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kIterations = 10;
constexpr float kFriction = 0.5f;
constexpr float kRestSpeed = 0.05f;  // units per second: a pile whose fastest ball is slower is at rest
const float kFireFrom[3] = {0.0f, -1.0f, -12.0f};

struct BallState {
  float position[3];
  float velocity[3];
};

// One library behind the few operations the scenes need.
class Engine {
 public:
  virtual ~Engine() = default;
  virtual void AddBall(const float position[3], const float velocity[3], bool fired) = 0;
  virtual void Step() = 0;
  virtual std::vector<BallState> Balls() = 0;
};

// ---- Our library: the shared scene with the game's contact rules ------------------------------------------

class OursEngine : public Engine {
 public:
  explicit OursEngine(const std::vector<scenes::Box>& boxes) : scene(boxes) {}
  void AddBall(const float position[3], const float velocity[3], bool fired) override {
    NewtonBody* ball = scene.AddBall(position, velocity);
    static_cast<scenes::BallTag*>(NewtonBodyGetUserData(ball))->inFlight = fired;
  }
  void Step() override { scene.Step(); }
  std::vector<BallState> Balls() override {
    std::vector<BallState> out;
    for (const NewtonBody* ball : scene.balls) {
      BallState state;
      float m[16];
      NewtonBodyGetMatrix(ball, m);
      NewtonBodyGetVelocity(ball, state.velocity);
      std::copy(m + 12, m + 15, state.position);
      out.push_back(state);
    }
    return out;
  }

 private:
  scenes::Scene scene;
};

// ---- Bullet ------------------------------------------------------------------------------------------------

class BulletEngine : public Engine {
 public:
  explicit BulletEngine(const std::vector<scenes::Box>& boxes)
      : dispatcher(&configuration),
        world(&dispatcher, &broadphase, &solver, &configuration),
        sphere(scenes::kBallRadius) {
    world.setGravity(btVector3(0.0f, -scenes::kGravity, 0.0f));
    world.getSolverInfo().m_numIterations = kIterations;
    // The front pane is a body of its own so a fired ball can leave it out of its collision mask.
    for (const bool front : {false, true}) {
      auto compound = std::make_unique<btCompoundShape>();
      for (const scenes::Box& box : boxes) {
        if ((box.part == scenes::kFrontPane) != front) {
          continue;
        }
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(box.size[0], box.size[1], box.size[2]) * 0.5f));
        btTransform place;
        place.setIdentity();
        place.setOrigin(btVector3(box.centre[0], box.centre[1], box.centre[2]));
        compound->addChildShape(place, shapes.back().get());
      }
      btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, compound.get());
      // Bullet multiplies the two bodies' coefficients: square roots give the game's values for every pair.
      info.m_restitution = std::sqrt(scenes::kElasticity);
      info.m_friction = std::sqrt(kFriction);
      auto body = std::make_unique<btRigidBody>(info);
      world.addRigidBody(body.get(), front ? kPaneGroup : kFrameGroup, btBroadphaseProxy::AllFilter);
      statics.push_back(std::move(body));
      shapes.push_back(std::move(compound));
    }
  }

  ~BulletEngine() override {
    for (auto& ball : balls) {
      world.removeRigidBody(ball.get());
    }
    for (auto& body : statics) {
      world.removeRigidBody(body.get());
    }
  }

  void AddBall(const float position[3], const float velocity[3], bool fired) override {
    btRigidBody::btRigidBodyConstructionInfo info(
        scenes::kBallMass, nullptr, &sphere,
        btVector3(scenes::kBallInertia, scenes::kBallInertia, scenes::kBallInertia));
    info.m_startWorldTransform.setIdentity();
    info.m_startWorldTransform.setOrigin(btVector3(position[0], position[1], position[2]));
    info.m_restitution = std::sqrt(scenes::kElasticity);
    info.m_friction = std::sqrt(kFriction);
    info.m_linearDamping = 0.2f;
    info.m_angularDamping = 0.2f;
    auto body = std::make_unique<btRigidBody>(info);
    body->setLinearVelocity(btVector3(velocity[0], velocity[1], velocity[2]));
    body->setCcdMotionThreshold(scenes::kBallRadius * 0.5f);
    body->setCcdSweptSphereRadius(scenes::kBallRadius * 0.8f);
    const int mask = fired ? (btBroadphaseProxy::AllFilter & ~kPaneGroup) : btBroadphaseProxy::AllFilter;
    world.addRigidBody(body.get(), kBallGroup, mask);
    balls.push_back(std::move(body));
  }

  void Step() override {
    world.stepSimulation(scenes::kStep, 0);
    // Balls that fell out of the game's world box are taken out, as the game does.
    std::erase_if(balls, [this](const std::unique_ptr<btRigidBody>& ball) {
      const btVector3 p = ball->getWorldTransform().getOrigin();
      if (p.y() > -20.0f && std::fabs(p.x()) < 20.0f && p.z() > -30.0f && p.z() < 10.0f) {
        return false;
      }
      world.removeRigidBody(ball.get());
      return true;
    });
  }

  std::vector<BallState> Balls() override {
    std::vector<BallState> out;
    for (const auto& ball : balls) {
      const btVector3 p = ball->getWorldTransform().getOrigin();
      const btVector3 v = ball->getLinearVelocity();
      out.push_back({{p.x(), p.y(), p.z()}, {v.x(), v.y(), v.z()}});
    }
    return out;
  }

 private:
  static constexpr int kBallGroup = 1;
  static constexpr int kFrameGroup = 2;
  static constexpr int kPaneGroup = 4;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  btSphereShape sphere;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> statics;
  std::vector<std::unique_ptr<btRigidBody>> balls;
};

// ---- Box2D (2D reference) ----------------------------------------------------------------------------------

class Box2dEngine : public Engine {
 public:
  explicit Box2dEngine(const std::vector<scenes::Box>& boxes) : world(b2Vec2(0.0f, -scenes::kGravity)) {
    b2BodyDef frameDef;
    b2Body* frame = world.CreateBody(&frameDef);
    for (const scenes::Box& box : boxes) {
      if (box.part == scenes::kFrontPane || box.part == scenes::kBackPane || box.centre[2] != 0.0f) {
        continue;  // the panes and the tube's front and back plates only bound the depth
      }
      b2PolygonShape shape;
      shape.SetAsBox(box.size[0] * 0.5f, box.size[1] * 0.5f, b2Vec2(box.centre[0], box.centre[1]), 0.0f);
      b2FixtureDef fixture;
      fixture.shape = &shape;
      fixture.friction = kFriction;
      fixture.restitution = scenes::kElasticity;
      frame->CreateFixture(&fixture);
    }
  }

  void AddBall(const float position[3], const float velocity[3], bool fired) override {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.bullet = fired;
    def.linearDamping = 0.2f;
    def.angularDamping = 0.2f;
    // A shot comes in from above at its full speed: the plane has no front.
    def.position = fired ? b2Vec2(position[0], 9.0f) : b2Vec2(position[0], position[1]);
    const float speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
    def.linearVelocity = fired ? b2Vec2(0.0f, -speed) : b2Vec2(velocity[0], velocity[1]);
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = scenes::kBallRadius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    fixture.friction = kFriction;
    fixture.restitution = scenes::kElasticity;
    body->CreateFixture(&fixture);
    b2MassData mass;
    mass.mass = scenes::kBallMass;
    mass.center = b2Vec2(0.0f, 0.0f);
    mass.I = scenes::kBallInertia;
    body->SetMassData(&mass);
    balls.push_back(body);
  }

  void Step() override {
    world.Step(scenes::kStep, kIterations, 6);
    std::erase_if(balls, [this](b2Body* ball) {
      if (ball->GetPosition().y > -20.0f) {
        return false;
      }
      world.DestroyBody(ball);
      return true;
    });
  }

  std::vector<BallState> Balls() override {
    std::vector<BallState> out;
    for (const b2Body* ball : balls) {
      const b2Vec2 p = ball->GetPosition();
      const b2Vec2 v = ball->GetLinearVelocity();
      out.push_back({{p.x, p.y, 0.0f}, {v.x, v.y, 0.0f}});
    }
    return out;
  }

 private:
  b2World world;
  std::vector<b2Body*> balls;
};

// ---- Scenes ------------------------------------------------------------------------------------------------

std::unique_ptr<Engine> Make(int library, const std::vector<scenes::Box>& boxes) {
  if (library == 0) {
    return std::make_unique<OursEngine>(boxes);
  }
  if (library == 1) {
    return std::make_unique<BulletEngine>(boxes);
  }
  return std::make_unique<Box2dEngine>(boxes);
}

const char* const kLibraryNames[3] = {"ours", "Bullet", "Box2D"};

float Fastest(Engine& engine) {
  float fastest = 0.0f;
  for (const BallState& b : engine.Balls()) {
    fastest = std::max(fastest, std::sqrt(b.velocity[0] * b.velocity[0] + b.velocity[1] * b.velocity[1] +
                                          b.velocity[2] * b.velocity[2]));
  }
  return fastest;
}

float Overlap(Engine& engine) {
  const std::vector<BallState> balls = engine.Balls();
  float largest = 0.0f;
  for (std::size_t i = 0; i < balls.size(); ++i) {
    for (std::size_t j = i + 1; j < balls.size(); ++j) {
      float d2 = 0.0f;
      for (int k = 0; k < 3; ++k) {
        const float d = balls[j].position[k] - balls[i].position[k];
        d2 += d * d;
      }
      largest = std::max(largest, 2.0f * scenes::kBallRadius - std::sqrt(d2));
    }
  }
  return largest;
}

void Spawn(Engine& engine, int index) {
  static const float points[4][6] = {{-3.5f, 6.5f, 0.0f, 8.0f, -4.0f, 0.0f},
                                     {1.25f, 7.0f, 0.0f, -3.0f, -4.0f, 0.0f},
                                     {-1.25f, 7.0f, 0.0f, 3.0f, -4.0f, 0.0f},
                                     {3.5f, 6.5f, 0.0f, -8.0f, -4.0f, 0.0f}};
  const float* point = points[(index + 1) % 4];
  engine.AddBall(point, point + 3, false);
}

void Fire(Engine& engine, int shot) {
  static const float aims[4][3] = {
      {0.0f, 0.0f, -0.8f}, {-2.5f, -2.0f, -0.8f}, {2.0f, 1.0f, -0.8f}, {-1.0f, 3.0f, -0.8f}};
  const float* aim = aims[shot % 4];
  float v[3];
  float length = 0.0f;
  for (int k = 0; k < 3; ++k) {
    v[k] = aim[k] - kFireFrom[k];
    length += v[k] * v[k];
  }
  for (float& c : v) {
    c *= scenes::kFireSpeed / std::sqrt(length);
  }
  engine.AddBall(kFireFrom, v, true);
}

struct Result {
  double secondsPerStep = 0.0;
  float overlap = 0.0f;
  int stepsToRest = -1;  // after the last ball was added; -1 when never at rest
  int balls = 0;
};
std::map<std::string, Result> results;

using Clock = std::chrono::steady_clock;

// Times the steps only; measures what the scene leaves.
template <class Script>
void RunScene(benchmark::State& state, const std::string& name, int library, const std::vector<scenes::Box>& boxes,
              Script script) {
  for (auto _ : state) {
    std::unique_ptr<Engine> engine = Make(library, boxes);
    Result result;
    double seconds = 0.0;
    int steps = 0;
    const auto step = [&](int count) {
      const auto start = Clock::now();
      for (int i = 0; i < count; ++i) {
        engine->Step();
      }
      seconds += std::chrono::duration<double>(Clock::now() - start).count();
      steps += count;
    };
    script(*engine, step, result);
    result.secondsPerStep = seconds / steps;
    result.overlap = Overlap(*engine);
    result.balls = static_cast<int>(engine->Balls().size());
    state.SetIterationTime(seconds);
    // The table keeps each scene's quickest run: the machine's other load only ever adds time.
    Result& kept = results[name + " " + kLibraryNames[library]];
    if (kept.secondsPerStep == 0.0 || result.secondsPerStep < kept.secondsPerStep) {
      kept = result;
    }
    state.counters["us_per_step"] = result.secondsPerStep * 1e6;
  }
}

// Steps until the fastest ball stays below the rest speed, up to limit steps.
template <class StepFn>
int StepsToRest(Engine& engine, StepFn&& step, int limit) {
  int restingSince = -1;
  for (int i = 0; i < limit; ++i) {
    step(1);
    if (Fastest(engine) < kRestSpeed) {
      restingSince = restingSince < 0 ? i + 1 : restingSince;
    } else {
      restingSince = -1;
    }
  }
  return restingSince;
}

// (a) 90 balls from the spawn points, one every 0.1 s, then up to 5 s to settle.
void Settle(benchmark::State& state) {
  const int library = static_cast<int>(state.range(0));
  RunScene(state, "a settle 90", library, scenes::FrameBoxes(), [](Engine& engine, auto& step, Result& result) {
    for (int i = 0; i < 90; ++i) {
      Spawn(engine, i);
      step(9);
    }
    result.stepsToRest = StepsToRest(engine, step, 450);
  });
}

// (b) The settled field (70 balls, its capacity) hit by a fired ball every 0.5 s for 5 s.
void Shots(benchmark::State& state) {
  const int library = static_cast<int>(state.range(0));
  RunScene(state, "b shots", library, scenes::FrameBoxes(), [](Engine& engine, auto& step, Result& result) {
    for (int i = 0; i < 70; ++i) {
      Spawn(engine, i);
      for (int k = 0; k < 9; ++k) {
        engine.Step();  // building the pile is not timed
      }
    }
    for (int k = 0; k < 270; ++k) {
      engine.Step();
    }
    for (int shot = 0; shot < 10; ++shot) {
      Fire(engine, shot);
      step(45);
    }
    result.stepsToRest = StepsToRest(engine, step, 450);
  });
}

// (c) count balls thrown from a grid into a field whose width grows with the count (8 units for 75 balls,
// 32 for 300), so the pile keeps its depth; the first 2 s are timed: how the cost grows with the balls.
void Wide(benchmark::State& state) {
  const int library = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const std::string name = "c wide " + std::to_string(count);
  const int perRow = count * 28 / 300;
  const float halfWidth = 0.55f * static_cast<float>(perRow) + 0.15f;
  RunScene(state, name, library, scenes::WideFieldBoxes(halfWidth), [=](Engine& engine, auto& step, Result& result) {
    for (int i = 0; i < count; ++i) {
      const float position[3] = {-halfWidth + 0.7f + 1.1f * static_cast<float>(i % perRow),
                                 -4.3f + 1.1f * static_cast<float>(i / perRow), 0.0f};
      const float thrown[3] = {(i % 2 == 0) ? 4.0f : -4.0f, 2.0f, 0.0f};
      engine.AddBall(position, thrown, false);
    }
    step(180);
    auto untimed = [&engine](int steps) {
      for (int k = 0; k < steps; ++k) {
        engine.Step();
      }
    };
    result.stepsToRest = StepsToRest(engine, untimed, 450);
  });
}

BENCHMARK(Settle)->DenseRange(0, 2)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Shots)->DenseRange(0, 2)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Wide)
    ->ArgsProduct({{0, 1, 2}, {75, 150, 300}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void PrintSummary() {
  std::printf("\n%-14s %10s %10s %10s %9s %9s   %s\n", "scene", "ours us", "Bullet us", "Box2D us", "/Bullet", "/Box2D",
              "largest overlap, steps to rest, balls left (ours | Bullet | Box2D)");
  std::vector<std::string> sceneNames;
  for (const auto& [key, value] : results) {
    const std::string scene = key.substr(0, key.rfind(' '));
    if (std::find(sceneNames.begin(), sceneNames.end(), scene) == sceneNames.end()) {
      sceneNames.push_back(scene);
    }
  }
  for (const std::string& scene : sceneNames) {
    const Result& ours = results[scene + " ours"];
    const Result& bullet = results[scene + " Bullet"];
    const Result& box2d = results[scene + " Box2D"];
    std::printf("%-14s %10.1f %10.1f %10.1f %9.3f %9.3f   %.4f %d %d | %.4f %d %d | %.4f %d %d\n", scene.c_str(),
                ours.secondsPerStep * 1e6, bullet.secondsPerStep * 1e6, box2d.secondsPerStep * 1e6,
                ours.secondsPerStep / bullet.secondsPerStep, ours.secondsPerStep / box2d.secondsPerStep,
                static_cast<double>(ours.overlap), ours.stepsToRest, ours.balls, static_cast<double>(bullet.overlap),
                bullet.stepsToRest, bullet.balls, static_cast<double>(box2d.overlap), box2d.stepsToRest, box2d.balls);
  }
  for (const char* library : kLibraryNames) {
    const double small = results[std::string("c wide 75 ") + library].secondsPerStep;
    const double large = results[std::string("c wide 300 ") + library].secondsPerStep;
    if (small > 0.0) {
      std::printf("%-7s cost of 300 balls / 75 balls: %.2f (4.00 would be linear)\n", library, large / small);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
