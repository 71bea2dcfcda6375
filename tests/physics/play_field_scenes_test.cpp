// Whole scenes on the real physics library, every contact kept: where balls come to rest in the tube and the field, and
// that nothing leaves them or passes a pane.
#include "play_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using playfield_test::PlayField;

constexpr float kRadius = 0.51f;

// Inside the tube's four walls with a little slack for contact softness.
bool InTube(const Vec4& p) {
  return std::fabs(p.x - 8.0f) <= 0.55f - kRadius + 0.02f && std::fabs(p.z) <= 0.55f - kRadius + 0.02f;
}

// Inside the field: between the walls, above the floor, between the panes, give or take `slack` of overlap.
bool InField(const Vec4& p, float slack = 0.02f) {
  return p.x >= -4.0f + kRadius - slack && p.x <= 4.0f - kRadius + slack && p.y >= -5.0f + kRadius - slack &&
         std::fabs(p.z) <= 0.55f - kRadius + 0.02f;
}

TEST(PlayFieldScene, SingleBallsRestOnTheStopTheLauncherAndTheFloor) {
  struct Case {
    const char* where;
    Vec4 drop;
    float restY;
  };
  const std::vector<Case> cases = {
      {"dropped into the tube: stop 1", {8, 4.0f, 0, 1}, -3.24f},
      {"between the stops: stop 2", {8, -4.74f + 0.2f, 0, 1}, -4.74f},
      {"below stop 2: the launcher", {8, -6.04f + 0.2f, 0, 1}, -6.04f},
      {"in the field: the floor", {1.0f, 3.0f, 0, 1}, -4.49f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    PlayField field;
    Ball* ball = field.Drop(c.drop.x, c.drop.y, c.drop.z);
    for (int step = 0; step < 3 * 90; ++step) {
      field.Step(1);
      const Vec4 p = ball->GetPosition();
      ASSERT_TRUE(c.drop.x == 8 ? InTube(p) : InField(p)) << "left at step " << step << ": " << p.x << ", " << p.z;
    }
    const Vec4 rest = ball->GetPosition();
    EXPECT_NEAR(rest.y, c.restY, 0.02f);
    EXPECT_NEAR(std::fabs(ball->GetVelocity().y), 0.0f, 0.05f);
  }
}

TEST(PlayFieldScene, BallsDroppedIntoTheTubeStackAboveStopOne) {
  PlayField field;
  const int count = 6;
  for (int i = 0; i < count; ++i) {
    field.Drop(8.0f, 4.0f, 0.0f);
    for (int step = 0; step < 90; ++step) {
      field.Step(1);
      for (const auto& ball : field.balls) {
        ASSERT_TRUE(InTube(ball->GetPosition())) << "ball " << i << " step " << step;
      }
    }
  }
  field.Step(90);
  std::vector<float> heights;
  for (const auto& ball : field.balls) {
    heights.push_back(ball->GetPosition().y);
  }
  std::sort(heights.begin(), heights.end());
  EXPECT_NEAR(heights.front(), -3.24f, 0.03f);
  for (size_t i = 1; i < heights.size(); ++i) {
    EXPECT_NEAR(heights[i] - heights[i - 1], 2 * kRadius, 0.03f) << "between balls " << i - 1 << " and " << i;
  }
}

// Drops forty balls as the game fills its field and checks they stay in it on the way, then come to rest.
void DropFortyBallsAndLetThemSettle(bool gameMaterials) {
  struct SpawnPoint {
    Vec4 position;
    Vec4 velocity;
  };
  const SpawnPoint points[4] = {{{-3.5f, 6.5f, 0, 1}, {8, -4, 0, 1}},
                                {{1.25f, 7, 0, 1}, {-3, -4, 0, 1}},
                                {{-1.25f, 7, 0, 1}, {3, -4, 0, 1}},
                                {{3.5f, 6.5f, 0, 1}, {-8, -4, 0, 1}}};
  PlayField field;
  if (gameMaterials) {
    field.UseGameMaterials();
  }
  int next = 0;
  // A ball every 0.1 s as while filling, from points 1, 2, 3, 0, 1, ...
  for (int drop = 0; drop < 40; ++drop) {
    next = (next + 1) % 4;
    Ball* ball = field.Drop(points[next].position.x, points[next].position.y, points[next].position.z);
    ball->SetVelocity(points[next].velocity);
    for (int step = 0; step < 9; ++step) {
      field.Step(1);
      for (const auto& each : field.balls) {
        const Vec4 p = each->GetPosition();
        // Landing balls press into the floor and walls for a moment; none ever gets past a pane.
        ASSERT_LE(std::fabs(p.z), 0.55f - kRadius + 0.02f) << "ball passed a pane at step " << step;
        ASSERT_TRUE(InField(p, 0.1f)) << "ball left the field: " << p.x << ", " << p.y;
      }
    }
  }
  field.Step(5 * 90);
  for (const auto& ball : field.balls) {
    const Vec4 p = ball->GetPosition();
    EXPECT_TRUE(InField(p, 0.05f)) << p.x << ", " << p.y << ", " << p.z;
    EXPECT_LT(p.y, 5.0f);
    EXPECT_LT(VectorLength(ball->GetVelocity()), 0.05f);
  }
  // No two balls overlap by more than contact softness allows.
  for (size_t i = 0; i < field.balls.size(); ++i) {
    for (size_t j = i + 1; j < field.balls.size(); ++j) {
      const float gap = VectorLength(field.balls[i]->GetPosition().Sub(field.balls[j]->GetPosition()));
      EXPECT_GT(gap, 2 * kRadius - 0.05f) << i << " and " << j;
    }
  }
}

TEST(PlayFieldScene, FortyBallsFromTheSpawnPointsSettleInTheField) {
  for (const bool gameMaterials : {false, true}) {
    SCOPED_TRACE(gameMaterials ? "with the game's contact materials" : "with the default materials");
    DropFortyBallsAndLetThemSettle(gameMaterials);
  }
}

}  // namespace
