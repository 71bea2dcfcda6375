// newton_api_test.cpp -- the rigid-body library's API: bodies, callbacks, Euler angles, ray casts, world size
#include "newton_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using testutil::Ball;
using testutil::StaticBox;

// Ninety steps make one second of simulated time, so 360 updates are four seconds.
constexpr float kStep = 1.0f / 90.0f;

// The usage example: a ball dropped onto a static floor comes to rest on it.
TEST(NewtonWorld, BallDroppedOnFloorComesToRest) {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  // The box is centred at y = -1 and 2 high, which puts its top face at y = 0.
  NewtonBody* floor = StaticBox(world, 0, -1, 0, 10, 2, 10);
  NewtonBody* ball = Ball(world, 0, 3, 0);
  for (int i = 0; i < 360; ++i) {
    NewtonUpdate(world, kStep);
  }
  EXPECT_NEAR(testutil::PositionY(ball), 0.51f, 0.01f);
  // PositionY reads 0 for a box asked for at y = -1, so its result cannot be taken as the centre
  // of such a box.
  EXPECT_EQ(testutil::PositionY(floor), 0.0f);
  NewtonDestroy(world);
}

TEST(NewtonEuler, AnglesRoundTripIncludingGimbalLock) {
  // The two cases with a y angle of a quarter turn are gimbal lock: x and z then turn about the
  // same line, and only their combination can be recovered.
  const float cases[][3] = {{0.3f, -0.7f, 1.1f},       {-2.5f, 0.2f, -3.0f}, {1.0f, 1.5707964f, 0.0f},
                            {0.4f, -1.5707964f, 0.0f}, {0.0f, 0.0f, 0.0f},   {3.0f, 1.2f, -0.1f}};
  for (const auto& angles : cases) {
    float m[16];
    for (float& v : m) {
      // Filling the matrix with 99 exposes an entry that NewtonSetEulerAngle leaves unwritten.
      v = 99.0f;
    }
    NewtonSetEulerAngle(angles, m);
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[7], 0.0f);
    EXPECT_EQ(m[11], 0.0f);
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[13], 0.0f);
    EXPECT_EQ(m[14], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
    float back[3];
    NewtonGetEulerAngle(m, back);
    float again[16];
    NewtonSetEulerAngle(back, again);
    for (int i = 0; i < 16; ++i) {
      // Matrices are compared because different angle triples can describe the same rotation,
      // above all at gimbal lock.
      EXPECT_NEAR(again[i], m[i], 2e-3f) << "entry " << i << " of " << angles[0] << " " << angles[1];
    }
    // Away from gimbal lock the angles themselves must come back; this holds for four of the six
    // cases.
    if (std::fabs(angles[1]) < 1.5f) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(back[k], angles[k], 1e-4f);
      }
    }
  }
}

TEST(NewtonEuler, TurnsAboutXThenYThenZInTheEnginesSense) {
  // About z a quarter turn takes x to y; about x it takes y to z; about y it takes z to x.
  const struct {
    float angles[3];
    int row;
    float expected[3];
  } cases[] = {{{0, 0, 1.5707964f}, 0, {0, 1, 0}},
               {{1.5707964f, 0, 0}, 1, {0, 0, 1}},
               {{0, 1.5707964f, 0}, 2, {1, 0, 0}},
               // x first, then z: y goes to z under x and stays there under z.
               {{1.5707964f, 0, 1.5707964f}, 1, {0, 0, 1}}};
  for (const auto& c : cases) {
    float m[16];
    NewtonSetEulerAngle(c.angles, m);
    for (int k = 0; k < 3; ++k) {
      // Row r shows where axis r ends up. In the last case, turning about z first would take y to
      // -x and leave it there, giving (-1, 0, 0), so the expected (0, 0, 1) pins down the order.
      EXPECT_NEAR(m[c.row * 4 + k], c.expected[k], 1e-6f);
    }
  }
}

TEST(NewtonBody, NewBodyIsStaticAtIdentityUntilGivenMass) {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  NewtonCollision* sphere = NewtonCreateSphere(world, 1, 1, 1, nullptr);
  NewtonBody* body = NewtonCreateBody(world, sphere);
  // The creator gives up its hold while the body still uses the shape, so the body has to keep it
  // alive.
  NewtonReleaseCollision(world, sphere);
  // The gravity callback is set before there is any mass, so the two updates below differ only in
  // the mass.
  NewtonBodySetForceAndTorqueCallback(body, testutil::Gravity);
  float m[16];
  NewtonBodyGetMatrix(body, m);
  for (int i = 0; i < 16; ++i) {
    // Every fifth entry (0, 5, 10, 15) is on the diagonal of a 4 by 4 matrix.
    EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f);
  }
  // Starting at -1 shows that the call really writes the 0 that is expected.
  float mass = -1, ixx = -1, iyy = -1, izz = -1;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  EXPECT_EQ(mass, 0.0f);
  NewtonUpdate(world, kStep);
  EXPECT_EQ(testutil::PositionY(body), 0.0f);

  // The three inertias differ so that a swapped axis would show up in iyy.
  NewtonBodySetMassMatrix(body, 10, 4, 5, 6);
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  EXPECT_EQ(mass, 10.0f);
  EXPECT_EQ(iyy, 5.0f);
  NewtonUpdate(world, kStep);
  EXPECT_LT(testutil::PositionY(body), 0.0f);
  NewtonDestroy(world);
}

// The callbacks are given no context pointer for a test's own data, so they count in globals, and
// a test must reset these before it updates the world.
int forceCalls = 0;
int transformCalls = 0;
void PushOnce(const NewtonBody* body) {
  ++forceCalls;
  // Later steps add no force, which reveals whether the first one is carried over.
  if (forceCalls == 1) {
    const float force[3] = {90.0f, 0.0f, 0.0f};  // 9 units/s^2 for a mass of 10
    NewtonBodyAddForce(body, force);
  }
}
void CountTransform(const NewtonBody*, const float*) { ++transformCalls; }

TEST(NewtonBody, ForceActsForOneStepAndCallbacksRunOncePerStep) {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  NewtonBody* ball = Ball(world, 0, 0, 0, 0.5f, false);
  NewtonBody* fixed = StaticBox(world, 0, -10, 0, 1, 1, 1);
  NewtonBodySetForceAndTorqueCallback(ball, PushOnce);
  NewtonBodySetTransformCallback(ball, CountTransform);
  NewtonBodySetTransformCallback(fixed, CountTransform);
  forceCalls = transformCalls = 0;
  for (int i = 0; i < 3; ++i) {
    NewtonUpdate(world, kStep);
  }
  EXPECT_EQ(forceCalls, 3);
  // A report for the static box as well would have raised the count above 3.
  EXPECT_EQ(transformCalls, 3);  // the static box never moved
  float v[3];
  NewtonBodyGetVelocity(ball, v);
  // One step gives 90 / 10 * 1/90 = 0.1; a force that stayed on for all three steps would give
  // about 0.3.
  EXPECT_NEAR(v[0], 9.0f * kStep, 1e-3f);  // damping takes a little
  NewtonDestroy(world);
}

TEST(NewtonBody, ImpulseChangesThePointVelocity) {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  NewtonBody* ball = Ball(world, 1, 2, 3, 0.5f, false);
  const float dv[3] = {0.0f, 0.0f, 2.0f};
  const float centre[3] = {1, 2, 3};
  // The vector is a change of velocity, not a momentum: at the centre the ball gains 2.0 without
  // any division by its mass.
  NewtonAddBodyImpulse(ball, dv, centre);
  float v[3], w[3];
  NewtonBodyGetVelocity(ball, v);
  NewtonBodyGetOmega(ball, w);
  EXPECT_FLOAT_EQ(v[2], 2.0f);
  EXPECT_EQ(w[0], 0.0f);
  // Off the centre part of the change goes into turning, and the struck point still gains exactly dv.
  const float rim[3] = {1.5f, 2, 3};
  NewtonAddBodyImpulse(ball, dv, rim);
  float v2[3];
  NewtonBodyGetVelocity(ball, v2);
  NewtonBodyGetOmega(ball, w);
  const float pointSpeedZ = v2[2] + (w[0] * 0.0f - w[1] * 0.5f);  // (w x r).z with r = (0.5, 0, 0)
  // The ball already moves at 2.0 from the first impulse, so that is subtracted before comparing
  // with dv.
  EXPECT_NEAR(pointSpeedZ - 2.0f, 2.0f, 1e-4f);
  EXPECT_LT(v2[2] - 2.0f, 2.0f);
  NewtonDestroy(world);
}

std::vector<std::string> visits;
void RecordVisit(const NewtonBody* body) {
  visits.push_back(std::to_string(reinterpret_cast<std::uintptr_t>(NewtonBodyGetUserData(body))));
}

TEST(NewtonWorld, ForEachBodyVisitsInCreationOrder) {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  std::vector<NewtonBody*> bodies;
  for (int i = 0; i < 5; ++i) {
    bodies.push_back(Ball(world, static_cast<float>(i) * 3.0f, 0, 0));
    // The user data pointer carries a plain number, and tags start at 1 so that none equals a null
    // pointer.
    NewtonBodySetUserData(bodies.back(), reinterpret_cast<void*>(static_cast<std::uintptr_t>(i + 1)));
  }
  // Removing the second body leaves a gap in the middle, and the others must keep their order
  // around it.
  NewtonDestroyBody(world, bodies[1]);
  visits.clear();
  NewtonWorldForEachBodyDo(world, RecordVisit);
  EXPECT_EQ(visits, (std::vector<std::string>{"1", "3", "4", "5"}));
  NewtonDestroy(world);
}

struct RayHit {
  int body;
  int id;
  float t;
  float normal[3];
};
std::vector<RayHit> rayHits;
// The filter's answer becomes the upper bound on t for later hits. 1.1 lies beyond the end of the
// segment, so it excludes nothing, and a negative value makes RecordRay answer with the hit's own
// t.
float rayAnswer = 1.1f;
dFloat RecordRay(const NewtonBody* body, const dFloat* normal, int id, void*, dFloat t) {
  rayHits.push_back({static_cast<int>(reinterpret_cast<std::uintptr_t>(NewtonBodyGetUserData(body))),
                     id,
                     t,
                     {normal[0], normal[1], normal[2]}});
  return rayAnswer < 0.0f ? t : rayAnswer;
}

TEST(NewtonRayCast, ReportsBodiesInCreationOrderAndHonoursTheFilterBound) {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  // The far box is created first on purpose: it is reported before the nearer ball, so the
  // filter's answer to it decides whether the ball is reported at all.
  NewtonBody* far = StaticBox(world, 6, 0, 0, 1, 1, 1, 7);  // entered at x 5.5, t 0.75
  NewtonBody* near = Ball(world, 2, 0, 0, 0.5f, false);     // entered at x 1.5, t 0.25
  NewtonBody* off = Ball(world, 2, 3, 0, 0.5f, false);      // not on the segment
  NewtonBodySetUserData(far, reinterpret_cast<void*>(1));
  NewtonBodySetUserData(near, reinterpret_cast<void*>(2));
  NewtonBodySetUserData(off, reinterpret_cast<void*>(3));
  const float p0[3] = {-0.5f, 0, 0};
  const float p1[3] = {7.5f, 0, 0};

  // The box answers first at t = 0.75, then the ball at 0.25 is reported only if that is within
  // the bound. Answers of 1.1, 0.75 and 0.5 let it through, while 0.0 and 0.1 shut it out.
  const struct {
    float answer;  // negative: answer the hit's own t
    std::vector<int> bodies;
  } cases[] = {{1.1f, {1, 2}}, {0.0f, {1}}, {-1.0f, {1, 2}}, {0.5f, {1, 2}}, {0.1f, {1}}};
  for (const auto& c : cases) {
    rayHits.clear();
    rayAnswer = c.answer;
    NewtonWorldRayCast(world, p0, p1, RecordRay, nullptr);
    std::vector<int> seen;
    for (const RayHit& hit : rayHits) {
      seen.push_back(hit.body);
    }
    EXPECT_EQ(seen, c.bodies) << "answer " << c.answer;
  }
  rayAnswer = 1.1f;
  rayHits.clear();
  NewtonWorldRayCast(world, p0, p1, RecordRay, nullptr);
  // This must stop the test on failure, since the lines below index both hits.
  ASSERT_EQ(rayHits.size(), 2u);
  EXPECT_EQ(rayHits[0].id, 7);
  EXPECT_NEAR(rayHits[0].t, 0.75f, 1e-5f);
  // The normal faces back toward the start of the ray, which travels along +x.
  EXPECT_NEAR(rayHits[0].normal[0], -1.0f, 1e-5f);
  EXPECT_NEAR(rayHits[1].t, 0.25f, 1e-5f);
  EXPECT_NEAR(rayHits[1].normal[0], -1.0f, 1e-5f);
  NewtonDestroy(world);
}

TEST(NewtonRayCast, SegmentAlongTheTopFacesOfBoxesMissesThem) {
  // The danger line runs exactly along the top of the walls and panes: that is no hit.
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  StaticBox(world, -5.5f, 0, 0, 3, 10, 2);
  StaticBox(world, 0, 0, 0.775f, 8, 10, 0.45f);
  NewtonBody* ball = Ball(world, 1, 5.3f, 0, 0.51f, false);
  const float p0[3] = {-4, 5, 0};
  const float p1[3] = {4, 5, 0};
  rayHits.clear();
  rayAnswer = 1.1f;
  NewtonWorldRayCast(world, p0, p1, RecordRay, nullptr);
  ASSERT_EQ(rayHits.size(), 1u);
  // The segment passes 0.3 below the ball's centre, so 0.09 is 0.3 squared and the half chord is
  // about 0.412. The ray enters at x = 1 - 0.412 = 0.588, which is t = 4.588 / 8, or about 0.573.
  EXPECT_NEAR(rayHits[0].t, (1.0f - std::sqrt(0.51f * 0.51f - 0.09f) + 4.0f) / 8.0f, 1e-5f);
  // The same ray is cast again without the ball, so a report now could only come from a box.
  NewtonDestroyBody(world, ball);
  rayHits.clear();
  NewtonWorldRayCast(world, p0, p1, RecordRay, nullptr);
  EXPECT_TRUE(rayHits.empty());
  NewtonDestroy(world);
}

int leaveReports = 0;
// The body is destroyed from inside its own leave event, while NewtonUpdate is still running, so
// the update must not touch it afterwards.
void DestroyLeaver(const NewtonBody* body) {
  ++leaveReports;
  NewtonDestroyBody(NewtonBodyGetWorld(body), body);
}
void CountLeaver(const NewtonBody*) { ++leaveReports; }

TEST(NewtonWorld, BodyLeavingTheWorldIsReportedOnce) {
  // The first round leaves the body in the world after the event, the second destroys it there.
  for (bool destroy : {false, true}) {
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    const float lo[3] = {-5, -5, -5};
    const float hi[3] = {5, 5, 5};
    NewtonSetWorldSize(world, lo, hi);
    NewtonSetBodyLeaveWorldEvent(world, destroy ? DestroyLeaver : CountLeaver);
    NewtonBody* faller = Ball(world, 0, 0, 0);
    NewtonBody* stayer = Ball(world, 3, 0, 0, 0.5f, false);
    (void)faller;
    leaveReports = 0;
    for (int i = 0; i < 120; ++i) {
      NewtonUpdate(world, kStep);
    }
    // The faller stays outside for the remaining steps of the first round, yet it must not be
    // reported again.
    EXPECT_EQ(leaveReports, 1);
    visits.clear();
    NewtonBodySetUserData(stayer, reinterpret_cast<void*>(9));
    NewtonWorldForEachBodyDo(world, RecordVisit);
    // Only the stayer is left if the event destroyed the faller; otherwise both bodies are still
    // listed.
    EXPECT_EQ(visits.size(), destroy ? 1u : 2u);
    NewtonDestroy(world);
  }
}

TEST(NewtonMaterial, GroupsAreDistinctAndDefaultIsZero) {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  const int a = NewtonMaterialCreateGroupID(world);
  const int b = NewtonMaterialCreateGroupID(world);
  EXPECT_EQ(NewtonMaterialGetDefaultGroupID(world), 0);
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  NewtonBody* ball = Ball(world, 0, 0, 0);
  // A new body starts in the default group until it is given another.
  EXPECT_EQ(NewtonBodyGetMaterialGroupID(ball), 0);
  NewtonBodySetMaterialGroupID(ball, b);
  EXPECT_EQ(NewtonBodyGetMaterialGroupID(ball), b);
  EXPECT_EQ(NewtonBodyGetWorld(ball), world);
  NewtonDestroy(world);
}

// This is the number of live blocks, up on each allocation and down on each free, so 0 means that
// everything was returned.
int allocations = 0;
void* CountingAlloc(int size) {
  ++allocations;
  return ::operator new(static_cast<std::size_t>(size));
}
void CountingFree(void* p, int) {
  --allocations;
  ::operator delete(p);
}

TEST(NewtonWorld, DestroyFreesEveryBodyAndShapeThroughTheAllocator) {
  allocations = 0;
  NewtonWorld* world = NewtonCreate(CountingAlloc, CountingFree);
  // NewtonDestroy has to free this shape although its creator still holds it.
  NewtonCollision* kept = NewtonCreateSphere(world, 1, 1, 1, nullptr);  // never released by its creator
  NewtonCreateBody(world, kept);
  Ball(world, 0, 3, 0);
  StaticBox(world, 0, -3, 0, 1, 1, 1);
  // Without this check the final 0 would also pass if the library ignored the supplied allocator.
  EXPECT_GT(allocations, 0);
  // One step is run so that memory taken while simulating is counted too.
  NewtonUpdate(world, kStep);
  NewtonDestroy(world);
  EXPECT_EQ(allocations, 0);
}

}  // namespace

namespace {

bool Finite(const NewtonBody* body) {
  float m[16], v[3], w[3];
  NewtonBodyGetMatrix(body, m);
  NewtonBodyGetVelocity(body, v);
  NewtonBodyGetOmega(body, w);
  for (float x : m) {
    if (!std::isfinite(x)) return false;
  }
  // One sum covers all six values, because a NaN or infinity in any of them leaves the sum
  // non-finite; opposite infinities add up to NaN.
  return std::isfinite(v[0] + v[1] + v[2] + w[0] + w[1] + w[2]);
}

TEST(NewtonWorld, AwkwardCallOrdersAndPlacementsStayFinite) {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  NewtonUpdate(world, kStep);  // an empty world
  NewtonUpdate(world, 0.0f);   // no time: nothing happens
  StaticBox(world, 0, -1, 0, 10, 2, 10);
  // Two balls at the very same place, and one with its centre inside the floor.
  NewtonBody* a = Ball(world, 0, 2, 0);
  // Coinciding centres give no direction in which to push the balls apart, and normalising a
  // zero-length vector would produce NaN.
  NewtonBody* b = Ball(world, 0, 2, 0);
  NewtonBody* sunk = Ball(world, 3, -0.2f, 0);
  // Velocity before mass is ignored by a static body; mass taken away makes a body static again.
  NewtonCollision* sphere = NewtonCreateSphere(world, 0.5f, 0.5f, 0.5f, nullptr);
  NewtonBody* late = NewtonCreateBody(world, sphere);
  NewtonReleaseCollision(world, sphere);
  const float fast[3] = {50, 0, 0};
  NewtonBodySetVelocity(late, fast);
  NewtonBodySetMassMatrix(late, 10, 4, 4, 4);
  // With its mass gone, a must stay exactly at y = 2, although b overlaps it and gravity pulled on
  // it before.
  NewtonBodySetMassMatrix(a, 0, 0, 0, 0);
  // Freezing and unfreezing straight away, with no update between, must leave b usable.
  NewtonWorldFreezeBody(world, b);
  NewtonWorldUnfreezeBody(world, b);
  for (int i = 0; i < 180; ++i) {
    NewtonUpdate(world, kStep);
  }
  for (const NewtonBody* body : {a, b, sunk, late}) {
    EXPECT_TRUE(Finite(body));
  }
  EXPECT_EQ(testutil::PositionY(a), 2.0f);
  EXPECT_NEAR(testutil::PositionY(sunk), 0.51f, 0.02f);  // pushed up out of the floor
  float v[3];
  NewtonBodyGetVelocity(late, v);
  // The velocity of 50 was set while the body had no mass, and giving it mass afterwards must not
  // bring that velocity back.
  EXPECT_EQ(v[0], 0.0f);
  NewtonDestroy(world);
}

}  // namespace
