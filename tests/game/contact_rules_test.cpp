// contact_rules_test.cpp -- the contact rules and sweeps through real physics on the game's frame

#include "game/contact_rules.h"

#include "rules_scene.h"

#include "engine/headless/headless.h"
#include "game/colour_table.h"
#include "game/effects/effect_manager.h"
#include "game/effects/explosion.h"
#include "game/effects/simple_ball.h"
#include "game/effects/smoke_trail.h"
#include "physics/free_numbers.h"
#include "screens/audio_library.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rules_test {
namespace {

using ContactRulesTest = RulesScene;

TEST_F(ContactRulesTest, PanesLetOnlyFlyingOrKnockedBallsThrough) {
  struct Case {
    float towardZ;  // -1 front pane, +1 back pane
    bool inFlight;
    bool knocked;
    bool passes;
    bool flyingAfter;
  };
  const Case cases[] = {
      {-1, false, false, false, false},  // held by the front glass
      {-1, true, false, true, true},     // a shot passes the front glass
      {+1, false, false, false, false},  // held by the back glass
      {+1, false, true, true, false},    // a knocked ball passes the back glass
      {+1, true, false, false, false},   // a flyer reaching the back glass stops flying and bounces
  };
  for (const Case& c : cases) {
    Ball* ball = AddBall(BallType::Red, Vec4(0.0f, 2.0f, 0.0f, 1.0f));
    ball->SetVelocity(Vec4(0.0f, 0.0f, 5.0f * c.towardZ, 0.0f));
    ball->SetInFlight(c.inFlight);
    ball->SetKnocked(c.knocked);
    game->shotBall = ball;
    Steps(25);
    const float z = ball->GetPosition().z;
    EXPECT_EQ(std::abs(z) > 0.6f, c.passes) << "toward " << c.towardZ << " z " << z;
    EXPECT_EQ(ball->IsInFlight(), c.flyingAfter) << "toward " << c.towardZ;
    EXPECT_EQ(game->shotBall, nullptr) << "any frame contact ends the shot's trail";
    delete ball;
    ballCount -= 1;
  }
}

TEST_F(ContactRulesTest, LauncherFiresTheStopTwoBallThroughTheFrontPane) {
  struct Case {
    int type;
    int trailImage;
  };
  for (const Case c : {Case{BallType::Red, kSmokeImage}, Case{BallType::Bomb, kBombSmokeImage}}) {
    Ball* ball = AddBall(c.type, Vec4(8.0f, -5.6f, 0.0f, 1.0f));
    ball->SetShielded(true);
    ball->SetPassStop1(true);
    ball->SetPassStop2(true);
    contact.ballAtStop2 = ball;
    contact.aim.Set(0.0f, 0.0f, -0.8f, 1.0f);

    int step = 0;
    while (!ball->IsInFlight() && step < 90) {
      Step();
      ++step;
    }
    ASSERT_TRUE(ball->IsInFlight()) << "never reached the launcher";
    EXPECT_EQ(contact.ballAtStop2, nullptr) << "a ball passing stop 2 is no longer the next shot";
    EXPECT_FALSE(ball->IsShielded());
    EXPECT_FALSE(ball->PassesStop2());
    // Fired from (0, -1, -12) toward the aim: (0, 6.8, 61.6), less one step of gravity and damping.
    const Vec4 v = ball->GetVelocity();
    EXPECT_NEAR(v.x, 0.0f, 0.01f);
    EXPECT_NEAR(v.y, 6.8f, 0.4f);
    EXPECT_NEAR(v.z, 61.6f, 1.0f);
    ASSERT_EQ(CountEffects<SmokeTrail>(), 1);
    auto* trail = dynamic_cast<SmokeTrail*>(GetEffectManager().effects.back());
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->image, c.trailImage);
    EXPECT_EQ(trail->particles.size(), game->shotBall == ball ? 1u : 0u);

    // The glass lets the flying ball through; the back pane ends its flight and the ball bounces back, and
    // the front pane, which keeps it now, holds it in the field.
    bool reachedBack = false;
    for (int later = 0; later < 60; ++later) {
      Step();
      const float z = ball->GetPosition().z;
      reachedBack = reachedBack || z > 0.0f;
      if (reachedBack) {
        EXPECT_GT(z, -0.55f) << "out through the front pane after the bounce, step " << later;
        EXPECT_LT(z, 0.55f) << "through the back pane, step " << later;
      }
    }
    EXPECT_TRUE(reachedBack);
    EXPECT_FALSE(ball->IsInFlight());
    EXPECT_LT(std::abs(ball->GetPosition().z), 0.55f - 0.51f + 0.01f) << "between the panes";
    EXPECT_EQ(game->shotBall, nullptr);
    delete ball;
    ballCount -= 1;
    GetEffectManager().UpdateAll(2.0f);  // lets the trail fade out
  }
}

TEST_F(ContactRulesTest, StopsHoldTubeBallsUnlessTheyMayPass) {
  struct Case {
    int stop;  // 1 upper, 2 lower
    bool mayPass;
  };
  for (const Case c : {Case{1, false}, Case{1, true}, Case{2, false}, Case{2, true}}) {
    // Dropped from just above the stop's top face; passing means the centre goes below its bottom face.
    const float top = c.stop == 1 ? -3.75f : -5.25f;
    const float bottom = top - 0.5f;
    Ball* ball = AddBall(BallType::Red, Vec4(8.0f, top + 0.55f, 0.0f, 1.0f));
    ball->SetShielded(true);
    (c.stop == 1 ? ball->passStop1 : ball->passStop2) = c.mayPass;
    contact.ballAtStop1 = nullptr;
    contact.ballAtStop2 = nullptr;
    float lowest = ball->GetPosition().y;
    for (int step = 0; step < 45; ++step) {
      Step();
      lowest = std::min(lowest, ball->GetPosition().y);
    }
    EXPECT_EQ(lowest < bottom, c.mayPass) << "stop " << c.stop << " lowest " << lowest;
    Ball* held = c.stop == 1 ? contact.ballAtStop1 : contact.ballAtStop2;
    EXPECT_EQ(held, c.mayPass ? nullptr : ball) << "stop " << c.stop;
    delete ball;
    ballCount -= 1;
    GetEffectManager().UpdateAll(2.0f);  // a ball through stop 2 was fired: let its trail go
  }
}

TEST_F(ContactRulesTest, BallLeavingTheWorldCostsPointsAndIsGoneFromEveryReference) {
  struct Case {
    unsigned int score;
    unsigned int after;
  };
  // A score below the penalty stops at 0 instead of wrapping.
  for (const Case c : {Case{1000, 925}, Case{50, 0}}) {
    Ball* keeper = AddBall(BallType::Red, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
    Ball* leaver = AddBall(BallType::Red, Vec4(1.0f, kFloorRest, 0.0f, 1.0f));
    const int number = leaver->objectNumber;
    NewtonWorldForEachBodyDo(world, ResetNeighbours);
    Step();
    keeper->AddNeighbour(leaver);
    game->score = c.score;
    game->clearSet[number] = leaver;
    contact.matched = {keeper, leaver};
    game->shotBall = leaver;
    game->wildTarget = leaver;
    contact.ballAtStop1 = leaver;
    contact.ballAtStop2 = leaver;
    leaver->SetKnocked(true);
    leaver->SetVelocity(Vec4(0.0f, 0.0f, 12.0f, 0.0f));

    int step = 0;
    while (ObjectAlive(number) && step < 400) {
      Step();
      ++step;
    }
    ASSERT_FALSE(ObjectAlive(number)) << "the knocked ball never left through the back pane";
    EXPECT_EQ(ballCount, 1);
    EXPECT_EQ(game->score, c.after);
    EXPECT_FALSE(game->clearSet.contains(number));
    EXPECT_EQ(contact.matched, std::vector<Ball*>{keeper});
    EXPECT_EQ(game->shotBall, nullptr);
    EXPECT_EQ(game->wildTarget, nullptr);
    EXPECT_EQ(contact.ballAtStop1, nullptr);
    EXPECT_EQ(contact.ballAtStop2, nullptr);
    EXPECT_FALSE(keeper->GetNeighbours().contains(number));
    delete keeper;
    ballCount = 0;
  }
}

TEST_F(ContactRulesTest, GameEndSweepCollectsEveryBall) {
  AddBall(BallType::Red, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
  AddBall(BallType::Bomb, Vec4(8.0f, -3.5f, 0.0f, 1.0f))->SetShielded(true);
  game->clearSet.clear();
  NewtonWorldForEachBodyDo(world, CollectBalls);
  EXPECT_EQ(game->clearSet.size(), 2u);
}

}  // namespace
}  // namespace rules_test
