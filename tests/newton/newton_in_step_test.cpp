// newton_in_step_test.cpp -- bodies moved, destroyed and created by contact callbacks inside a step
#include "newton_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

using testutil::Ball;
using testutil::StaticBox;

constexpr float kStep = 1.0f / 90.0f;
constexpr int kSettleSteps = 180;   // long enough for a resting ball to fall asleep
constexpr int kComparedSteps = 60;  // past the half second after which a ball at rest falls asleep

enum class Change { Move, Destroy, Create };

struct Placed {
  float x, y, z;
  bool settled;  // there while the scene settles, so asleep when the change comes
};

// A scene of balls on a floor, and one change that a contact callback of the trigger ball makes.
struct ChangeCase {
  const char* what;
  std::vector<Placed> balls;  // in creation order, the settled ones first
  int trigger;                // an awake ball: the change is made from one of its contacts
  int target;                 // the ball moved or destroyed
  float at[3];                // where the target is moved to, or the new ball created
};

// A floor and balls in a world 40 units across. Callbacks on every ball-floor and ball-ball pair count the pairs
// reported and let a test act from inside the step; the callbacks of the tests below read and change its state.
// Each ball's force and transform callbacks are counted, and a ball leaving the world is destroyed, as the game
// does.
class InStepChanges : public ::testing::Test {
 public:
  void SetUp() override {
    world = NewtonCreate(nullptr, nullptr);
    const int ballGroup = NewtonMaterialGetDefaultGroupID(world);
    floorGroup = NewtonMaterialCreateGroupID(world);
    NewtonMaterialSetCollisionCallback(world, floorGroup, ballGroup, this, Begin, Process, nullptr);
    NewtonMaterialSetCollisionCallback(world, ballGroup, ballGroup, this, Begin, Process, nullptr);
    const float worldMin[3] = {-20, -20, -20};
    const float worldMax[3] = {20, 20, 20};
    NewtonSetWorldSize(world, worldMin, worldMax);
    NewtonSetBodyLeaveWorldEvent(world, LeaveWorld);
  }
  void TearDown() override { NewtonDestroy(world); }

  static InStepChanges& Of(const NewtonMaterial* material) {
    return *static_cast<InStepChanges*>(NewtonMaterialGetMaterialPairUserData(material));
  }
  static int Begin(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1) {
    InStepChanges& test = Of(material);
    test.body0 = body0;
    test.body1 = body1;
    ++test.reports[{body0, body1}];
    return 1;
  }
  static int Process(const NewtonMaterial* material, const NewtonContact*) {
    InStepChanges& test = Of(material);
    if (test.inProcess != nullptr) {
      test.inProcess(test);
    }
    return 1;
  }

  static InStepChanges& Of(const NewtonBody* ball) { return *static_cast<InStepChanges*>(NewtonBodyGetUserData(ball)); }
  static void CountForce(const NewtonBody* ball) {
    ++Of(ball).seen[ball].forces;
    testutil::Gravity(ball);
  }
  static void CountTransform(const NewtonBody* ball, const dFloat*) { ++Of(ball).seen[ball].transforms; }
  static void LeaveWorld(const NewtonBody* ball) { Of(ball).Destroy(ball); }
  void Destroy(const NewtonBody* ball) {
    std::erase(balls, ball);
    seen.erase(ball);
    NewtonDestroyBody(world, ball);
  }
  NewtonBody* AddBall(float x, float y, float z) {
    NewtonBody* ball = Ball(world, x, y, z);
    NewtonBodySetUserData(ball, this);
    NewtonBodySetForceAndTorqueCallback(ball, CountForce);
    NewtonBodySetTransformCallback(ball, CountTransform);
    balls.push_back(ball);
    return ball;
  }

  void Build(const std::vector<Placed>& placed) {
    floor = StaticBox(world, 0, -0.25f, 0, 8, 0.5f, 4);
    NewtonBodySetMaterialGroupID(floor, floorGroup);
    balls.clear();
    for (const Placed& p : placed) {
      if (p.settled) {
        AddBall(p.x, p.y, p.z);
      }
    }
    Step(kSettleSteps);
    for (const NewtonBody* ball : balls) {
      EXPECT_EQ(NewtonBodyGetSleepingState(ball), 1);
    }
    for (const Placed& p : placed) {
      if (!p.settled) {
        AddBall(p.x, p.y, p.z);
      }
    }
  }
  void Clear() {
    for (const NewtonBody* ball : balls) {
      NewtonDestroyBody(world, ball);
    }
    balls.clear();
    seen.clear();
    NewtonDestroyBody(world, floor);
    inProcess = nullptr;
  }
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      NewtonUpdate(world, kStep);
    }
  }
  bool InPair(const NewtonBody* body) const { return body0 == body || body1 == body; }

  void Make(Change kind) {
    float m[16];
    testutil::Translation(at[0], at[1], at[2], m);
    switch (kind) {
      case Change::Move:
        NewtonBodySetMatrix(target, m);
        break;
      case Change::Destroy:
        Destroy(target);
        break;
      case Change::Create:
        AddBall(at[0], at[1], at[2]);
        break;
    }
  }
  static void MakeOnceFromTheTrigger(InStepChanges& test) {
    if (test.armed && test.InPair(test.trigger)) {
      test.armed = false;
      test.Make(test.change);
    }
  }

  // Builds the case's scene and makes the change, from a callback of the trigger's first contact or, when not
  // inside, between steps: before the first step, or after it for a new ball, which takes part from the next
  // step only. Answers, after each step that follows, the bits of every ball's position and velocity, whether
  // it sleeps, and how many force and transform callbacks it has had.
  std::vector<std::uint32_t> Play(const ChangeCase& c, Change kind, bool inside) {
    Build(c.balls);
    trigger = balls[static_cast<std::size_t>(c.trigger)];
    target = kind == Change::Create ? nullptr : balls[static_cast<std::size_t>(c.target)];
    change = kind;
    std::copy(c.at, c.at + 3, at);
    inProcess = MakeOnceFromTheTrigger;
    std::vector<std::uint32_t> trace;
    for (int i = 0; i < kComparedSteps; ++i) {
      const bool first = i == 0;
      armed = inside && first;
      if (!inside && first && kind != Change::Create) {
        Make(kind);
      }
      Step();
      if (!inside && first && kind == Change::Create) {
        Make(kind);
      }
      EXPECT_FALSE(armed) << c.what << ": the trigger's callback did not run";
      for (const NewtonBody* ball : balls) {
        float m[16], v[3];
        NewtonBodyGetMatrix(ball, m);
        NewtonBodyGetVelocity(ball, v);
        for (const float value : {m[12], m[13], m[14], v[0], v[1], v[2]}) {
          trace.push_back(std::bit_cast<std::uint32_t>(value));
        }
        trace.push_back(static_cast<std::uint32_t>(NewtonBodyGetSleepingState(ball)));
        trace.push_back(static_cast<std::uint32_t>(seen[ball].forces));
        trace.push_back(static_cast<std::uint32_t>(seen[ball].transforms));
      }
    }
    Clear();
    return trace;
  }
  void ExpectInsideAsBetweenSteps(const std::vector<ChangeCase>& cases, Change kind) {
    for (const ChangeCase& c : cases) {
      const std::vector<std::uint32_t> between = Play(c, kind, false);
      const std::vector<std::uint32_t> inside = Play(c, kind, true);
      EXPECT_EQ(between, inside) << c.what;
    }
  }

  NewtonWorld* world = nullptr;
  int floorGroup = 0;
  NewtonBody* floor = nullptr;
  std::vector<const NewtonBody*> balls;  // in creation order; those that leave the world are gone
  struct Seen {
    int forces = 0;
    int transforms = 0;
  };
  std::map<const NewtonBody*, Seen> seen;  // callbacks each ball has had
  const NewtonBody* body0 = nullptr;       // the pair being reported
  const NewtonBody* body1 = nullptr;
  std::map<std::pair<const NewtonBody*, const NewtonBody*>, int> reports;  // begin callbacks per pair
  void (*inProcess)(InStepChanges&) = nullptr;

  const NewtonBody* trigger = nullptr;
  const NewtonBody* target = nullptr;
  Change change = Change::Move;
  float at[3] = {};
  bool armed = false;
};

// Balls on the floor's top face (y 0) and on top of one there.
constexpr float kOnFloor = 0.51f;
constexpr float kOnBall = 1.53f;

TEST_F(InStepChanges, BallMovedInsideAStepMovesAsOneMovedBeforeIt) {
  ExpectInsideAsBetweenSteps(
      {
          {"a sleeping ball along the floor",
           {{0, kOnFloor, 0, true}, {-3, kOnFloor, 0, false}},
           1,
           0,
           {2, kOnFloor, 1}},
          {"an awake ball along the floor, its floor contact reported already",
           {{2, kOnFloor, 0, false}, {-3, kOnFloor, 0, false}},
           1,
           0,
           {1, kOnFloor, 1}},
          {"an awake ball along the floor, its floor contact not reported yet",
           {{-3, kOnFloor, 0, false}, {2, kOnFloor, 0, false}},
           0,
           1,
           {1, kOnFloor, 1}},
          {"the trigger along the floor, from its own contact", {{-3, kOnFloor, 0, false}}, 0, 0, {2, kOnFloor, 1}},
          {"an awake ball onto a sleeping one",
           {{0, kOnFloor, 0, true}, {2, kOnFloor, 0, false}, {-3, kOnFloor, 0, false}},
           2,
           1,
           {0, kOnBall, 0}},
          {"an awake ball half into a sleeping one",
           {{0, kOnFloor, 0, true}, {2, kOnFloor, 0, false}, {-3, kOnFloor, 0, false}},
           2,
           1,
           {0.5f, kOnFloor, 0}},
          {"an awake ball off the floor into the air",
           {{2, kOnFloor, 0, false}, {-3, kOnFloor, 0, false}},
           1,
           0,
           {2, 3, 0}},
          {"a sleeping ball out of the world", {{0, kOnFloor, 0, true}, {-3, kOnFloor, 0, false}}, 1, 0, {0, 30, 0}},
      },
      Change::Move);
}

TEST_F(InStepChanges, BallDestroyedInsideAStepIsGoneAsOneDestroyedBeforeIt) {
  ExpectInsideAsBetweenSteps(
      {
          {"a sleeping ball carrying another",
           {{0, kOnFloor, 0, true}, {0, kOnBall, 0, true}, {-3, kOnFloor, 0, false}},
           2,
           0,
           {}},
          {"a sleeping ball beside another, which then rests on the floor alone",
           {{0, kOnFloor, 0, true}, {1.02f, kOnFloor, 0, true}, {-3, kOnFloor, 0, false}},
           2,
           0,
           {}},
          {"an awake ball carrying another, its contacts reported already",
           {{2, kOnFloor, 0, false}, {2, kOnBall, 0, false}, {-3, kOnFloor, 0, false}},
           2,
           0,
           {}},
          {"an awake ball carrying another, its contacts not reported yet",
           {{-3, kOnFloor, 0, false}, {2, kOnFloor, 0, false}, {2, kOnBall, 0, false}},
           0,
           1,
           {}},
          {"an awake ball touching a sleeping one",
           {{0, kOnFloor, 0, true}, {1.02f, kOnFloor, 0, false}, {-3, kOnFloor, 0, false}},
           2,
           1,
           {}},
          {"the trigger, from its own contact", {{0, kOnFloor, 0, true}, {-3, kOnFloor, 0, false}}, 1, 1, {}},
      },
      Change::Destroy);
}

TEST_F(InStepChanges, BallCreatedInsideAStepTakesPartFromTheNextStepAsOneCreatedAfterIt) {
  ExpectInsideAsBetweenSteps(
      {
          {"inside a sleeping ball", {{0, kOnFloor, 0, true}, {-3, kOnFloor, 0, false}}, 1, 0, {0.3f, 0.6f, 0}},
          {"inside the trigger", {{-3, kOnFloor, 0, false}}, 0, 0, {-2.7f, 0.6f, 0}},
          {"half inside the floor", {{-3, kOnFloor, 0, false}}, 0, 0, {2, 0.2f, 0}},
          {"resting on the floor", {{-3, kOnFloor, 0, false}}, 0, 0, {2, kOnFloor, 0}},
          {"in the air", {{-3, kOnFloor, 0, false}}, 0, 0, {2, 3, 0}},
          {"out of the world", {{-3, kOnFloor, 0, false}}, 0, 0, {0, 30, 0}},
      },
      Change::Create);
}

// Callbacks that act at every contact they are told of. Each stops acting after kMostActions, so a step that
// would otherwise go on for ever ends and the test fails instead of hanging.
constexpr int kMostActions = 100;
int actions = 0;

bool MayAct() { return ++actions <= kMostActions; }

void CreateInsideTheBallAndWakeIt(InStepChanges& test) {
  if (MayAct()) {
    const NewtonBody* ball = test.body0 == test.floor ? test.body1 : test.body0;
    float m[16];
    NewtonBodyGetMatrix(ball, m);
    test.AddBall(m[12] + 0.2f, m[13], m[14]);
    NewtonWorldUnfreezeBody(test.world, ball);
  }
}

void MoveTheTriggerToAndFro(InStepChanges& test) {
  if (MayAct()) {
    float m[16];
    testutil::Translation(actions % 2 == 0 ? -3.0f : -2.0f, kOnFloor, 0, m);
    NewtonBodySetMatrix(test.trigger, m);
  }
}

void MoveTheTriggerOntoTheNextBall(InStepChanges& test) {
  if (MayAct()) {
    float m[16];
    testutil::Translation(1.02f * static_cast<float>(actions % 4), kOnBall, 0, m);
    NewtonBodySetMatrix(test.trigger, m);
  }
}

void WakeEveryBall(InStepChanges& test) {
  if (MayAct()) {
    for (const NewtonBody* ball : test.balls) {
      NewtonWorldFreezeBody(test.world, ball);
      NewtonWorldUnfreezeBody(test.world, ball);
    }
  }
}

void StrikeTheTriggerHarder(InStepChanges& test) {
  if (MayAct()) {
    float m[16];
    NewtonBodyGetMatrix(test.trigger, m);
    const float dv[3] = {200.0f * static_cast<float>(actions), 0, 0};
    NewtonAddBodyImpulse(test.trigger, dv, m + 12);
  }
}

// Whatever the callbacks do, a step ends: only the bodies there when it began make pairs, and a pair is
// reported once, or twice when one of its bodies was moved after its first report.
TEST_F(InStepChanges, StepEndsWhateverItsCallbacksDo) {
  const std::vector<Placed> row = {{0, kOnFloor, 0, true},
                                   {1.02f, kOnFloor, 0, true},
                                   {2.04f, kOnFloor, 0, true},
                                   {3.06f, kOnFloor, 0, true},
                                   {-3, kOnFloor, 0, false}};
  const struct {
    const char* what;
    void (*act)(InStepChanges&);
    int reportsPerPair;
  } cases[] = {
      {"creates a ball inside the one it touches and wakes that one", CreateInsideTheBallAndWakeIt, 1},
      {"moves the trigger to and fro", MoveTheTriggerToAndFro, 2},
      {"moves the trigger onto the next ball of a row", MoveTheTriggerOntoTheNextBall, 2},
      {"wakes every ball", WakeEveryBall, 1},
      {"strikes the trigger harder toward a row", StrikeTheTriggerHarder, 1},
  };
  for (const auto& c : cases) {
    Build(row);
    trigger = balls.back();
    const std::size_t startCount = balls.size();
    reports.clear();
    actions = 0;
    inProcess = c.act;
    Step();
    EXPECT_LT(actions, kMostActions) << c.what;
    for (const auto& [pair, count] : reports) {
      EXPECT_LE(count, c.reportsPerPair) << c.what;
      for (std::size_t i = startCount; i < balls.size(); ++i) {
        EXPECT_FALSE(pair.first == balls[i] || pair.second == balls[i]) << c.what << ": a ball created in the step";
      }
    }
    Clear();
  }
}

}  // namespace
