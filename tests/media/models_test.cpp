// models_test.cpp -- the models as the engine loads them: the ball's radius, the frame where the balls
// collide with it, faint glass, a drum that fills the view behind the field, an aiming mark one ball wide
#include "tests/media/media_test_support.h"

#include "tools/mediagen/media_catalog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec3;
using mediagen::kModelFiles;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Unit(const Vec3& a) { return Scale(a, 1.0f / Length(a)); }

// The play field's collision boxes: centre and full size, world units.
struct Box {
  Vec3 centre, size;
  bool Contains(const Vec3& p, float slack = 1e-4f) const {
    return std::fabs(p.x - centre.x) <= size.x / 2 + slack && std::fabs(p.y - centre.y) <= size.y / 2 + slack &&
           std::fabs(p.z - centre.z) <= size.z / 2 + slack;
  }
};
const Box kLeftWall{{-5.5f, 0, 0}, {3, 10, 2}}, kRightWall{{5.5f, 0, 0}, {3, 10, 2}}, kFloor{{0, -6, 0}, {14, 2, 2}};
const Box kFrontPane{{0, 0, -0.775f}, {8, 10, 0.45f}}, kBackPane{{0, 0, 0.775f}, {8, 10, 0.45f}};
const Box kTubeBack{{8, -2.5f, 0.775f}, {2, 15, 0.45f}}, kTubeFront{{8, -2.5f, -0.775f}, {2, 15, 0.45f}};
const Box kTubeInner{{7.225f, -2.5f, 0}, {0.45f, 15, 1.1f}}, kTubeOuter{{8.775f, -2.5f, 0}, {0.45f, 15, 1.1f}};
const Box kStop1{{8, -4, 0}, {2, 0.5f, 2}}, kStop2{{8, -5.5f, 0}, {2, 0.5f, 2}}, kLauncher{{8, -6.8f, 0}, {2, 0.5f, 2}};

class Models : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

TEST_F(Models, BallIsASmoothSphereOfRadiusOne) {
  const engine::ObjectState* ball = media_test::LoadModel("models/ball.x");
  ASSERT_NE(ball, nullptr);
  Vec3 lo{9, 9, 9}, hi{-9, -9, -9};
  for (const engine::Vertex& v : ball->mesh.vertices) {
    EXPECT_NEAR(Length(v.position), 1.0f, 1e-4f);
    EXPECT_GT(Dot(Unit(v.normal), v.position), 0.999f);  // smooth: normals point straight out
    EXPECT_TRUE(v.u >= 0.0f && v.u <= 1.0f && v.v >= 0.0f && v.v <= 1.0f);
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  for (float c : {lo.x, lo.y, lo.z}) EXPECT_NEAR(c, -1.0f, 1e-3f);
  for (float c : {hi.x, hi.y, hi.z}) EXPECT_NEAR(c, 1.0f, 1e-3f);
  EXPECT_GE(ball->mesh.indices.size() / 3, 500u);
}

TEST_F(Models, FrontFacesRunClockwiseTowardTheirNormals) {
  for (std::string_view file : kModelFiles) {
    const engine::ObjectState* object = media_test::LoadModel(file);
    ASSERT_NE(object, nullptr) << file;
    const auto& m = object->mesh;
    ASSERT_FALSE(m.indices.empty()) << file;
    int wrong = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      const engine::Vertex& a = m.vertices[m.indices[i]];
      const engine::Vertex& b = m.vertices[m.indices[i + 1]];
      const engine::Vertex& c = m.vertices[m.indices[i + 2]];
      const Vec3 face = Cross(Sub(b.position, a.position), Sub(c.position, a.position));
      if (Length(face) < 1e-7f) continue;
      if (Dot(face, Add(Add(a.normal, b.normal), c.normal)) <= 0.0f) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << file;
  }
}

TEST_F(Models, FrameIsTheSolidCollisionBoxesAndNothingElse) {
  const engine::ObjectState* frame = media_test::LoadModel("models/basic_frame.x");
  ASSERT_NE(frame, nullptr);
  const std::vector<Box> solid = {kLeftWall,  kRightWall, kFloor, kTubeBack, kTubeInner,
                                  kTubeOuter, kStop1,     kStop2, kLauncher};
  // Every vertex lies in a solid box; none stands where a pane or the open field is.
  for (const engine::Vertex& v : frame->mesh.vertices) {
    bool inSolid = false;
    for (const Box& b : solid) inSolid |= b.Contains(v.position);
    EXPECT_TRUE(inSolid) << v.position.x << " " << v.position.y << " " << v.position.z;
    EXPECT_EQ(v.colour >> 24, 255u);  // opaque
  }
  // Every corner of every solid box is drawn, so the visible faces are the boxes' own; only the left wall's
  // outer front edge stands back (no ball gets there), to leave the side board in front of it visible.
  for (const Box& b : solid)
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p{b.centre.x + ((corner & 1) ? 0.5f : -0.5f) * b.size.x,
                   b.centre.y + ((corner & 2) ? 0.5f : -0.5f) * b.size.y,
                   b.centre.z + ((corner & 4) ? 0.5f : -0.5f) * b.size.z};
      if (&b == &solid[0] && !(corner & 1) && !(corner & 4)) continue;
      bool found = false;
      for (const engine::Vertex& v : frame->mesh.vertices) found |= Length(Sub(v.position, p)) < 1e-4f;
      EXPECT_TRUE(found) << "corner " << p.x << " " << p.y << " " << p.z;
    }
}

TEST_F(Models, WindowIsFaintGlassOverThePanesAndTheTubeFront) {
  const engine::ObjectState* window = media_test::LoadModel("models/frame_win.x");
  ASSERT_NE(window, nullptr);
  Vec3 lo{99, 99, 99}, hi{-99, -99, -99};
  for (const engine::Vertex& v : window->mesh.vertices) {
    EXPECT_TRUE(kFrontPane.Contains(v.position) || kBackPane.Contains(v.position) || kTubeFront.Contains(v.position))
        << v.position.x << " " << v.position.y << " " << v.position.z;
    const unsigned alpha = v.colour >> 24;
    EXPECT_GE(alpha, 8u);
    EXPECT_LE(alpha, 90u);
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  // The glass spans the whole field and the whole tube front.
  EXPECT_NEAR(lo.x, -4.0f, 1e-4f);
  EXPECT_NEAR(hi.x, 9.0f, 1e-4f);
  EXPECT_NEAR(lo.y, -10.0f, 1e-4f);
  EXPECT_NEAR(hi.y, 5.0f, 1e-4f);
}

TEST_F(Models, AimingMarkPartsAreAboutOneBallWideAndDiffer) {
  // Shown at 15 %; a ball is 1.02 wide on screen.
  float width[2] = {0, 0}, depth[2] = {0, 0};
  for (int part = 0; part < 2; ++part) {
    const engine::ObjectState* mark =
        media_test::LoadModel(part == 0 ? "models/cursor1.x" : "models/cursor2.x", part + 1);
    ASSERT_NE(mark, nullptr);
    for (const engine::Vertex& v : mark->mesh.vertices) {
      width[part] = std::max(width[part], 2.0f * 0.15f * std::hypot(v.position.x, v.position.y));
      depth[part] = std::max(depth[part], 2.0f * 0.15f * std::fabs(v.position.z));
    }
  }
  EXPECT_GT(width[0], 0.9f);
  EXPECT_LT(width[0], 1.25f);
  EXPECT_GT(width[1], 0.5f);
  EXPECT_LT(width[1], width[0] - 0.1f);  // the inner part sits inside the outer one
  // Flat: at z = -0.8 the mark stays in front of the balls (their fronts at -0.51).
  for (float d : depth) EXPECT_LT(d, 0.3f);
}

// Distance along the ray to the nearest triangle of the object that faces the ray, or -1 when none is hit.
float HitDistance(int object, const Vec3& origin, const Vec3& dir) {
  const engine::ObjectState* o = engine::Object(object);
  const engine::Matrix4 world = engine::ObjectWorldMatrix(object);
  float best = -1.0f;
  const auto& m = o->mesh;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 a = engine::TransformPoint(m.vertices[m.indices[i]].position, world);
    const Vec3 b = engine::TransformPoint(m.vertices[m.indices[i + 1]].position, world);
    const Vec3 c = engine::TransformPoint(m.vertices[m.indices[i + 2]].position, world);
    const Vec3 e1 = Sub(b, a), e2 = Sub(c, a);
    if (Dot(Cross(e1, e2), dir) >= 0.0f) continue;  // seen from behind: not the textured side
    const Vec3 p = Cross(dir, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-9f) continue;
    const Vec3 t0 = Sub(origin, a);
    const float u = Dot(t0, p) / det;
    const Vec3 q = Cross(t0, e1);
    const float v = Dot(dir, q) / det;
    const float t = Dot(e2, q) / det;
    if (u < -1e-5f || v < -1e-5f || u + v > 1.00001f || t <= 0.0f) continue;
    if (best < 0.0f || t < best) best = t;
  }
  return best;
}

// The camera of the game: eye, forward, right and up, and the half-extents of the view at unit distance.
struct View {
  Vec3 eye, forward, right, up;
  float tanX, tanY, farZ;
};

View GameView() {
  SetCameraPosition(-0.7f, 0.0f, -14.1f);
  AimCameraAt(-0.84f, -0.2f, 0.0f);
  const engine::CameraState& camera = engine::Camera();
  View v;
  v.eye = camera.position;
  v.forward = Unit(camera.forward);
  v.right = Unit(Vec3{v.forward.z, 0.0f, -v.forward.x});
  v.up = Cross(v.forward, v.right);
  v.tanY = std::tan(camera.fovYDegrees * 3.14159265f / 360.0f);
  v.tanX = v.tanY * camera.aspect;
  v.farZ = camera.farZ;
  return v;
}

// True when p is inside the view and no drawn face of the object lies between the camera and p.
bool SeenPast(int object, const View& view, const Vec3& p) {
  const Vec3 d = Sub(p, view.eye);
  const float along = Dot(d, view.forward);
  if (along <= 0.0f || std::fabs(Dot(d, view.right)) > along * view.tanX ||
      std::fabs(Dot(d, view.up)) > along * view.tanY)
    return false;
  const float t = HitDistance(object, view.eye, Unit(d));
  return t < 0.0f || t >= Length(d) - 1e-3f;
}

TEST_F(Models, FrameHidesNoTextBoardCellAndNoPlaceOfABall) {
  const engine::ObjectState* frame = media_test::LoadModel("models/basic_frame.x", 1);
  ASSERT_NE(frame, nullptr);
  const View view = GameView();
  struct Board {
    int columns, rows;
    float w, h, gap;
    Vec3 position, angles;
  };
  // Side board, status line, high-score table and name entry, as the game builds them.
  const Board boards[] = {{10, 10, 0.36f, 0.84f, 0.1f, {-8.2f, 4.2f, -3.9f}, {0, -50, 0}},
                          {10, 1, 0.8f, 1.6f, 0.1f, {-4, -5.8f, -2.5f}, {65, 0, 0}},
                          {12, 8, 0.5f, 1.0f, 0.2f, {-3.8f, 6.2f, -1.5f}, {0, 0, 0}},
                          {10, 3, 0.4f, 1.0f, 0.2f, {-2.8f, 1, -2}, {0, 0, 0}}};
  constexpr int kPlacer = 2;  // an object whose transform places the board's cells
  LoadObjectFile(media_test::MediaPath("models/ball.x"), kPlacer);
  for (const Board& b : boards) {
    SetObjectPosition(kPlacer, b.position.x, b.position.y, b.position.z);
    SetObjectAngles(kPlacer, b.angles.x, b.angles.y, b.angles.z);
    const engine::Matrix4 place = engine::ObjectWorldMatrix(kPlacer);
    for (int i = 0; i < b.rows; ++i)
      for (int j = 0; j < b.columns; ++j) {
        // The cell's centre and its two side edges.
        for (float side : {-0.4f, 0.0f, 0.4f}) {
          const Vec3 local{j * (b.w + b.gap) + side * b.w, -i * (b.h + b.gap), 0};
          const Vec3 p = engine::TransformPoint(local, place);
          EXPECT_TRUE(SeenPast(1, view, p)) << "board at " << b.position.x << " hides cell " << i << "," << j;
        }
      }
  }
  // The front of every place a ball can be: the field, the tube above the upper stop, and the balls resting on
  // the lower stop and on the launcher.
  for (float y = -4.49f; y <= 4.5f; y += 0.5f)
    for (float x = -3.49f; x <= 3.5f; x += 0.5f) EXPECT_TRUE(SeenPast(1, view, {x, y, -0.52f})) << x << "," << y;
  for (float y : {-6.04f, -4.74f, -3.24f, -1.0f, 1.0f, 3.0f, 4.5f})
    EXPECT_TRUE(SeenPast(1, view, {8.0f, y, -0.52f})) << "tube at " << y;
}

TEST_F(Models, TurningDrumFillsTheViewBehindTheFieldAtEveryAngle) {
  LoadObjectFile(media_test::MediaPath("models/tube_piece.x"), 1);
  ASSERT_NE(engine::Object(1), nullptr);
  CopyObject(2, 1);
  CopyObject(3, 1);
  SetCameraPosition(-0.7f, 0.0f, -14.1f);
  AimCameraAt(-0.84f, -0.2f, 0.0f);
  const engine::CameraState& camera = engine::Camera();
  const Vec3 eye = camera.position, forward = Unit(camera.forward);
  const Vec3 right = Unit(Vec3{forward.z, 0.0f, -forward.x});
  const Vec3 up = Cross(forward, right);
  const float tanY = std::tan(camera.fovYDegrees * 3.14159265f / 360.0f), tanX = tanY * camera.aspect;
  // The pieces cycle through -90..180 degrees, 90 apart; check the whole cycle.
  for (float phase : {0.0f, 20.0f, 45.0f, 70.0f, 89.9f}) {
    for (int piece = 0; piece < 3; ++piece) {
      SetObjectPosition(piece + 1, 0.0f, 58.0f, 0.0f);
      SetObjectAngles(piece + 1, -90.0f + 90.0f * piece + phase, 0.0f, 0.0f);
    }
    for (int sy = -4; sy <= 4; ++sy)
      for (int sx = -4; sx <= 4; ++sx) {
        const Vec3 dir = Unit(Add(forward, Add(Scale(right, tanX * sx / 4.0f), Scale(up, tanY * sy / 4.0f))));
        float nearest = -1.0f;
        for (int piece = 1; piece <= 3; ++piece) {
          const float t = HitDistance(piece, eye, dir);
          if (t > 0.0f && (nearest < 0.0f || t < nearest)) nearest = t;
        }
        ASSERT_GT(nearest, 0.0f) << "gap at phase " << phase << ", screen " << sx << "," << sy;
        const Vec3 hit = Add(eye, Scale(dir, nearest));
        EXPECT_GT(hit.z, 1.0f) << "the backdrop must stand behind the back pane";
        EXPECT_LT(nearest, camera.farZ);
      }
  }
}

}  // namespace
