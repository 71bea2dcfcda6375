// newton_contact_test.cpp -- material callbacks, dropped contacts, fast bodies, changes made inside a step, sleep
#include "newton_test_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using testutil::Ball;
using testutil::StaticBox;

constexpr float kStep = 1.0f / 90.0f;

void* Tag(int value) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)); }
int TagOf(const NewtonBody* body) {
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(NewtonBodyGetUserData(body)));
}

// What the callbacks of a test see and answer.
struct Recorder {
  std::vector<std::string> log;
  int beginAnswer = 1;
  int processAnswer = 1;
  unsigned dropId = 999;  // contacts with this collision ID of body1 are dropped
  const NewtonBody* body0 = nullptr;
  const NewtonBody* body1 = nullptr;
  float lastNormalSpeed = 0.0f;
  void (*inProcess)(const NewtonMaterial*, Recorder&) = nullptr;
};

int Begin(const NewtonMaterial* material, const NewtonBody* b0, const NewtonBody* b1) {
  auto& r = *static_cast<Recorder*>(NewtonMaterialGetMaterialPairUserData(material));
  r.body0 = b0;
  r.body1 = b1;
  r.log.push_back("begin " + std::to_string(TagOf(b0)) + " " + std::to_string(TagOf(b1)));
  return r.beginAnswer;
}

int Process(const NewtonMaterial* material, const NewtonContact* contact) {
  auto& r = *static_cast<Recorder*>(NewtonMaterialGetMaterialPairUserData(material));
  const unsigned id0 = NewtonMaterialGetBodyCollisionID(material, r.body0);
  const unsigned id1 = NewtonMaterialGetBodyCollisionID(material, r.body1);
  r.lastNormalSpeed = NewtonMaterialGetContactNormalSpeed(material, contact);
  r.log.push_back("process " + std::to_string(id0) + " " + std::to_string(id1));
  if (r.inProcess != nullptr) {
    r.inProcess(material, r);
  }
  if (id0 == r.dropId || id1 == r.dropId) {
    return 0;
  }
  return r.processAnswer;
}

void End(const NewtonMaterial* material) {
  static_cast<Recorder*>(NewtonMaterialGetMaterialPairUserData(material))->log.push_back("end");
}

class NewtonContacts : public ::testing::Test {
 protected:
  void SetUp() override {
    world = NewtonCreate(nullptr, nullptr);
    ballGroup = NewtonMaterialGetDefaultGroupID(world);
    boxGroup = NewtonMaterialCreateGroupID(world);
    // Registered as (box, ball): it serves ball-box contacts too.
    NewtonMaterialSetCollisionCallback(world, boxGroup, ballGroup, &recorder, Begin, Process, End);
  }
  void TearDown() override { NewtonDestroy(world); }

  NewtonBody* Box(float x, float y, float z, float dx, float dy, float dz, unsigned id, int tag) {
    NewtonBody* box = StaticBox(world, x, y, z, dx, dy, dz, id);
    NewtonBodySetMaterialGroupID(box, boxGroup);
    NewtonBodySetUserData(box, Tag(tag));
    return box;
  }
  NewtonBody* Sphere(float x, float y, float z, int tag) {
    NewtonBody* ball = Ball(world, x, y, z);
    NewtonBodySetUserData(ball, Tag(tag));
    return ball;
  }
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      NewtonUpdate(world, kStep);
    }
  }

  NewtonWorld* world = nullptr;
  int ballGroup = 0;
  int boxGroup = 0;
  Recorder recorder;
};

TEST_F(NewtonContacts, CallbacksRunPairByPairInCreationOrderWithSubShapeIds) {
  // A compound floor of two boxes with IDs 4 and 5; two balls resting across the seam and on box 5.
  float left[16], right[16];
  testutil::Translation(-1, -0.5f, 0, left);
  testutil::Translation(1, -0.5f, 0, right);
  NewtonCollision* parts[2] = {NewtonCreateBox(world, 2, 1, 2, left), NewtonCreateBox(world, 2, 1, 2, right)};
  NewtonConvexCollisionSetUserID(parts[0], 4);
  NewtonConvexCollisionSetUserID(parts[1], 5);
  NewtonCollision* compound = NewtonCreateCompoundCollision(world, 2, parts);
  NewtonBody* floor = NewtonCreateBody(world, compound);
  NewtonReleaseCollision(world, compound);
  NewtonReleaseCollision(world, parts[0]);
  NewtonReleaseCollision(world, parts[1]);
  NewtonBodySetMaterialGroupID(floor, boxGroup);
  NewtonBodySetUserData(floor, Tag(1));
  Sphere(0, 0.5f, 0, 2);  // on the seam: touches both boxes
  Sphere(1.5f, 0.5f, 0, 3);
  Step();
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"begin 1 2", "process 4 0", "process 5 0", "end", "begin 1 3",
                                                    "process 5 0", "end"}));
}

TEST_F(NewtonContacts, DroppedPairsAndContactsLetBodiesPass) {
  const struct {
    int beginAnswer;
    int processAnswer;
    bool passes;
  } cases[] = {{1, 1, false}, {0, 1, true}, {1, 0, true}};
  for (const auto& c : cases) {
    recorder.beginAnswer = c.beginAnswer;
    recorder.processAnswer = c.processAnswer;
    NewtonBody* floor = Box(0, -0.25f, 0, 4, 0.5f, 4, 0, 1);
    NewtonBody* ball = Sphere(0, 1, 0, 2);
    Step(90);
    EXPECT_EQ(testutil::PositionY(ball) < -1.0f, c.passes) << c.beginAnswer << c.processAnswer;
    NewtonDestroyBody(world, ball);
    NewtonDestroyBody(world, floor);
  }
}

TEST_F(NewtonContacts, NormalSpeedIsPositiveWhenClosing) {
  Box(0, -0.25f, 0, 4, 0.5f, 4, 0, 1);
  NewtonBody* ball = Sphere(0, 0.52f, 0, 2);
  const float down[3] = {0, -3, 0};
  NewtonBodySetVelocity(ball, down);
  Step();
  EXPECT_NEAR(recorder.lastNormalSpeed, 3.0f, 0.01f);
}

TEST_F(NewtonContacts, FastBallBouncesWhereItMeetsAThinPaneAndPassesOnlyWhenDropped) {
  // Starting points a fraction of a step apart, so the pane is met at different points of a step. A kept pane
  // turns the ball where it touches its face (centre at 0.55 - 0.51), never before, and sends it back.
  const struct {
    float speed;
    float start;
    bool dropped;
  } cases[] = {{20, -4.0f, false},  {62, -8.0f, false},  {62, -8.23f, false}, {62, -8.46f, false},
               {150, -8.0f, false}, {150, -8.9f, false}, {62, -8.0f, true}};
  for (const auto& c : cases) {
    recorder.dropId = c.dropped ? 1u : 999u;
    NewtonBody* pane = Box(0, 0, 0.775f, 8, 10, 0.45f, 1, 1);
    NewtonBody* ball = Ball(world, 0, 0, c.start, 0.51f, false);
    NewtonBodySetUserData(ball, Tag(2));
    const float v[3] = {0, 0, c.speed};
    NewtonBodySetVelocity(ball, v);
    float furthest = -100.0f;
    for (int i = 0; i < 60; ++i) {
      Step();
      furthest = std::max(furthest, testutil::PositionZ(ball));
    }
    float after[3];
    NewtonBodyGetVelocity(ball, after);
    if (c.dropped) {
      EXPECT_GT(furthest, 2.0f) << c.speed;
    } else {
      EXPECT_NEAR(furthest, 0.55f - 0.51f, 0.01f) << c.speed << " from " << c.start;
      EXPECT_LT(after[2], -1.0f) << c.speed << " from " << c.start;
    }
    NewtonDestroyBody(world, ball);
    NewtonDestroyBody(world, pane);
  }
}

TEST_F(NewtonContacts, BallHeldAgainWhilePassingAPaneLeavesItByTheFarSide) {
  // A pane from z -1 to -0.55 lets the ball in from the front; its contacts are kept again once the centre is
  // at holdAt, when the ball moves at speed along z (turned back when negative). It must come out behind the
  // pane (centre beyond -0.55 + 0.51), never be pushed back out of the front.
  const struct {
    float holdAt;
    float speed;
  } cases[] = {
      {-1.6f, 30.0f},   // held before it overlaps: a plain contact, the ball stays in front
      {-1.05f, 30.0f},  // overlapping, centre still in front of the pane
      {-0.9f, 30.0f},   // centre in the front half
      {-0.65f, 30.0f},  // centre in the back half
      {-0.9f, 0.0f},    // stopped inside
      {-0.8f, -10.0f},  // turned back inside
  };
  for (const auto& c : cases) {
    recorder.dropId = 1;
    NewtonBody* pane = Box(0, 0, -0.775f, 8, 10, 0.45f, 1, 1);
    NewtonBody* ball = Ball(world, 0, 0, -3.0f, 0.51f, false);
    NewtonBodySetUserData(ball, Tag(2));
    const float in[3] = {0, 0, 3};
    NewtonBodySetVelocity(ball, in);
    bool held = false;
    float nearest = 100.0f;
    for (int i = 0; i < 240; ++i) {
      Step();
      const float z = testutil::PositionZ(ball);
      if (!held && z >= c.holdAt) {
        held = true;
        recorder.dropId = 999;
        const float now[3] = {0, 0, c.speed};
        NewtonBodySetVelocity(ball, now);
      }
      if (held) {
        nearest = std::min(nearest, z);
      }
    }
    const float z = testutil::PositionZ(ball);
    if (c.holdAt < -1.0f - 0.51f) {
      EXPECT_LT(z, -1.0f - 0.51f + 0.01f) << "held at " << c.holdAt;
    } else {
      EXPECT_GT(z, -0.55f + 0.51f - 0.01f) << "held at " << c.holdAt << " speed " << c.speed;
      EXPECT_GT(nearest, c.holdAt - 0.1f) << "pushed back toward the front, held at " << c.holdAt;
    }
    NewtonDestroyBody(world, ball);
    NewtonDestroyBody(world, pane);
  }
}

TEST(NewtonFastBalls, BallAtFiringSpeedNeverPassesThroughAnother) {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  NewtonBody* target = Ball(world, 0, 0, 0, 0.51f, false);
  NewtonBody* shot = Ball(world, 0.3f, 0, -6, 0.51f, false);
  const float v[3] = {0, 0, 62};
  NewtonBodySetVelocity(shot, v);
  for (int i = 0; i < 30; ++i) {
    NewtonUpdate(world, kStep);
    EXPECT_LT(testutil::PositionZ(shot), testutil::PositionZ(target));
  }
  float tv[3];
  NewtonBodyGetVelocity(target, tv);
  EXPECT_GT(tv[2], 10.0f);
  NewtonDestroy(world);
}

// The launcher: a contact with the box of ID 5 moves the ball away and fires it.
void Launch(const NewtonMaterial* material, Recorder& r) {
  if (NewtonMaterialGetBodyCollisionID(material, r.body0) != 5) {
    return;
  }
  float m[16];
  testutil::Translation(0, 20, 0, m);
  NewtonBodySetMatrix(r.body1, m);
  const float v[3] = {1, 0, 0};
  NewtonBodySetVelocity(r.body1, v);
}

TEST_F(NewtonContacts, ContactComputedBeforeAMoveDoesNotActOnTheMovedBody) {
  Box(0, -0.25f, 0, 4, 0.5f, 4, 5, 1);  // launcher
  Box(0, 1.25f, 0, 4, 0.5f, 4, 0, 2);   // a lid the ball touches too, listed after the launcher
  NewtonBody* ball = Ball(world, 0, 0.5f, 0, 0.5f, false);
  NewtonBodySetUserData(ball, Tag(3));
  recorder.inProcess = Launch;
  Step();
  float m[16], v[3];
  NewtonBodyGetMatrix(ball, m);
  NewtonBodyGetVelocity(ball, v);
  EXPECT_NEAR(m[12], kStep, 1e-4f);  // moved from the new place at the new speed, pushed by nothing
  EXPECT_NEAR(m[13], 20.0f, 1e-4f);
  EXPECT_NEAR(v[0], 1.0f, 0.01f);
  EXPECT_NEAR(v[1], 0.0f, 1e-4f);
  // The lid's contact was computed before the move: it is not reported to the rules either.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"begin 1 3", "process 5 0", "end", "begin 2 3", "end"}));
}

NewtonWorld* blastWorld = nullptr;
void PushAway(const NewtonBody* body) {
  float mass, ixx, iyy, izz, m[16];
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  if (mass > 0.0f) {
    NewtonBodyGetMatrix(body, m);
    const float dv[3] = {0, 5, 0};
    NewtonAddBodyImpulse(body, dv, m + 12);
  }
}
void Blast(const NewtonMaterial*, Recorder&) { NewtonWorldForEachBodyDo(blastWorld, PushAway); }

TEST_F(NewtonContacts, ImpulsesFromABodySweepInsideAContactActInTheStep) {
  Box(0, -0.25f, 0, 4, 0.5f, 4, 0, 1);
  NewtonBody* onFloor = Sphere(0, 0.51f, 0, 2);
  NewtonBody* away = Sphere(10, 0.51f, 0, 3);
  blastWorld = world;
  recorder.inProcess = Blast;
  Step();
  recorder.inProcess = nullptr;
  for (const NewtonBody* body : {onFloor, away}) {
    float v[3];
    NewtonBodyGetVelocity(body, v);
    EXPECT_GT(v[1], 4.0f);
  }
}

// A strike given to a resting ball from inside a contact callback of another pair, once armed.
struct Strike {
  const NewtonBody* ball = nullptr;
  float impulse[3] = {};
  bool armed = false;
} strike;
void StrikeOnce(const NewtonMaterial*, Recorder&) {
  if (strike.armed) {
    strike.armed = false;
    float m[16];
    NewtonBodyGetMatrix(strike.ball, m);
    NewtonAddBodyImpulse(strike.ball, strike.impulse, m + 12);
  }
}

// A sleeping ball struck inside a step, as a blast does from a contact callback, moves in that step exactly
// as when struck just before it: with its contacts, and those of whatever it wakes, not through the floor.
TEST_F(NewtonContacts, BallStruckInsideAStepMovesAsOneStruckBeforeIt) {
  const struct {
    const char* what;
    float impulse[3];
    bool carrying;   // a ball rests on top of the struck one
    bool neighbour;  // a ball rests beside it, just apart: an island of its own
  } cases[] = {{"pressed into the floor", {0, -3, 0}, false, false},
               {"pressed while carrying a ball", {0, -3, 0}, true, false},
               {"knocked toward a resting ball", {3, 0, 0}, false, true}};
  for (const auto& c : cases) {
    std::vector<float> results[2];
    for (const bool inside : {false, true}) {
      NewtonBody* floor = Box(0, -0.25f, 0, 8, 0.5f, 4, 0, 1);
      std::vector<NewtonBody*> balls = {Sphere(0, 0.51f, 0, 2)};
      if (c.carrying) {
        balls.push_back(Sphere(0, 1.53f, 0, 3));
      }
      if (c.neighbour) {
        balls.push_back(Sphere(1.04f, 0.51f, 0, 4));
      }
      Step(180);
      for (const NewtonBody* ball : balls) {
        ASSERT_EQ(NewtonBodyGetSleepingState(ball), 1) << c.what;
      }
      balls.push_back(Sphere(-3, 0.51f, 0, 5));  // awake: its floor contact runs the callback
      strike = {balls.front(), {c.impulse[0], c.impulse[1], c.impulse[2]}, true};
      recorder.inProcess = StrikeOnce;
      if (!inside) {
        StrikeOnce(nullptr, recorder);
      }
      for (int i = 0; i < 10; ++i) {
        strike.armed = inside && i == 0;
        Step();
        EXPECT_FALSE(strike.armed) << c.what;
        EXPECT_GT(testutil::PositionY(balls.front()), 0.51f - 0.005f) << c.what << (inside ? ", inside" : "");
        for (const NewtonBody* ball : balls) {
          float m[16], v[3];
          NewtonBodyGetMatrix(ball, m);
          NewtonBodyGetVelocity(ball, v);
          results[inside ? 1 : 0].insert(results[inside ? 1 : 0].end(), m + 12, m + 15);
          results[inside ? 1 : 0].insert(results[inside ? 1 : 0].end(), v, v + 3);
        }
      }
      recorder.inProcess = nullptr;
      for (NewtonBody* body : balls) {
        NewtonDestroyBody(world, body);
      }
      NewtonDestroyBody(world, floor);
    }
    EXPECT_EQ(results[0], results[1]) << c.what;
  }
}

TEST_F(NewtonContacts, RestingIslandFreezesAndReportsNothing) {
  Box(0, -0.25f, 0, 8, 0.5f, 4, 0, 1);
  NewtonBody* a = Sphere(0, 0.51f, 0, 2);
  NewtonBody* b = Sphere(1.02f, 0.51f, 0, 3);
  Step(180);
  EXPECT_EQ(NewtonBodyGetSleepingState(a), 1);
  EXPECT_EQ(NewtonBodyGetSleepingState(b), 1);
  recorder.log.clear();
  Step(10);
  EXPECT_TRUE(recorder.log.empty());
  const float before = testutil::PositionY(a);
  Step(10);
  EXPECT_EQ(testutil::PositionY(a), before);
}

TEST_F(NewtonContacts, FrozenIslandWakesWholeOnEveryDisturbance) {
  const float up[3] = {0, 1, 0};
  const float centre[3] = {0, 0.51f, 0};
  float lifted[16];
  testutil::Translation(0, 0.6f, 0, lifted);
  const struct {
    const char* what;
    int kind;
  } cases[] = {{"unfreeze", 0}, {"velocity", 1}, {"impulse", 2}, {"matrix", 3}, {"destroy", 4}, {"landing", 5}};
  for (const auto& c : cases) {
    NewtonBody* floor = Box(0, -0.25f, 0, 8, 0.5f, 4, 0, 1);
    NewtonBody* a = Sphere(0, 0.51f, 0, 2);
    NewtonBody* b = Sphere(1.02f, 0.51f, 0, 3);
    NewtonBody* far = Sphere(-3.0f, 0.51f, 0, 4);  // its own island
    Step(180);
    ASSERT_EQ(NewtonBodyGetSleepingState(b), 1) << c.what;
    NewtonBody* dropped = nullptr;
    switch (c.kind) {
      case 0:
        NewtonWorldUnfreezeBody(world, a);
        break;
      case 1:
        NewtonBodySetVelocity(a, up);
        break;
      case 2:
        NewtonAddBodyImpulse(a, up, centre);
        break;
      case 3:
        NewtonBodySetMatrix(a, lifted);
        break;
      case 4:
        NewtonDestroyBody(world, a);
        a = nullptr;
        break;
      default:
        dropped = Sphere(0, 1.6f, 0, 5);
        break;
    }
    Step(c.kind == 5 ? 12 : 1);  // the dropped ball lands within 0.1 s
    EXPECT_EQ(NewtonBodyGetSleepingState(b), 0) << c.what;
    EXPECT_EQ(NewtonBodyGetSleepingState(far), 1) << c.what;
    for (NewtonBody* body : {a, b, far, dropped, floor}) {
      if (body != nullptr) {
        NewtonDestroyBody(world, body);
      }
    }
  }
}

TEST_F(NewtonContacts, FreezeBodyStopsIt) {
  NewtonBody* ball = Sphere(0, 5, 0, 2);
  Step(5);
  NewtonWorldFreezeBody(world, ball);
  const float y = testutil::PositionY(ball);
  Step(5);
  EXPECT_EQ(NewtonBodyGetSleepingState(ball), 1);
  EXPECT_EQ(testutil::PositionY(ball), y);
}

}  // namespace
