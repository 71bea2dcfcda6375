// particle_and_ball_test.cpp -- the smoke particle's life and look, and the shrinking ball's half second

#include "rules_scene.h"

#include "engine/engine.h"
#include "engine/scene.h"
#include "game/effects/simple_ball.h"
#include "game/effects/simple_particle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rules_test {
namespace {

using SmokeParticleTest = RulesScene;
using ShrinkingBallTest = RulesScene;

// Looks up an object's live state. A missing object fails the test without stopping it, and the
// shared blank state gives the caller something valid to refer to.
const engine::ObjectState& State(int object) {
  const engine::ObjectState* state = engine::Object(object);
  EXPECT_NE(state, nullptr);
  static const engine::ObjectState none;
  return state != nullptr ? *state : none;
}

TEST_F(SmokeParticleTest, ParticleLivesEightyNineStepsGrowingAndFading) {
  // The pool lends from the back of its stack, so the number has to be read before the constructor
  // takes it.
  const int lendNext = Stack("simple_particle").back();
  simple_particle particle(Vec4(1, 2, 3, 1), Vec4(0, 0, 0, 1), 0.0f, 3.0f, 200.0f, 1.0f, 0);
  ASSERT_EQ(particle.pooled.objectNumber, lendNext);
  const int object = lendNext;
  EXPECT_EQ(State(object).blendMode, 2);
  EXPECT_FALSE(State(object).hidden);
  EXPECT_FLOAT_EQ(State(object).position.x, 1.0f);

  // With steps of 1/90 s and a life of 1, one update leaves 89/90 of the life: brightness 150 *
  // 89/90 = 148.33, and scale 100 + 200 * 1/90 = 102.22.
  particle.Update(kStep);
  EXPECT_NEAR(State(object).brightnessPercent, 148.33f, 0.01f);
  EXPECT_NEAR(State(object).scalePercent.x, 102.22f, 0.01f);

  for (int update = 2; update <= 89; ++update) {
    particle.Update(kStep);
    ASSERT_GE(particle.life, 0.0f) << "update " << update;
  }
  EXPECT_NEAR(State(object).brightnessPercent, 1.67f, 0.01f);
  EXPECT_NEAR(State(object).scalePercent.x, 297.78f, 0.01f);
  // Spin 0 falling by the drag: about -2.97 degrees per second at the end.
  EXPECT_NEAR(particle.spin, -2.967f, 0.001f);

  // This must be a copy: State returns a reference, which would follow the later updates and
  // compare the state with itself.
  const engine::ObjectState before = State(object);
  particle.Update(kStep);
  EXPECT_LT(particle.life, 0.0f);
  // Ninety subtractions of a rounded 1/90 end just below zero rather than on it, and the
  // particle's life is not clamped.
  EXPECT_GT(particle.life, -0.00001f);
  particle.Update(kStep);
  // A dead particle's updates change nothing on screen.
  EXPECT_EQ(State(object).brightnessPercent, before.brightnessPercent);
  EXPECT_EQ(State(object).scalePercent.x, before.scalePercent.x);
  EXPECT_EQ(State(object).position.y, before.position.y);
}

TEST_F(SmokeParticleTest, ParticleVelocityKeepsOneMinusDragShareEachStep) {
  struct Case {
    float drag;
  };
  for (const Case c : {Case{3.0f}, Case{20.0f}}) {
    simple_particle particle(Vec4(0, 0, 0, 1), Vec4(9, -9, 4.5f, 1), 0.0f, c.drag, 0.0f, 1.0f, 0);
    particle.Update(kStep);
    // Drag 20 keeps 1 - 20/90 = 0.778 of the velocity, so 9 becomes 7. The position then moves by
    // the already slowed velocity, and w stays 1.
    const float keep = 1.0f - kStep * c.drag;
    EXPECT_NEAR(particle.velocity.x, 9.0f * keep, 1e-5f) << "drag " << c.drag;
    EXPECT_NEAR(particle.velocity.z, 4.5f * keep, 1e-5f) << "drag " << c.drag;
    EXPECT_NEAR(particle.position.y, -9.0f * keep * kStep, 1e-5f) << "drag " << c.drag;
    EXPECT_EQ(particle.velocity.w, 1.0f);
  }
}

TEST_F(SmokeParticleTest, ParticleGivesItsPlaneBackAndWorksWithoutOne) {
  int object = 0;
  {
    // The inner scope destroys the particle, which hides its plane and puts it back on top of the
    // stack.
    simple_particle particle(Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1), 0.0f, 0.0f, 0.0f, 1.0f, 0);
    object = particle.pooled.objectNumber;
  }
  EXPECT_TRUE(Hidden(object));
  EXPECT_EQ(Stack("simple_particle").back(), object);

  // With the stack empty the particle gets object number 0, yet its life must still run down.
  GetObjectPool().pools["simple_particle"].clear();
  simple_particle orphan(Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1), 0.0f, 0.0f, 0.0f, 0.5f, 0);
  EXPECT_EQ(orphan.pooled.objectNumber, 0);
  // Half a second is 45 steps; one more gets past any rounding remainder.
  for (int i = 0; i < 46; ++i) {
    orphan.Update(kStep);
  }
  EXPECT_LT(orphan.life, 0.0f);
}

TEST_F(ShrinkingBallTest, ShrinkingBallStartsWhiteAtBallSizeAndFinishesAtUpdateFortySix) {
  simple_ball ball(Vec4(-1, 2, 0.5f, 1));
  const int object = ball.pooled.objectNumber;
  ASSERT_NE(object, 0);
  EXPECT_TRUE(State(object).hasColour);
  EXPECT_EQ(State(object).colour, PackRgb(255, 255, 255));
  EXPECT_EQ(State(object).blendMode, 1);
  EXPECT_FLOAT_EQ(State(object).scalePercent.y, 51.0f);
  EXPECT_FLOAT_EQ(State(object).position.x, -1.0f);
  EXPECT_FALSE(ball.IsFinished());

  ball.Update(kStep);
  // The size follows the share of life left: 51 * 44/45 = 49.87 after one update, and 51 * 1/45 =
  // 1.13 after 44.
  EXPECT_NEAR(State(object).scalePercent.x, 49.87f, 0.01f);
  for (int update = 2; update <= 44; ++update) {
    ball.Update(kStep);
  }
  EXPECT_NEAR(State(object).scalePercent.x, 1.13f, 0.01f);
  ball.Update(kStep);
  EXPECT_GT(ball.life, 0.0f) << "still a tiny life after the 45th update";
  EXPECT_FALSE(ball.IsFinished());
  // This update would take life below zero, but the ball clamps it to exactly 0, unlike the
  // particle, so the scale ends at exactly 0 too.
  ball.Update(kStep);
  EXPECT_EQ(ball.life, 0.0f);
  EXPECT_EQ(State(object).scalePercent.x, 0.0f);
  EXPECT_TRUE(ball.IsFinished());
}

TEST_F(ShrinkingBallTest, ShrinkingBallFinishesAtOnceOnALongStep) {
  simple_ball ball(Vec4(0, 0, 0, 1));
  // The step outlasts the ball's half second; without the clamp, life would be -0.25 and the scale
  // negative.
  ball.Update(0.75f);
  EXPECT_EQ(ball.life, 0.0f);
  EXPECT_EQ(State(ball.pooled.objectNumber).scalePercent.z, 0.0f);
  EXPECT_TRUE(ball.IsFinished());
}

}  // namespace
}  // namespace rules_test
