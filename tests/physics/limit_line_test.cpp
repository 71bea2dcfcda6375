// Danger line: the beam it builds and sizes, and when its blocked time answers 1.
#include "physics/limit_line.h"

#include "play_field.h"

#include "engine/engine.h"
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

using playfield_test::kStep;
using playfield_test::PlayField;

const Vec4 kStart(-4.0f, 5.0f, 0.0f, 1.0f);
const Vec4 kEnd(4.0f, 5.0f, 0.0f, 1.0f);

// The beam's mesh as the engine places it: the extent of its vertices in world space.
struct Extent {
  engine::Vec3 low{1e9f, 1e9f, 1e9f};
  engine::Vec3 high{-1e9f, -1e9f, -1e9f};
};

Extent BeamExtent(int object) {
  Extent extent;
  const engine::ObjectState* state = engine::Object(object);
  if (state == nullptr) {
    return extent;
  }
  const engine::Matrix4 world = engine::ObjectWorldMatrix(*state);
  for (const engine::Vertex& vertex : state->mesh.vertices) {
    const engine::Vec3 p = engine::TransformPoint(vertex.position, world);
    extent.low = {std::min(extent.low.x, p.x), std::min(extent.low.y, p.y), std::min(extent.low.z, p.z)};
    extent.high = {std::max(extent.high.x, p.x), std::max(extent.high.y, p.y), std::max(extent.high.z, p.z)};
  }
  return extent;
}

// A ball held still on the line (no physics steps run in these tests, only ray casts).
Ball* BallOnLine(PlayField& field, float x) {
  Ball* ball = field.Drop(x, 5.0f, 0.0f);
  ball->SetMassMatrix(0.0f, Vec4(0, 0, 0, 0));
  return ball;
}

TEST(LimitLine, BuildsARedBeamFromTheStartTowardTheEnd) {
  PlayField field;
  LimitLine line(field.world, kStart, kEnd, 1.5f);
  EXPECT_EQ(line.length, 8.0f);
  EXPECT_EQ(line.blockedTime, 0.0f);
  EXPECT_EQ(line.start.w, 1.0f);
  const engine::ObjectState* beam = engine::Object(line.objectNumber);
  ASSERT_NE(beam, nullptr);
  EXPECT_TRUE(beam->hasColour);
  EXPECT_EQ(beam->colour, 0xFFFF0000u);

  // Before the first update the beam is one unit long.
  const Extent extent = BeamExtent(line.objectNumber);
  EXPECT_NEAR(extent.low.x, -4.0f, 1e-4f);
  EXPECT_NEAR(extent.high.x, -3.0f, 1e-4f);
}

TEST(LimitLine, ClearSegmentAnswersZeroWithTheBeamAcrossIt) {
  PlayField field;  // the frame's walls and panes end exactly at the line's height
  LimitLine line(field.world, kStart, kEnd, 1.5f);
  for (int step = 0; step < 3; ++step) {
    EXPECT_EQ(line.Update(kStep), 0);
  }
  EXPECT_EQ(line.hitFraction, 1.0f);
  EXPECT_EQ(line.blockedTime, 0.0f);
  EXPECT_EQ(engine::Object(line.objectNumber)->scalePercent.x, 800.0f);

  const Extent extent = BeamExtent(line.objectNumber);
  EXPECT_NEAR(extent.low.x, -4.0f, 1e-4f);
  EXPECT_NEAR(extent.high.x, 4.0f, 1e-4f);
  EXPECT_NEAR(extent.high.y - extent.low.y, 0.1f, 1e-4f);
  EXPECT_NEAR(extent.high.z - extent.low.z, 0.1f, 1e-4f);
  EXPECT_NEAR(extent.low.y + extent.high.y, 10.0f, 1e-4f);
}

TEST(LimitLine, BlockedForTheHoldTimeAnswersOneFromThe135thStep) {
  PlayField field;
  Ball* ball = BallOnLine(field, 0.0f);
  LimitLine line(field.world, kStart, kEnd, 1.5f);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int step = 1; step <= 134; ++step) {
      ASSERT_EQ(line.Update(kStep), 0) << "step " << step;
    }
    EXPECT_EQ(line.Update(kStep), 1);
    EXPECT_EQ(line.blockedTime, 1.5000026f);
    EXPECT_EQ(line.Update(kStep), 1);  // and every further blocked step

    // One free step starts the count again.
    ball->SetPosition(Vec4(0.0f, -10.0f, 0.0f, 1.0f));
    EXPECT_EQ(line.Update(kStep), 0);
    EXPECT_EQ(line.blockedTime, 0.0f);
    ball->SetPosition(Vec4(0.0f, 5.0f, 0.0f, 1.0f));
  }
}

TEST(LimitLine, BeamStopsWhereABallBlocksIt) {
  PlayField field;
  BallOnLine(field, 0.0f);
  LimitLine line(field.world, kStart, kEnd, 1.5f);
  line.Update(kStep);
  // The ray meets the ball's surface 0.51 before its centre.
  EXPECT_NEAR(line.hitFraction, (4.0f - 0.51f) / 8.0f, 1e-3f);
  EXPECT_FLOAT_EQ(engine::Object(line.objectNumber)->scalePercent.x, 8.0f * line.hitFraction * 100.0f);
  const Extent extent = BeamExtent(line.objectNumber);
  EXPECT_NEAR(extent.low.x, -4.0f, 1e-4f);
  EXPECT_NEAR(extent.high.x, -0.51f, 1e-3f);
}

TEST(LimitLine, HoldTimeZeroAnswersOneOnTheFirstBlockedStep) {
  PlayField field;
  LimitLine line(field.world, kStart, kEnd, 0.0f);
  EXPECT_EQ(line.Update(kStep), 0);  // nothing there yet
  BallOnLine(field, 1.0f);
  EXPECT_EQ(line.Update(kStep), 1);
}

TEST(LimitLine, RayFilterRecordsEachReportAndNeverShortensTheRay) {
  PlayField field(false);
  LimitLine line(field.world, kStart, kEnd, 1.5f);
  for (float param : {0.75f, 0.25f, 0.0f}) {
    const float answer = LimitLine::RayFilter(nullptr, nullptr, 0, &line, param);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(answer), 0x3F8CCCCDu);
    EXPECT_EQ(line.hitFraction, param);  // the last report wins, nearer or not
  }
}

float lastReported = -1.0f;
int reports = 0;
dFloat RecordEveryHit(const NewtonBody*, const dFloat*, int, void*, dFloat param) {
  lastReported = param;
  ++reports;
  return 1.1f;
}

TEST(LimitLine, WithTwoBodiesOnTheLineTheLastReportedOneWins) {
  PlayField field;
  BallOnLine(field, -2.0f);
  BallOnLine(field, 2.0f);
  reports = 0;
  NewtonWorldRayCast(field.world, &kStart.x, &kEnd.x, RecordEveryHit, nullptr);
  ASSERT_EQ(reports, 2);

  LimitLine line(field.world, kStart, kEnd, 1.5f);
  EXPECT_EQ(line.Update(kStep), 0);
  EXPECT_EQ(line.hitFraction, lastReported);
  const Extent extent = BeamExtent(line.objectNumber);
  EXPECT_NEAR(extent.high.x, -4.0f + 8.0f * lastReported, 1e-3f);
  // Whichever ball Newton reports last, the line is blocked and the beam ends at that ball's near side.
  const bool nearBall = std::abs(lastReported - (2.0f - 0.51f) / 8.0f) < 1e-3f;
  const bool farBall = std::abs(lastReported - (6.0f - 0.51f) / 8.0f) < 1e-3f;
  EXPECT_TRUE(nearBall || farBall) << lastReported;
}

TEST(LimitLine, DeletingItRemovesTheBeam) {
  PlayField field;
  auto* line = new LimitLine(field.world, kStart, kEnd, 1.5f);
  const int beam = line->objectNumber;
  ASSERT_EQ(ObjectExists(beam), 1);
  delete line;
  EXPECT_EQ(ObjectExists(beam), 0);
}

}  // namespace
