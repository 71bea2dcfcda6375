// Physics body: clean-up rules, state access, the transform callback and the game's gravity.
#include "physics/physics_body.h"

#include "play_field.h"

#include "engine/engine.h"
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using playfield_test::kStep;
using playfield_test::PlayField;

TEST(PhysicsBody, DestroyedUnbuiltTouchesNeitherEngineNorNewton) {
  headless::Reset();
  // A bystander object, which has to survive the destruction of a body that owns nothing.
  CreateBoxObject(1, 1, 1, 1);
  // Cleared first, so that an error code seen afterwards can only come from the body below.
  EngineClearError();
  {
    // The inner block ends the body's life before the checks. An object number of -1 and null
    // pointers mark it as owning nothing.
    PhysicsBody unbuilt;
    EXPECT_EQ(unbuilt.objectNumber, -1);
    EXPECT_EQ(unbuilt.GetKind(), BodyKind::None);
    EXPECT_EQ(unbuilt.world, nullptr);
    EXPECT_EQ(unbuilt.body, nullptr);
  }
  EXPECT_EQ(EngineLastError(), 0);
  EXPECT_EQ(ObjectExists(1), 1);
}

TEST(PhysicsBody, DeletesItsObjectEvenWithoutABody) {
  headless::Reset();
  CreateBoxObject(7, 1, 1, 1);
  {
    PhysicsBody shown;
    // Storing the number is enough to hand the object over: the destructor deletes it although
    // world and body are still null.
    shown.objectNumber = 7;
  }
  EXPECT_EQ(ObjectExists(7), 0);
}

TEST(PhysicsBody, DestroysItsBodyOnlyWhenTheWorldIsSet) {
  PlayField field(false);
  NewtonCollision* sphere = NewtonCreateSphere(field.world, 0.5f, 0.5f, 0.5f, nullptr);
  NewtonBody* orphan = NewtonCreateBody(field.world, sphere);
  NewtonBody* owned = NewtonCreateBody(field.world, sphere);
  // The bodies hold their own references to the shared shape, so the creator's reference is given
  // up once both exist.
  NewtonReleaseCollision(field.world, sphere);
  ASSERT_EQ(field.BodyCount(), 2);
  {
    // Its world stays null, so the destructor must leave the body alone and the count stays at 2.
    PhysicsBody withoutWorld;
    withoutWorld.body = orphan;
  }
  EXPECT_EQ(field.BodyCount(), 2);
  {
    PhysicsBody withWorld;
    withWorld.body = owned;
    // With both pointers set the body is destroyed too. The one still counted afterwards is the
    // orphan, which goes with the world.
    withWorld.world = field.world;
  }
  EXPECT_EQ(field.BodyCount(), 1);
}

TEST(PhysicsBody, SetPositionMovesBodyAndObjectAtOnceAndKeepsRotation) {
  PlayField field(false);
  Ball* ball = field.Drop(0, 0, 0);
  // Turned before the move, so that a SetPosition which rebuilt the matrix without its rotation
  // would be caught.
  ball->SetRotation(Vec4(0, 0, 30, 0));
  // The w of 9 must be ignored; the position read back has w = 1.
  ball->SetPosition(Vec4(1.5f, -2.0f, 0.25f, 9.0f));

  const Vec4 position = ball->GetPosition();
  EXPECT_EQ(position.x, 1.5f);
  EXPECT_EQ(position.y, -2.0f);
  EXPECT_EQ(position.z, 0.25f);
  EXPECT_EQ(position.w, 1.0f);
  // The angle is worked back from a matrix, so it gets a tolerance, while the coordinates are
  // compared exactly.
  EXPECT_NEAR(ball->GetRotation().z, 30.0f, 1e-3f);

  // No step has run, so the object's new place comes from SetPosition itself and not from the
  // transform callback.
  const engine::ObjectState* object = engine::Object(ball->objectNumber);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->position.x, 1.5f);
  EXPECT_EQ(object->position.y, -2.0f);
  EXPECT_EQ(object->position.z, 0.25f);
}

TEST(PhysicsBody, SetRotationTurnsTheBodyAndLeavesTheObjectAnglesForTheNextMove) {
  PlayField field(false);
  Ball* ball = field.Drop(2, 3, 0);
  ball->SetRotation(Vec4(90, 0, 0, 0));

  // 90 degrees reach Newton through the game's degree factor, a little short of a quarter turn.
  const Transform4 matrix = ball->GetMatrix();
  const float expected = 90.0f * kDegreeFactor;
  // A turn about x takes the matrix's second row to (0, cos, sin), so atan2 of its z and y gives
  // back the angle in radians.
  EXPECT_FLOAT_EQ(std::atan2(matrix.row[1].z, matrix.row[1].y), expected);
  EXPECT_EQ(matrix.row[3].x, 2.0f);
  EXPECT_EQ(matrix.row[3].y, 3.0f);
  // SetRotation reaches only the Newton body. The object keeps its old angles until the step below
  // lets the transform callback copy them.
  EXPECT_EQ(engine::Object(ball->objectNumber)->anglesDegrees.x, 0.0f);

  field.Step(1);
  EXPECT_NEAR(engine::Object(ball->objectNumber)->anglesDegrees.x, 90.0f, 0.01f);
}

TEST(PhysicsBody, EngineObjectFollowsItsBodyIncludingAngles) {
  PlayField field(false);
  Ball* ball = field.Drop(0, 0, 0);
  const float spin[3] = {0.7f, -1.1f, 0.4f};
  NewtonBodySetOmega(ball->body, spin);
  // Twenty steps are 0.22 s: a fall of nearly 0.4 units, and a turn of about 9 degrees from the
  // 0.7 radians per second alone. Both clear the limits below, so the equalities are not met by a
  // ball that never moved.
  field.Step(20);

  const Vec4 position = ball->GetPosition();
  const Vec4 angles = ball->GetRotation();
  const engine::ObjectState* object = engine::Object(ball->objectNumber);
  ASSERT_NE(object, nullptr);
  EXPECT_LT(position.y, -0.3f);  // it fell
  EXPECT_EQ(object->position.x, position.x);
  EXPECT_EQ(object->position.y, position.y);
  EXPECT_EQ(object->position.z, position.z);
  EXPECT_GT(std::fabs(angles.x) + std::fabs(angles.y) + std::fabs(angles.z), 5.0f);
  // Exact equality holds only if the callback and GetRotation derive the angles from the same
  // matrix in the same way.
  EXPECT_EQ(object->anglesDegrees.x, angles.x);
  EXPECT_EQ(object->anglesDegrees.y, angles.y);
  EXPECT_EQ(object->anglesDegrees.z, angles.z);
}

TEST(PhysicsBody, GravityIsFifteenPointThreeWhateverTheMass) {
  PlayField field(false);
  // The balls are ten units apart, so no contact can disturb their fall.
  Ball* light = field.Drop(-5, 0, 0);
  Ball* heavy = field.Drop(5, 0, 0);
  // Four times the default mass, with the inertia raised to match. A force that did not grow with
  // the mass would give this ball a quarter of the acceleration.
  heavy->SetMassMatrix(40.0f, SphereInertia(40.0f, 1.0f));
  EXPECT_EQ(light->GetMass(), 10.0f);
  EXPECT_EQ(heavy->GetMass(), 40.0f);

  field.Step(1);
  const Vec4 velocity = light->GetVelocity();
  // One step of 15.3 units per second squared, give or take the library's damping.
  EXPECT_NEAR(velocity.y, -15.3f * kStep, 0.01f * 15.3f * kStep);
  EXPECT_EQ(velocity.x, 0.0f);
  EXPECT_EQ(velocity.z, 0.0f);
  EXPECT_EQ(heavy->GetVelocity().y, velocity.y);
}

// The force a twin body is given each step, exactly; the force callback takes no context of its own.
float twinForceY = 0.0f;
// Stands in for the game's force callback on the twin. It takes the force from the global instead
// of multiplying mass by gravity, so rounding in the game's product would show.
void AddTwinForce(const NewtonBody* body) {
  const float force[3] = {0.0f, twinForceY, 0.0f};
  NewtonBodyAddForce(body, force);
}

// A ball with the game's force callback and a twin of the same mass given the force by hand move alike, bit
// for bit, only when the game hands the library exactly that force.
TEST(PhysicsBody, GravityHandsTheLibraryExactlyMassTimesMinusFifteenPointThree) {
  struct Case {
    float mass;
    float forceY;
  };
  // The forces are the products written out: 10 * -15.3 = -153 and 40 * -15.3 = -612.
  for (const Case c : {Case{10.0f, -153.0f}, Case{40.0f, -612.0f}}) {
    PlayField field(false);
    Ball* ball = field.Drop(-5, 0, 0);
    Ball* twin = field.Drop(5, 0, 0);
    // Both balls get the same mass and inertia, which leaves the source of the force as the only
    // difference in how they are driven.
    for (Ball* b : {ball, twin}) b->SetMassMatrix(c.mass, SphereInertia(c.mass, 1.0f));
    twinForceY = c.forceY;
    // Replaces the callback on the twin alone; the other ball keeps the one it was built with.
    NewtonBodySetForceAndTorqueCallback(twin->body, AddTwinForce);
    // Velocity and height are compared after each step, so the first step that differs is named.
    for (int step = 0; step < 3; ++step) {
      field.Step(1);
      const Vec4 v = ball->GetVelocity();
      const Vec4 twinV = twin->GetVelocity();
      EXPECT_EQ(v.x, twinV.x);
      EXPECT_EQ(v.y, twinV.y) << "mass " << c.mass << " step " << step;
      EXPECT_EQ(v.z, twinV.z);
      EXPECT_EQ(ball->GetPosition().y, twin->GetPosition().y);
      float omega[3];
      NewtonBodyGetOmega(ball->body, omega);
      EXPECT_EQ(omega[0] + omega[1] + omega[2], 0.0f) << "no torque";
    }
  }
}

TEST(PhysicsBody, MasslessBodyStaysWhereItIsPut) {
  PlayField field(false);
  Ball* ball = field.Drop(1, 2, 0);
  // Newton treats a body of mass 0 as immovable. With its usual mass the ball would drop almost a
  // unit in these 30 steps.
  ball->SetMassMatrix(0.0f, Vec4(0, 0, 0, 0));
  field.Step(30);
  EXPECT_EQ(ball->GetPosition().y, 2.0f);
}

TEST(PhysicsBody, VelocityRoundTrips) {
  PlayField field(false);
  Ball* ball = field.Drop(0, 0, 0);
  // No step runs between setting and reading, so gravity and damping cannot alter the values and
  // they must return bit for bit.
  ball->SetVelocity(Vec4(1.25f, -2.5f, 61.6f, 0));
  const Vec4 velocity = ball->GetVelocity();
  EXPECT_EQ(velocity.x, 1.25f);
  EXPECT_EQ(velocity.y, -2.5f);
  EXPECT_EQ(velocity.z, 61.6f);
}

}  // namespace
