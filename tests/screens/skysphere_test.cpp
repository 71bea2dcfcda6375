// skysphere_test.cpp -- the backdrop: start angles, turning with the wrap to -90, texture drift, clean-up.
#include "screens/skysphere.h"

#include "media_fixtures.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"

#include <array>
#include <memory>

namespace screens_test {
namespace {

// Checks a backdrop of three pieces that share one model file and one texture, reading angles,
// positions and texture scroll from the engine. Update takes seconds and a speed in degrees per
// second: their product is added to each piece's x angle, and a hundredth of it to the texture
// scroll. Angles gathers the x angles in object order, so a Skysphere must exist on an otherwise
// empty engine when it is called.
class SkysphereTest : public ScreensTest {
 protected:
  // On an empty engine the texture is image 1 and the pieces are objects 1, 2 and 3.
  std::unique_ptr<Skysphere> MakeSkysphere() {
    return std::make_unique<Skysphere>(media.Model("tube_piece.x"), media.Png("back2.png", 4, 4));
  }
  static std::array<float, 3> Angles() {
    return {engine::Object(1)->anglesDegrees.x, engine::Object(2)->anglesDegrees.x, engine::Object(3)->anglesDegrees.x};
  }
};

TEST_F(SkysphereTest, PiecesStartAtMinusNinetyZeroAndNinety) {
  const auto sky = MakeSkysphere();
  EXPECT_EQ(Angles(), (std::array<float, 3>{-90, 0, 90}));
  for (int object = 1; object <= 3; ++object) {
    const engine::ObjectState* piece = engine::Object(object);
    EXPECT_EQ(piece->image, 1);
    EXPECT_FLOAT_EQ(piece->position.x, 0.0f);
    EXPECT_FLOAT_EQ(piece->position.y, 58.0f);
    EXPECT_FLOAT_EQ(piece->position.z, 0.0f);
    EXPECT_FLOAT_EQ(piece->anglesDegrees.y, 0.0f);
    EXPECT_FLOAT_EQ(piece->anglesDegrees.z, 0.0f);
    EXPECT_EQ(piece->uvScrollU, 0.0f);
    EXPECT_EQ(piece->uvScrollV, 0.0f);
  }
}

TEST_F(SkysphereTest, UpdatesTurnThePiecesAndWrapPast180ToExactlyMinusNinety) {
  struct Update {
    float dt, speed;
    std::array<float, 3> angles;
  };
  struct Script {
    const char* name;
    std::vector<Update> updates;
  };
  // Each update lists dt, speed and the angles expected after it. In the first script the third
  // piece goes from 170 to 190 and lands on -90, not -80: the 10 degrees of overshoot are dropped.
  // 180 itself stays, and 181 wraps. Nothing wraps downwards, so -120 stands.
  const Script scripts[] = {
      {"overshoot dropped", {{1, 80, {-10, 80, 170}}, {1, 20, {10, 100, -90}}}},
      {"exactly 180 stays", {{1, 90, {0, 90, 180}}, {0.5f, 2, {1, 91, -90}}}},
      {"speed 0", {{1, 0, {-90, 0, 90}}}},
      {"backwards past -90", {{1, -10, {-100, -10, 80}}, {2, -10, {-120, -30, 60}}}},
  };
  for (const Script& script : scripts) {
    // Angles reads objects 1 to 3, so each script needs the numbering to begin again.
    headless::Reset();
    const auto sky = MakeSkysphere();
    for (const Update& update : script.updates) {
      sky->Update(update.dt, update.speed);
      const std::array<float, 3> angles = Angles();
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(angles[k], update.angles[k]) << script.name << ", piece " << k;
    }
  }
}

TEST_F(SkysphereTest, TextureDriftsByOneHundredthOfTheSpeed) {
  const auto sky = MakeSkysphere();
  sky->Update(1.0f / 90.0f, 0.0f);
  EXPECT_EQ(engine::Object(1)->uvScrollU, 0.0f);
  // 1/90 s at speed 10 turns the pieces by 1/9 degree and moves the texture by a hundredth of
  // that, 1/900.
  sky->Update(1.0f / 90.0f, 10.0f);
  for (int object = 1; object <= 3; ++object) {
    EXPECT_NEAR(engine::Object(object)->uvScrollU, 1.0f / 900.0f, 1e-7f) << object;
    EXPECT_EQ(engine::Object(object)->uvScrollV, 0.0f) << object;
  }
  EXPECT_NEAR(engine::Object(2)->anglesDegrees.x, 1.0f / 9.0f, 1e-6f);
  // With the one moving update above this makes 900 steps of 1/900, a scroll of 1; a wrapped value
  // would be near 0.
  for (int step = 0; step < 899; ++step) sky->Update(1.0f / 90.0f, 10.0f);
  EXPECT_NEAR(engine::Object(1)->uvScrollU, 1.0f, 1e-4f);  // cumulative, never wrapped
}

TEST_F(SkysphereTest, DeletionRemovesThePiecesAndTheImage) {
  auto sky = MakeSkysphere();
  sky.reset();
  EXPECT_TRUE(engine::ObjectNumbers().empty());
  EXPECT_EQ(ImageExists(1), 0);
}

}  // namespace
}  // namespace screens_test
