// crosshair_test.cpp -- the aiming mark: models, clamping into the box, spin rates, clean-up.
#include "screens/crosshair.h"

#include "media_fixtures.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"

#include <cmath>
#include <memory>

namespace screens_test {
namespace {

// Builds crosshairs from two one-triangle models and checks their colour, scale, position and spin
// in the engine's object state. MakeCrosshair writes the model files and supplies a default box,
// and RollDegrees turns an object's world matrix back into an angle. On a freshly reset engine the
// two models become objects 1 and 2, and the tests address them by those numbers. The last two
// tests cover models that fail to load, where the parts share one object or have none.
class CrosshairTest : public ScreensTest {
 protected:
  std::unique_ptr<Crosshair> MakeCrosshair(Vec4 position, Vec4 boxMin = Vec4(-3.49f, -4.49f, -1, 1),
                                           Vec4 boxMax = Vec4(3.49f, 4.49f, 1, 1)) {
    return std::make_unique<Crosshair>(media.Model("cursor1.x"), media.Model("cursor2.x"), position, boxMin, boxMax);
  }
  // The object's turn about its own z axis in degrees, read from its world matrix (x axis row).
  static float RollDegrees(int object) {
    // For a turn by a about z this row is (cos a, sin a, 0) times the scale, so atan2 gives a
    // whatever the positive scale. The factor 57.29578 is 180 / pi. Answers lie between -180 and
    // 180, so a larger turn would fold over.
    const engine::Matrix4 m = engine::ObjectWorldMatrix(object);
    return std::atan2(m.m[0][1], m.m[0][0]) * 57.29578f;
  }
};

TEST_F(CrosshairTest, BuildsTwoRedModelsAtFifteenPercentOnTheClampedStart) {
  const auto crosshair = MakeCrosshair(Vec4(0, 0, -0.8f, 1));
  for (int object : {1, 2}) {
    const engine::ObjectState* state = engine::Object(object);
    ASSERT_NE(state, nullptr) << object;
    EXPECT_TRUE(state->hasColour);
    EXPECT_FLOAT_EQ(state->scalePercent.x, 15.0f);
    EXPECT_FLOAT_EQ(state->scalePercent.y, 15.0f);
    EXPECT_FLOAT_EQ(state->scalePercent.z, 15.0f);
    EXPECT_FLOAT_EQ(state->position.z, -0.8f);
  }
  // Full red (255) for the first model and a darker red (196) for the second; the colour also
  // tells which model an object came from.
  EXPECT_EQ(engine::Object(1)->colour, 0xFFFF0000u);
  EXPECT_EQ(engine::Object(2)->colour, 0xFFC40000u);
  const Vec4 p = crosshair->GetPosition();
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  EXPECT_FLOAT_EQ(p.z, -0.8f);
}

TEST_F(CrosshairTest, PositionIsClampedIntoTheBoxLowerTestsFirst) {
  struct Case {
    const char* name;
    Vec4 boxMin, boxMax, wanted, expected;
  };
  const Vec4 lo(-3.49f, -4.49f, -1, 1);
  const Vec4 hi(3.49f, 4.49f, 1, 1);
  // In the last two cases x has minimum 2 and maximum 1. A wanted -7 is raised to 2 and then
  // lowered to 1, and 9 is lowered straight to 1. With the upper test first both would end at 2.
  const Case cases[] = {
      {"inside", lo, hi, Vec4(1, -2, 0.5f, 1), Vec4(1, -2, 0.5f, 1)},
      {"above on every axis", lo, hi, Vec4(10, 10, 10, 1), hi},
      {"below on every axis", lo, hi, Vec4(-10, -10, -10, 1), lo},
      {"mixed", lo, hi, Vec4(-10, 10, -0.25f, 1), Vec4(-3.49f, 4.49f, -0.25f, 1)},
      {"on the bounds", lo, hi, Vec4(3.49f, -4.49f, 1, 1), Vec4(3.49f, -4.49f, 1, 1)},
      {"minimum above maximum", Vec4(2, 0, 0, 1), Vec4(1, 5, 5, 1), Vec4(-7, 1, 1, 1), Vec4(1, 1, 1, 1)},
      {"minimum above maximum, from above", Vec4(2, 0, 0, 1), Vec4(1, 5, 5, 1), Vec4(9, 1, 1, 1), Vec4(1, 1, 1, 1)},
  };
  for (const Case& c : cases) {
    // Each case needs its models to be objects 1 and 2 again, because object 2 is read by number
    // below.
    headless::Reset();
    const auto crosshair = MakeCrosshair(Vec4(0, 0, 0, 1), c.boxMin, c.boxMax);
    crosshair->SetPosition(c.wanted);
    const Vec4 p = crosshair->GetPosition();
    EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(p.z, c.expected.z) << c.name;
    // Reading object 2 directly shows that the second model moves along with the reported
    // position.
    EXPECT_FLOAT_EQ(GetObjectPositionX(2), c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(GetObjectPositionY(2), c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(GetObjectPositionZ(2), c.expected.z) << c.name;
  }
}

TEST_F(CrosshairTest, ModelsSpinInOppositeSensesAtTheirOwnRates) {
  const auto crosshair = MakeCrosshair(Vec4(0, 0, 0, 1));
  crosshair->Spin(0.0f);
  EXPECT_NEAR(RollDegrees(1), 0.0f, 1e-5f);
  EXPECT_NEAR(RollDegrees(2), 0.0f, 1e-5f);
  crosshair->Spin(1.0f / 90.0f);
  const float first = RollDegrees(1);
  const float second = RollDegrees(2);
  // Spin takes seconds: 1/90 s at 25 degrees a second is about 0.278 degrees, and at 15 about
  // 0.167.
  EXPECT_NEAR(std::fabs(first), 25.0f / 90.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(second), 15.0f / 90.0f, 1e-4f);
  // A negative product means opposite signs, without fixing which model turns which way.
  EXPECT_LT(first * second, 0.0f);
  // With the step above this makes 90 steps of 1/90 s, one full second.
  for (int step = 0; step < 89; ++step) crosshair->Spin(1.0f / 90.0f);
  // first / fabs(first) is 1 or -1, so the expected 25 degrees takes the sign seen in the first
  // step. The tolerance is wider than before because rounding adds up over 90 steps.
  EXPECT_NEAR(RollDegrees(1), 25.0f * first / std::fabs(first), 2e-3f);
  EXPECT_NEAR(RollDegrees(2), 15.0f * second / std::fabs(second), 2e-3f);
}

TEST_F(CrosshairTest, DeletionRemovesBothObjects) {
  auto crosshair = MakeCrosshair(Vec4(0, 0, 0, 1));
  crosshair.reset();
  EXPECT_TRUE(engine::ObjectNumbers().empty());
}

// The first model's number stays free, so the second search answers it again: both parts name the one
// object that did load, which then stands for the whole crosshair.
TEST_F(CrosshairTest, MissingFirstModelLeavesBothPartsOnTheSecondModel) {
  {
    Crosshair crosshair(media.Missing("cursor1.x"), media.Model("cursor2.x"), Vec4(1, 2, 5, 1), Vec4(-3, -3, -1, 1),
                        Vec4(3, 3, 1, 1));
    EXPECT_EQ(engine::ObjectNumbers(), std::vector<int>{1});
    EXPECT_EQ(engine::Object(1)->colour, 0xFFC40000u);
    // The wanted z of 5 is above the box maximum of 1, so the clamp must still work on the shared
    // object.
    const Vec4 p = crosshair.GetPosition();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
  }
  EXPECT_TRUE(engine::ObjectNumbers().empty());
}

TEST_F(CrosshairTest, NoModelsReadsAsTheOrigin) {
  Crosshair crosshair(media.Missing("cursor1.x"), media.Missing("cursor2.x"), Vec4(1, 2, 0.5f, 1), Vec4(-3, -3, -1, 1),
                      Vec4(3, 3, 1, 1));
  // With no object to hold a position, the wanted (1, 2, 0.5) is lost and zeros come back.
  const Vec4 p = crosshair.GetPosition();
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
  crosshair.Spin(1.0f);
  EXPECT_TRUE(engine::ObjectNumbers().empty());
}

}  // namespace
}  // namespace screens_test
