// camera_test.cpp -- lights, camera aim and the default projection from the start-up camera
#include "engine_fixture.h"

#include <cmath>

namespace {

using CameraTest = EngineTest;

// Clip-space position of a world point through camera 0.
struct Clip {
  float x, y, depth;
};

Clip Project(const engine::Vec3& p) {
  engine::Vec3 view = engine::TransformPoint(p, engine::CameraViewMatrix());
  engine::Matrix4 proj = engine::CameraProjectionMatrix();
  float w = view.z;  // the projection's w is the view depth
  return {(view.x * proj.m[0][0]) / w, (view.y * proj.m[1][1]) / w, (view.z * proj.m[2][2] + proj.m[3][2]) / w};
}

TEST_F(CameraTest, StartUpCameraShowsFieldTubeAndBoards) {
  ChangeDisplayMode(1024, 768, 32);
  SetCameraPosition(-0.7f, 0, -14.1f);
  AimCameraAt(-0.84f, -0.2f, 0);
  const engine::Vec3 points[] = {
      {-4, 5, -1},
      {4, 5, -1},
      {-4, -7, -1},
      {4, -7, 1},  // field and floor
      {9, 5, -1},
      {9, -7.05f, -1},
      {7, -7.05f, 1},
      {9, 5, 1},  // tube down to the launcher
      // Side board corners: 10 x 10 cells of 0.36 x 0.84 with gaps of 0.1 at (-8.2, 4.2, -3.9), turned -50
      // degrees about y.
      {-8.32f, 4.62f, -4.04f},
      {-8.32f, -4.68f, -4.04f},
      {-5.42f, 4.62f, -0.59f},
      {-5.42f, -4.68f, -0.59f},
      // Status line corners: 10 cells of 0.8 x 1.6 with gaps of 0.1 at (-4, -5.8, -2.5), tipped 65 degrees.
      {-4.4f, -5.46f, -1.78f},
      {4.5f, -6.14f, -3.23f},
      {-4.4f, -6.14f, -3.23f},
      {4.5f, -5.46f, -1.78f},
  };
  for (const auto& p : points) {
    Clip c = Project(p);
    EXPECT_LT(std::fabs(c.x), 1.0f) << p.x << " " << p.y << " " << p.z;
    EXPECT_LT(std::fabs(c.y), 1.0f) << p.x << " " << p.y << " " << p.z;
    EXPECT_GT(c.depth, 0.0f);
    EXPECT_LT(c.depth, 1.0f);
  }
  // The aim point lands at the centre of the view.
  Clip centre = Project({-0.84f, -0.2f, 0});
  EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
  // Left-handed: +x is to the right of the screen, +y up.
  EXPECT_GT(Project({4, 0, 0}).x, Project({-4, 0, 0}).x);
  EXPECT_GT(Project({0, 4, 0}).y, Project({0, -4, 0}).y);
}

TEST_F(CameraTest, LightsOfStartUp) {
  ASSERT_NE(engine::Light(0), nullptr);
  DisableLight(0);
  CreateLight(1);
  SetDirectionalLight(1, 0, -1, 0.3f);
  CreateLight(2);
  SetPointLight(2, 0, 0, 0);
  SetLightRange(2, 5.0f);
  SetLightPosition(2, 1, 2, 3);
  SetAmbientLightPercent(20);
  EXPECT_FALSE(engine::Light(0)->enabled);
  EXPECT_TRUE(engine::Light(1)->directional);
  EXPECT_FLOAT_EQ(engine::Light(1)->direction.z, 0.3f);
  EXPECT_FALSE(engine::Light(2)->directional);
  EXPECT_FLOAT_EQ(engine::Light(2)->range, 5.0f);
  EXPECT_FLOAT_EQ(engine::Light(2)->position.z, 3.0f);
  EXPECT_EQ(engine::AmbientLightPercent(), 20);
  SetLightRange(3, 1.0f);
  EXPECT_EQ(EngineLastError(), engine::kErrorNotFound);
}

}  // namespace
