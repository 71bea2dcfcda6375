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

constexpr float kFloorRest = -4.49f;  // height of a ball resting on the field floor

template <typename Kind>
int CountEffects() {
  const auto& effects = GetEffectManager().effects;
  return static_cast<int>(
      std::count_if(effects.begin(), effects.end(), [](Effect* e) { return dynamic_cast<Kind*>(e) != nullptr; }));
}

TEST_F(ContactRulesTest, FallingBallsOfOneColourFormAGroupOfFour) {
  std::vector<Ball*> reds;
  for (float y : {-3.0f, -1.5f, 0.0f, 1.5f}) {
    reds.push_back(AddBall(BallType::Red, Vec4(0.0f, y, 0.0f, 1.0f)));
  }
  Ball* blue = AddBall(BallType::Blue, Vec4(1.02f, -3.0f, 0.0f, 1.0f));

  std::vector<std::map<int, Ball*>> groups;
  for (int pass = 0; pass < 200 && groups.empty(); ++pass) {
    BeginPass();
    Steps(2);
    groups = MatchedGroups();
  }
  ASSERT_FALSE(groups.empty()) << "the settled column never formed a group";
  const std::map<int, Ball*>& group = groups.front();
  EXPECT_EQ(group.size(), 4u);
  for (Ball* red : reds) {
    EXPECT_TRUE(group.contains(red->objectNumber));
  }
  EXPECT_FALSE(group.contains(blue->objectNumber));
}

TEST_F(ContactRulesTest, ThreeInARowAreMatchedButNoGroupOfFour) {
  for (float y : {-3.0f, -1.5f, 0.0f}) {
    AddBall(BallType::Green, Vec4(0.0f, y, 0.0f, 1.0f));
  }
  bool matched = false;
  for (int pass = 0; pass < 200; ++pass) {
    BeginPass();
    Steps(2);
    matched = matched || !contact.matched.empty();
    EXPECT_TRUE(MatchedGroups().empty());
  }
  EXPECT_TRUE(matched);
}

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

// Fires shots aimed over a grid covering the crosshair's range into a pile of 50 balls dropped from the spawn
// points, one at a time: each shot is followed for two seconds in passes of one and two steps, as the game
// runs them at 60 frames per second, then taken away and the pile topped up again. A shot is never knocked, so
// the back glass keeps it; the front glass keeps it once its flight has ended. A shot the pile throws up over
// the top of the glass may leave the field there.
TEST_F(ContactRulesTest, VolleyOfShotsIntoAPileStaysInTheField) {
  constexpr int kPile = 50;
  constexpr int kColumns = 10;
  constexpr int kRows = 5;
  const auto pass = [this](int steps) {
    BeginPass();
    Steps(steps);
  };
  const auto settle = [&pass](int passes) {
    for (int i = 0; i < passes; ++i) pass(1 + i % 2);
  };
  const auto topUp = [&settle] {
    while (ballCount < kPile) {
      SpawnFallingBall();
      settle(6);
    }
    settle(60);
  };
  int shots = 0;
  int lostToTheFront = 0;  // left the world or came to rest in front of the field, through the glass
  int lostToTheBack = 0;   // the same behind it
  topUp();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const float x = -3.49f + 6.98f * static_cast<float>(column) / static_cast<float>(kColumns - 1);
      const float y = -4.49f + 8.98f * static_cast<float>(row) / static_cast<float>(kRows - 1);
      // The launch as the launcher fires it: from in front of the glass toward the aim, with the lift.
      const Vec4 from(0.0f, -1.0f, -12.0f, 1.0f);
      Ball* shot = AddBall((row + column) % 5, from);
      const int shotNumber = shot->objectNumber;
      shot->SetVelocity(Vec4(x, y, -0.8f, 1.0f).Sub(from).Scale(5.5f).Add(Vec4(0.0f, 1.3f, 0.0f, 1.0f)));
      shot->SetInFlight(true);
      game->shotBall = shot;
      ++shots;

      float lastZ = from.z;
      bool overTheTop = false;  // wholly above the panes, which end at y 5: the field is open there
      bool alive = true;
      for (int i = 0; i < 120 && alive; ++i) {
        pass(1 + i % 2);
        const std::vector<Ball*> balls = Balls();
        alive =
            std::any_of(balls.begin(), balls.end(), [shotNumber](Ball* b) { return b->objectNumber == shotNumber; });
        if (alive) {
          lastZ = shot->GetPosition().z;
          overTheTop = overTheTop || shot->GetPosition().y > 5.0f + 0.51f;
        }
      }
      if (lastZ < -0.55f && !overTheTop) {
        ++lostToTheFront;
      } else if (lastZ > 0.55f && !overTheTop) {
        ++lostToTheBack;
      }
      if (alive) {
        delete shot;
        ballCount -= 1;
      }
      topUp();
    }
  }
  EXPECT_EQ(lostToTheFront, 0) << "of " << shots << " shots";
  EXPECT_EQ(lostToTheBack, 0) << "of " << shots << " shots";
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

TEST_F(ContactRulesTest, FlyingBallKnocksWhatItTouchesAndStopsAtItsSecondContact) {
  Ball* resting = AddBall(BallType::Red, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
  Ball* flyer = AddBall(BallType::Blue, Vec4(0.0f, kFloorRest + 1.0f, 0.0f, 1.0f));
  BeginPass();
  flyer->SetInFlight(true);
  Step();
  EXPECT_TRUE(resting->IsKnocked());
  EXPECT_EQ(flyer->contactCount, 1);
  EXPECT_TRUE(flyer->IsInFlight());
  Step();
  EXPECT_EQ(flyer->contactCount, 2);
  EXPECT_FALSE(flyer->IsInFlight());
  EXPECT_FALSE(flyer->IsKnocked());
}

TEST_F(ContactRulesTest, BombClearsItsRingPushesTheBallsBeyondAndSounds) {
  const int bombSound = FreeSoundNumber();
  GetAudioLibrary().DeleteSound("bomb");
  GetAudioLibrary().LoadSound("bomb", SilentWav("bomb.wav"));

  Ball* bomb = AddBall(BallType::Bomb, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
  Ball* near = AddBall(BallType::Green, Vec4(1.0f, kFloorRest, 0.0f, 1.0f));
  Ball* far = AddBall(BallType::Green, Vec4(3.2f, kFloorRest, 0.0f, 1.0f));
  Ball* shielded = AddBall(BallType::Green, Vec4(-3.2f, kFloorRest, 0.0f, 1.0f));
  shielded->SetShielded(true);
  BeginPass();
  Step();

  EXPECT_TRUE(game->clearSet.contains(bomb->objectNumber));
  EXPECT_TRUE(game->clearSet.contains(near->objectNumber));
  EXPECT_FALSE(game->clearSet.contains(far->objectNumber));
  EXPECT_FALSE(game->clearSet.contains(shielded->objectNumber));
  EXPECT_GE(CountEffects<Explosion>(), 1);
  // 3.2 out, the push is 3.2 x 2.2 x 0.25 = 1.76 units per second, away from the bomb.
  EXPECT_GT(far->GetVelocity().x, 1.0f);
  EXPECT_LT(std::abs(shielded->GetVelocity().x), 0.1f);
  EXPECT_EQ(headless::SoundStartCount(bombSound), 1);
  GetAudioLibrary().DeleteSound("bomb");
}

TEST_F(ContactRulesTest, OnlyAFastBallContactSoundsHit) {
  const int hitSound = FreeSoundNumber();
  GetAudioLibrary().DeleteSound("hit");
  GetAudioLibrary().LoadSound("hit", SilentWav("hit.wav"));
  struct Case {
    float fallSpeed;  // units per second, onto a ball resting on the floor
    bool sounds;
  };
  for (const Case c : {Case{0.0f, false}, Case{9.0f, true}}) {
    Ball* resting = AddBall(BallType::Red, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
    Ball* falling = AddBall(BallType::Blue, Vec4(0.0f, kFloorRest + 1.02f + c.fallSpeed / 90.0f, 0.0f, 1.0f));
    falling->SetVelocity(Vec4(0.0f, -c.fallSpeed, 0.0f, 0.0f));
    const int before = headless::SoundStartCount(hitSound);
    Steps(3);
    EXPECT_EQ(headless::SoundStartCount(hitSound) > before, c.sounds) << "falling at " << c.fallSpeed;
    delete resting;
    delete falling;
    ballCount = 0;
  }
  GetAudioLibrary().DeleteSound("hit");
}

TEST_F(ContactRulesTest, ShieldedBombInTheTubeNeverGoesOff) {
  Ball* bomb = AddBall(BallType::Bomb, Vec4(8.0f, -3.5f, 0.0f, 1.0f));
  bomb->SetShielded(true);
  AddBall(BallType::Red, Vec4(8.0f, -2.5f, 0.0f, 1.0f))->SetShielded(true);
  for (int pass = 0; pass < 30; ++pass) {
    BeginPass();
    Steps(2);
    EXPECT_TRUE(game->clearSet.empty());
  }
  EXPECT_EQ(CountEffects<Explosion>(), 0);
}

TEST_F(ContactRulesTest, WildBallSweepsItsTargetsColourAndEveryWildBall) {
  Ball* wild = AddBall(BallType::Wild, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
  Ball* target = AddBall(BallType::Yellow, Vec4(1.0f, kFloorRest, 0.0f, 1.0f));
  Ball* sameColour = AddBall(BallType::Yellow, Vec4(-3.0f, kFloorRest, 0.0f, 1.0f));
  Ball* tubeYellow = AddBall(BallType::Yellow, Vec4(8.0f, -3.5f, 0.0f, 1.0f));
  tubeYellow->SetShielded(true);
  Ball* tubeWild = AddBall(BallType::Wild, Vec4(8.0f, -2.0f, 0.0f, 1.0f));
  tubeWild->SetShielded(true);
  Ball* other = AddBall(BallType::Cyan, Vec4(3.0f, kFloorRest, 0.0f, 1.0f));

  BeginPass();
  Step();
  ASSERT_EQ(game->wildTarget, target);
  NewtonWorldForEachBodyDo(world, WildSweep);

  for (Ball* swept : {wild, target, sameColour, tubeYellow, tubeWild}) {
    EXPECT_TRUE(game->clearSet.contains(swept->objectNumber));
  }
  EXPECT_FALSE(game->clearSet.contains(other->objectNumber));
  EXPECT_EQ(CountEffects<simple_ball>(), 5);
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
    BeginPass();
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
