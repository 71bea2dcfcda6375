// trail_and_explosion_test.cpp -- the smoke trail's pace and fading, the explosion's burst, pace and blast

#include "rules_scene.h"

#include "engine/scene.h"
#include "game/effects/effect_manager.h"
#include "game/effects/explosion.h"
#include "game/effects/smoke_trail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rules_test {
namespace {

using SmokeTrailTest = RulesScene;
using ExplosionTest = RulesScene;

// Far above the field with no contact, so only the trail touches the shot ball.
const Vec4 kOpenAir(0.0f, 15.0f, -20.0f, 1.0f);

TEST_F(SmokeTrailTest, TrailEmitsEveryThirdStepWhileTheShotFlies) {
  game->shotBall = AddBall(BallType::Red, kOpenAir);
  SmokeTrail trail(35.0f, kSmokeImage);
  std::vector<std::size_t> counts;
  for (int update = 1; update <= 7; ++update) {
    trail.Update(kStep);
    counts.push_back(trail.particles.size());
  }
  // Emissions at updates 1, 4 and 7: the timer is set to 1/35 s after each particle, not increased.
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 1, 2, 2, 2, 3}));
  const engine::ObjectState* smoke = engine::Object(trail.particles.front()->pooled.objectNumber);
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->image, kSmokeImage);
  EXPECT_FALSE(trail.IsFinished());
}

TEST_F(SmokeTrailTest, TrailWithoutAShotEmitsNothingAndFinishesAtOnce) {
  SmokeTrail trail(35.0f, kSmokeImage);
  trail.Update(kStep);
  EXPECT_TRUE(trail.particles.empty());
  EXPECT_TRUE(trail.IsFinished());
}

TEST_F(SmokeTrailTest, TrailFadesOutAfterTheShotsFirstContact) {
  game->shotBall = AddBall(BallType::Red, kOpenAir);
  SmokeTrail trail(35.0f, kSmokeImage);
  for (int update = 1; update <= 4; ++update) {
    trail.Update(kStep);
  }
  ASSERT_EQ(trail.particles.size(), 2u);
  game->shotBall = nullptr;
  // The particles of updates 1 and 4 run out (life 0 or less) at updates 90 and 93.
  int update = 4;
  while (!trail.IsFinished() && update < 200) {
    trail.Update(kStep);
    ++update;
    EXPECT_LE(trail.particles.size(), 2u);
  }
  EXPECT_EQ(update, 93);
  // A new shot does not wake a faded trail.
  EXPECT_FALSE(trail.active);
}

TEST_F(ExplosionTest, ExplosionBurstsAndFinishesAfterUpdate166) {
  auto* explosion = new Explosion(nullptr, Vec4(0, 10, -5, 1), 15);
  ASSERT_EQ(explosion->pieces.size(), 15u);
  ASSERT_EQ(explosion->particles.size(), 5u);
  EXPECT_EQ(engine::Object(explosion->particles.front()->pooled.objectNumber)->image, kBombSmokeImage);
  const int firstPiece = explosion->pieces.front()->pooled.objectNumber;

  // The manager deletes it in the update in which it reports finished.
  EffectManager manager;
  manager.Add(explosion);
  std::vector<int> pieceRemovals;
  std::vector<int> particleRemovals;
  std::size_t pieces = 15;
  std::size_t particles = 5;
  int update = 0;
  while (!manager.effects.empty() && update < 400) {
    manager.UpdateAll(kStep);
    ++update;
    if (update == 1) {
      EXPECT_NEAR(engine::Object(firstPiece)->scalePercent.x, 176.67f, 0.01f);
    }
    if (manager.effects.empty()) {
      break;
    }
    if (explosion->pieces.size() != pieces) {
      pieceRemovals.push_back(update);
      pieces = explosion->pieces.size();
    }
    if (explosion->particles.size() != particles) {
      particleRemovals.push_back(update);
      particles = explosion->particles.size();
    }
  }
  EXPECT_EQ(update, 166);
  ASSERT_EQ(pieceRemovals.size(), 15u);
  EXPECT_EQ(pieceRemovals.front(), 54);
  EXPECT_EQ(pieceRemovals.back(), 68);
  EXPECT_EQ(particleRemovals, (std::vector<int>{90, 109, 128, 147}));
  EXPECT_TRUE(Hidden(firstPiece));
}

TEST_F(ExplosionTest, ExplosionDeletesTheLastDeadPieceFirstAndLeavesTheOthersStill) {
  Explosion explosion(nullptr, Vec4(0, 10, -5, 1), 3);
  const int last = explosion.pieces.back()->pooled.objectNumber;
  const int first = explosion.pieces.front()->pooled.objectNumber;
  for (int update = 1; update <= 54; ++update) {
    explosion.Update(kStep);
  }
  ASSERT_EQ(explosion.pieces.size(), 2u);
  EXPECT_TRUE(Hidden(last));
  const engine::Vec3 shown = engine::Object(first)->position;
  explosion.Update(kStep);
  EXPECT_EQ(engine::Object(explosion.pieces.front()->pooled.objectNumber)->position.y, shown.y);
}

TEST_F(ExplosionTest, ExplosionCountsSetItsParticles) {
  struct Case {
    int count;
    std::size_t particles;
  };
  for (const Case c : {Case{15, 5}, Case{2, 0}, Case{0, 0}}) {
    Explosion explosion(nullptr, Vec4(0, 10, -5, 1), c.count);
    EXPECT_EQ(explosion.pieces.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(explosion.particles.size(), c.particles) << "count " << c.count;
    explosion.Update(kStep);
    EXPECT_EQ(explosion.IsFinished(), c.count == 0) << "count " << c.count;
  }
}

// Balls placed in open air around a bomb; the sweep runs without a step, so only the blast moves them.
TEST_F(ExplosionTest, BlastClearsTheRingAndPushesTheBallsBeyondIt) {
  const Vec4 centre(0.0f, 14.0f, -20.0f, 1.0f);
  Ball* bomb = AddBall(BallType::Bomb, centre);
  Ball* edge = AddBall(BallType::Red, centre.Add(Vec4(1.7f, 0, 0, 0)));
  Ball* shieldedNear = AddBall(BallType::Red, centre.Add(Vec4(0, 1.2f, 0, 0)));
  shieldedNear->SetShielded(true);
  Ball* rim = AddBall(BallType::Red, centre.Add(Vec4(-4.0f, 0, 0, 0)));
  Ball* shieldedFar = AddBall(BallType::Red, centre.Add(Vec4(0, -3.0f, 0, 0)));
  shieldedFar->SetShielded(true);
  Ball* beyond = AddBall(BallType::Red, centre.Add(Vec4(0, 0, 4.01f, 0)));

  Explosion explosion(bomb, centre, 0);
  EXPECT_EQ(game->explodingBomb, nullptr);

  const auto& cleared = game->clearSet;
  EXPECT_EQ(cleared.size(), 3u);
  EXPECT_TRUE(cleared.contains(bomb->objectNumber));
  EXPECT_TRUE(cleared.contains(edge->objectNumber)) << "exactly 1.7 is inside the ring";
  EXPECT_TRUE(cleared.contains(shieldedNear->objectNumber)) << "the ring does not look at the shield";

  // At exactly 4.0 the push is 4 x 3 x 0.25 = 3 units per second, away from the bomb.
  const Vec4 push = rim->GetVelocity();
  EXPECT_NEAR(push.x, -3.0f, 1e-4f);
  EXPECT_NEAR(push.y, 0.0f, 1e-4f);
  for (Ball* still : {edge, shieldedFar, beyond}) {
    EXPECT_EQ(VectorLength(still->GetVelocity()), 0.0f);
  }
}

}  // namespace
}  // namespace rules_test
