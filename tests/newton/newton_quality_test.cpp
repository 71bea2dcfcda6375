// newton_quality_test.cpp -- resting quality, tube stops, fired balls, energy and determinism on the play field
#include "scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using scenes::Scene;

// Fills the field from the spawn points, one ball every 0.1 s as the game does while filling.
void DropBalls(Scene& scene, int count) {
  for (int i = 0; i < count; ++i) {
    scene.SpawnBall();
    scene.Step(9);
  }
}

// Largest distance of a ball centre from the field's middle plane that still keeps it between the panes.
constexpr float kRoomInDepth = scenes::kFieldHalfDepth - scenes::kBallRadius;

// The panes end at y 5: a ball heaped above them lies on the pile, free to roll off over the glass.
constexpr float kPaneTop = 5.0f;

void ExpectBetweenThePanes(const Scene& scene, float tolerance) {
  for (const NewtonBody* ball : scene.balls) {
    float m[16];
    NewtonBodyGetMatrix(ball, m);
    if (m[13] < kPaneTop) {
      EXPECT_LE(std::fabs(m[14]), kRoomInDepth + tolerance) << "ball at " << m[12] << ", " << m[13];
    }
    EXPECT_GT(m[13], -5.0f);
  }
}

// 70 balls fill the field up to the top of its panes; more spill over the walls.
TEST(NewtonQuality, FullFieldSettlesWithinThreeSeconds) {
  Scene scene(scenes::FrameBoxes());
  DropBalls(scene, 70);
  scene.Step(270);
  EXPECT_EQ(scene.ballsLost, 0);
  EXPECT_LT(scenes::FastestBall(scene), 0.05f);
  EXPECT_LT(scenes::LargestOverlap(scene), 0.02f * scenes::kBallRadius);
  ExpectBetweenThePanes(scene, 0.01f);
}

float LowestY(const Scene& scene) {
  float lowest = 100.0f;
  for (const NewtonBody* ball : scene.balls) {
    float m[16];
    NewtonBodyGetMatrix(ball, m);
    lowest = std::fmin(lowest, m[13]);
  }
  return lowest;
}

TEST(NewtonQuality, TubeBallsRestOnTheStopUntilItsContactsAreDropped) {
  Scene scene(scenes::FrameBoxes());
  for (int i = 0; i < 6; ++i) {
    const float top[3] = {8.0f, 2.0f, 0.0f};
    const float still[3] = {0.0f, 0.0f, 0.0f};
    scene.AddBall(top, still);
    scene.Step(45);
  }
  scene.Step(180);
  // Stop 1's top face is at y -3.75: the lowest ball rests with its centre a radius above it.
  EXPECT_NEAR(LowestY(scene), -3.75f + scenes::kBallRadius, 0.01f);
  EXPECT_LT(scenes::FastestBall(scene), 0.05f);
  EXPECT_LT(scenes::LargestOverlap(scene), 0.02f * scenes::kBallRadius);

  scene.dropStops = true;
  NewtonWorldUnfreezeBody(scene.world, scene.balls.front());
  scene.Step(180);
  // Through both stops down to the launcher, whose top face is at y -6.55.
  EXPECT_NEAR(LowestY(scene), -6.55f + scenes::kBallRadius, 0.01f);
}

// A ball left at rest on the floor box of the game's frame, its centre beyond the floor's front or back edge
// by offset (inside it when negative), touching the edge. Past the edge nothing holds it up: it must roll off
// and fall, and never sleep while it is still up there.
TEST(NewtonQuality, BallWhoseCentreIsPastTheFloorsEdgeRollsOffAndNeverSleepsThere) {
  const scenes::Box floor = scenes::FrameBoxes()[2];
  const float top = floor.centre[1] + floor.size[1] * 0.5f;
  const float edge = floor.centre[2] + floor.size[2] * 0.5f;
  const struct {
    float offset;
    float side;  // +1 the back edge, -1 the front edge
  } cases[] = {{0.005f, 1.0f}, {0.02f, 1.0f}, {0.05f, -1.0f}, {0.09f, 1.0f}, {0.2f, -1.0f}, {-0.05f, 1.0f}};
  for (const auto& c : cases) {
    Scene scene({floor});
    const float r = scenes::kBallRadius;
    const float height = c.offset > 0.0f ? std::sqrt(r * r - c.offset * c.offset) : r;
    const float position[3] = {0.0f, top + height, c.side * (edge + c.offset)};
    const float still[3] = {0.0f, 0.0f, 0.0f};
    NewtonBody* ball = scene.AddBall(position, still);
    bool sleptOnTheEdge = false;
    for (int i = 0; i < 900; ++i) {  // ten seconds
      scene.Step();
      if (scene.balls.empty()) {
        break;  // fallen out of the world
      }
      float m[16];
      NewtonBodyGetMatrix(ball, m);
      sleptOnTheEdge = sleptOnTheEdge || (NewtonBodyGetSleepingState(ball) == 1 && m[13] > top);
    }
    if (c.offset > 0.0f) {
      EXPECT_FALSE(sleptOnTheEdge) << "offset " << c.offset;
      EXPECT_EQ(scene.ballsLost, 1) << "offset " << c.offset;
    } else {
      ASSERT_EQ(scene.ballsLost, 0) << "offset " << c.offset;
      EXPECT_EQ(NewtonBodyGetSleepingState(ball), 1) << "offset " << c.offset;
      EXPECT_NEAR(LowestY(scene), top + r, 0.01f) << "offset " << c.offset;
    }
  }
}

TEST(NewtonQuality, FiredBallNeverPassesThroughABallOrThePanesThatKeepIt) {
  const float aims[][3] = {{0.0f, 0.0f, -0.8f}, {-3.0f, -3.5f, -0.8f}, {2.5f, 1.0f, -0.8f}, {3.5f, 4.0f, -0.8f}};
  for (const auto& aim : aims) {
    Scene scene(scenes::FrameBoxes());
    DropBalls(scene, 40);
    scene.Step(90);
    NewtonBody* shot = scene.FireBall(aim);
    const auto* tag = static_cast<const scenes::BallTag*>(NewtonBodyGetUserData(shot));
    // Which side of each ball the shot is on, along its flight, while their paths overlap.
    std::vector<int> side(scene.balls.size(), 0);
    for (int i = 0; i < 90; ++i) {
      scene.Step();
      float s[16];
      NewtonBodyGetMatrix(shot, s);
      if (s[13] < kPaneTop) {
        EXPECT_LT(s[14], kRoomInDepth + 0.01f) << "through the back pane, aim " << aim[0] << ", " << aim[1];
      }
      EXPECT_LT(scenes::LargestOverlap(scene), 0.1f * scenes::kBallRadius) << "aim " << aim[0] << ", " << aim[1];
      for (std::size_t b = 0; b < scene.balls.size(); ++b) {
        float m[16];
        NewtonBodyGetMatrix(scene.balls[b], m);
        const float dx = m[12] - s[12], dy = m[13] - s[13];
        if (scene.balls[b] == shot || dx * dx + dy * dy > 0.8f * scenes::kBallRadius * scenes::kBallRadius * 4.0f) {
          side[b] = 0;
          continue;
        }
        const int now = m[14] > s[14] ? 1 : -1;
        EXPECT_TRUE(side[b] == 0 || side[b] == now) << "shot passed through a ball, aim " << aim[0] << ", " << aim[1];
        side[b] = now;
      }
    }
    EXPECT_FALSE(tag->inFlight);    // it met a ball or the back pane
    std::erase(scene.balls, shot);  // it may bounce out again through the front pane
    ExpectBetweenThePanes(scene, 0.01f);
  }
}

TEST(NewtonQuality, EnergyNeverGrowsAndStaysFinite) {
  // Balls thrown into the field from a grid, then left alone: no callback adds energy after the start.
  const struct {
    float speed;
    float spin;
  } cases[] = {{0.0f, 0.0f}, {6.0f, 0.0f}, {25.0f, 3.0f}};
  for (const auto& c : cases) {
    Scene scene(scenes::FrameBoxes());
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 6; ++column) {
        const float position[3] = {-3.2f + 1.25f * static_cast<float>(column), -4.0f + 1.4f * static_cast<float>(row),
                                   0.0f};
        const float sign = ((row + column) % 2 == 0) ? 1.0f : -1.0f;
        const float velocity[3] = {c.speed * sign, c.speed * 0.5f, c.speed * 0.01f * sign};
        NewtonBody* ball = scene.AddBall(position, velocity);
        const float omega[3] = {c.spin, c.spin * sign, 0.0f};
        NewtonBodySetOmega(ball, omega);
      }
    }
    const float start = scenes::KineticEnergy(scene) + scenes::PotentialEnergy(scene);
    // Push-out may lift a ball by its overlap: allow each a hundredth of a unit of height.
    const float allowance = static_cast<float>(scene.balls.size()) * scenes::kBallMass * scenes::kGravity * 0.01f;
    for (int i = 0; i < 360; ++i) {
      scene.Step();
      const float energy = scenes::KineticEnergy(scene) + scenes::PotentialEnergy(scene);
      ASSERT_TRUE(std::isfinite(energy));
      ASSERT_LE(energy, start + allowance) << "speed " << c.speed << " step " << i;
    }
  }
}

// A scripted game-like scene: filling, a shot, a ball destroyed from outside, more balls.
std::uint64_t ScriptedSceneHash() {
  Scene scene(scenes::FrameBoxes());
  DropBalls(scene, 24);
  const float aim[3] = {0.5f, -1.0f, -0.8f};
  scene.FireBall(aim);
  scene.Step(60);
  NewtonDestroyBody(scene.world, scene.balls[3]);
  scene.balls.erase(scene.balls.begin() + 3);
  DropBalls(scene, 8);
  scene.Step(60);
  return scenes::HashState(scene);
}

TEST(NewtonQuality, ScriptedSceneHashesToItsGoldenValue) {
  const std::uint64_t hash = ScriptedSceneHash();
  EXPECT_EQ(hash, ScriptedSceneHash());
  // Any change to the solver's arithmetic changes this value; set again when bounces moved to the step in
  // which the shapes touch and a sphere let into a box began to leave it through the far side.
  EXPECT_EQ(hash, 0x917b3f78d021b25dull) << std::hex << hash;
}

}  // namespace
