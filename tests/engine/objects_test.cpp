// objects_test.cpp -- object transforms, rolls, colour and image, UV scroll, copies and error codes
#include "engine_fixture.h"

#include <cmath>

namespace {

// An absolute margin, not a relative one. The largest coordinate compared here is 34, where
// neighbouring floats lie about 4e-6 apart, so it leaves room for rounding through several matrix
// products.
constexpr float kTolerance = 1e-4f;

// Checks each component without stopping, so one wrong axis still lets the other two report. A
// failure is reported at the line in here, not at the caller's.
void ExpectNear(const engine::Vec3& got, const engine::Vec3& want) {
  EXPECT_NEAR(got.x, want.x, kTolerance);
  EXPECT_NEAR(got.y, want.y, kTolerance);
  EXPECT_NEAR(got.z, want.z, kTolerance);
}

// Builds the matrix afresh on every call, so the answer reflects the object's state at that
// moment. Call it again after each change instead of keeping a result.
engine::Vec3 World(int object, const engine::Vec3& local) {
  return engine::TransformPoint(local, engine::ObjectWorldMatrix(object));
}

// The danger line's beam: a unit box along x, moved to start at the origin, turned onto +z, placed at the
// start and turned toward the end.
int MakeBeam(int object) {
  // The box is centred, x running from -0.5 to 0.5. The limb offset of 0.5 shifts that to 0..1,
  // which puts the start on the origin, the point that scaling and turning leave in place.
  CreateBoxObject(object, 1.0f, 0.1f, 0.1f);
  SetObjectColour(object, PackRgb(255, 0, 0));
  SetLimbOffset(object, 0, 0.5f, 0, 0);
  SetObjectAngles(object, 0, -90, 0);
  // Baking folds the -90 degree turn (+x onto +z) into the object, so the angles set by the turn
  // below come on top of it. Unbaked, that turn would be overwritten and the beam would lie across
  // its direction.
  BakeObjectRotation(object);
  // The position has to be set before turning, because the direction is measured from where the
  // object stands.
  SetObjectPosition(object, -4, 5, 0);
  TurnObjectToward(object, 4, 5, 0);
  return object;
}

using ObjectTest = EngineTest;

// Shows that the x scale alone sets the beam's length while its start stays put. At 800 percent
// the far end, local x 0.5, becomes 1 with the offset, then 8 with the scale, and lands at -4 + 8
// = 4.
TEST_F(ObjectTest, BeamSpansFromStartTowardEndByItsXScale) {
  int beam = MakeBeam(1);
  // Before any scale the beam is one unit long from the start.
  ExpectNear(World(beam, {-0.5f, 0, 0}), {-4, 5, 0});
  ExpectNear(World(beam, {0.5f, 0, 0}), {-3, 5, 0});
  struct Case {
    float scalePercent;
    float endX;
  } cases[] = {{800, 4}, {400, 0}, {100, -3}};
  for (const Case& c : cases) {
    SetObjectScale(beam, c.scalePercent, 100, 100);
    ExpectNear(World(beam, {-0.5f, 0, 0}), {-4, 5, 0});
    ExpectNear(World(beam, {0.5f, 0, 0}), {c.endX, 5, 0});
    // The thickness stays 0.1 across, whatever the length.
    engine::Vec3 corner = World(beam, {0.5f, 0.05f, 0.05f});
    EXPECT_NEAR(corner.y, 5.05f, kTolerance);
    // Only the distance from the axis matters here, so the corner may come out on either side in
    // z.
    EXPECT_NEAR(std::fabs(corner.z), 0.05f, kTolerance);
  }
  EXPECT_EQ(engine::Object(beam)->colour, 0xFFFF0000u);
  EXPECT_TRUE(engine::Object(beam)->hasColour);
}

// Each step is chosen so that a swapped order gives another point. Scaling before the offset, for
// example, would make x 1 * 2 + 1 = 3 instead of 4, and the first check would see z 33 instead of
// 34.
TEST_F(ObjectTest, TransformAppliesOffsetScalePivotAnglesPositionInOrder) {
  CreateBoxObject(1, 1, 1, 1);
  SetLimbOffset(1, 0, 1, 0, 0);      // (1,0,0) -> (2,0,0)
  SetObjectScale(1, 200, 100, 100);  // -> (4,0,0)
  SetObjectAngles(1, 0, 0, 90);      // about z: +x turns to +y -> (0,4,0)
  // Without this the next call would replace the z angle, and the point would stay on the x axis,
  // which a turn about x does not move.
  BakeObjectRotation(1);
  SetObjectAngles(1, 90, 0, 0);  // about x: +y turns to +z -> (0,0,4)
  SetObjectPosition(1, 10, 20, 30);
  ExpectNear(World(1, {1, 0, 0}), {10, 20, 34});
  // Euler angles go about x, then y, then z.
  SetObjectAngles(1, 90, 90, 0);  // +y -> +z (x), then +z -> +x (y)
  // With y applied before x, the point (0,4,0) would first stay where it is and then go to
  // (0,0,4), giving (10, 20, 34) once more. This value therefore tells the two orders apart.
  ExpectNear(World(1, {1, 0, 0}), {14, 20, 30});
}

TEST_F(ObjectTest, TurnTowardPointsPlusZAtThePoint) {
  // Directions relative to the object, not world points. The last one is almost straight up, where
  // the horizontal part that gives the heading nearly vanishes.
  const engine::Vec3 targets[] = {{0, 0, 5}, {5, 0, 0}, {-3, 4, 0}, {1, -2, -2}, {0, 7, 0.001f}};
  CreateBoxObject(1, 1, 1, 1);
  for (const auto& t : targets) {
    // Standing away from the origin exposes a turn that ignores the object's own position: for the
    // first target, (1, 1, 6) seen from the origin is not straight along +z.
    SetObjectPosition(1, 1, 1, 1);
    TurnObjectToward(1, t.x + 1, t.y + 1, t.z + 1);
    // Transformed as a direction, so the position (1, 1, 1) does not enter and the result can be
    // compared with a unit vector.
    engine::Vec3 axis = engine::TransformNormal({0, 0, 1}, engine::ObjectWorldMatrix(1));
    float len = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    ExpectNear(axis, {t.x / len, t.y / len, t.z / len});
  }
}

TEST_F(ObjectTest, RollsAccumulateAboutOwnZAndSurviveHiding) {
  CreateBoxObject(1, 1, 1, 1);
  SetObjectAngles(1, 0, 90, 0);  // own z now along world +x
  // Nine rolls of 10 make the 90 degrees checked below. If a roll replaced the one before, only 10
  // would remain.
  for (int i = 0; i < 9; ++i) RollObjectByAngle(1, 10);
  HideObject(1);
  ShowObject(1);
  // Ninety degrees about its own z (world +x): its own +x (world -z) turns to its own +y (world +y).
  ExpectNear(World(1, {1, 0, 0}), {0, 1, 0});
  // Rolling about its own z leaves that axis alone, so it still points along world +x.
  ExpectNear(World(1, {0, 0, 1}), {1, 0, 0});
  RollObjectByNegativeAngle(1, 90);
  // The negative roll cancels the nine earlier ones, and the object's own x is back on world -z,
  // where the 90 degree y angle had put it.
  ExpectNear(World(1, {1, 0, 0}), {0, 0, -1});
}

TEST_F(ObjectTest, EndlessRollsKeepTheObjectRigid) {
  // A spinning crosshair rolls a little every frame for as long as the game runs.
  CreateBoxObject(1, 1, 1, 1);
  SetObjectAngles(1, 10, 20, 30);
  // 200000 rolls of 0.37 add up to 74000 degrees, over 205 full turns. Rounding errors left to
  // pile up in a rotation matrix would stretch or skew the object by then.
  for (int i = 0; i < 200000; ++i) RollObjectByAngle(1, 0.37f);
  engine::Matrix4 m = engine::ObjectWorldMatrix(1);
  engine::Vec3 axes[3] = {engine::TransformNormal({1, 0, 0}, m), engine::TransformNormal({0, 1, 0}, m),
                          engine::TransformNormal({0, 0, 1}, m)};
  auto dot = [](const engine::Vec3& a, const engine::Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  // In a rigid rotation the axes have length 1 and stand at right angles, so the nine dot products
  // form the identity matrix. The angle reached is not checked, only the shape.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(dot(axes[a], axes[b]), a == b ? 1.0f : 0.0f, 1e-5f);
}

TEST_F(ObjectTest, ColourAndImageReplaceEachOther) {
  CreatePlaneObject(1, 1, 1);
  // The smallest image block: 12 bytes of header (width, height, bits a pixel) and one 4-byte
  // pixel. The pixel's colour plays no part here.
  CreateMemoryBlock(1, 16);
  WriteMemoryBlockDword(1, 0, 1);
  WriteMemoryBlockDword(1, 4, 1);
  WriteMemoryBlockDword(1, 8, 32);
  CreateImageFromMemoryBlock(5, 1);
  // This pointer is read after each later call, so the test relies on the state staying at one
  // address while the object exists.
  const engine::ObjectState* o = engine::Object(1);
  EXPECT_FALSE(o->hasColour);
  EXPECT_EQ(o->image, 0);
  SetObjectImage(1, 5);
  EXPECT_EQ(o->image, 5);
  SetObjectColour(1, 0xFF102030u);
  EXPECT_TRUE(o->hasColour);
  EXPECT_EQ(o->colour, 0xFF102030u);
  // Image 0 means none; setting a colour drops the image, and setting an image clears the colour
  // flag.
  EXPECT_EQ(o->image, 0);
  SetObjectImage(1, 5);
  EXPECT_FALSE(o->hasColour);
  EXPECT_EQ(o->image, 5);
  SetObjectImage(1, 6);  // no such image: nothing changes
  EXPECT_EQ(o->image, 5);
  EXPECT_EQ(EngineLastError(), engine::kErrorNotFound);
}

TEST_F(ObjectTest, UvScrollIsCumulativeAndNeverWraps) {
  CreatePlaneObject(1, 1, 1);
  // Both steps are exact in binary, so forty of them give exactly 2.5 and -10. Wrapping into 0..1
  // would leave 0.5 and 0 instead.
  for (int i = 0; i < 40; ++i) ScrollObjectUV(1, 0.0625f, -0.25f);
  EXPECT_FLOAT_EQ(engine::Object(1)->uvScrollU, 2.5f);
  EXPECT_FLOAT_EQ(engine::Object(1)->uvScrollV, -10.0f);
}

// The copy takes over mesh, colour and blend mode, but not position, scale, roll or hiddenness.
// The source is given an unusual value for each of these so that anything carried over shows.
TEST_F(ObjectTest, CopyIsIndependentAndFreshAtTheOrigin) {
  CreateTriangleObject(1, -0.2f, 0.1f, 0, 0.2f, -0.15f, 0, -0.15f, -0.17f, 0);
  SetObjectColour(1, PackRgb(200, 0, 0));
  SetObjectBlendMode(1, 2);
  SetObjectPosition(1, 3, 4, 5);
  SetObjectScale(1, 50, 50, 50);
  RollObjectByAngle(1, 30);
  HideObject(1);
  CopyObject(2, 1);
  const engine::ObjectState* copy = engine::Object(2);
  ASSERT_NE(copy, nullptr);
  ExpectNear(copy->position, {0, 0, 0});
  ExpectNear(copy->scalePercent, {100, 100, 100});
  // A copied 30 degree roll would put this point near (0.87, 0.5, 0).
  ExpectNear(World(2, {1, 0, 0}), {1, 0, 0});
  EXPECT_FALSE(copy->hidden);
  EXPECT_EQ(copy->colour, 0xFFC80000u);
  EXPECT_EQ(copy->blendMode, 2);
  // The source goes before the mesh is read, so a copy that merely pointed at the source's
  // vertices would fail here.
  Delete3DObject(1);
  ASSERT_EQ(copy->mesh.vertices.size(), 3u);
  ExpectNear(copy->mesh.vertices[1].position, {0.2f, -0.15f, 0});
}

TEST_F(ObjectTest, ShapesFaceTheirStatedSides) {
  CreatePlaneObject(1, 2, 4);
  CreateBoxObject(2, 2, 4, 6);
  CreateTriangleObject(3, -0.2f, 0.1f, 0, 0.2f, -0.15f, 0, -0.15f, -0.17f, 0);
  for (int n : {1, 2, 3}) {
    const engine::Mesh& m = engine::Object(n)->mesh;
    // Must stop the test on failure, since the loop below reads indices in threes and would run
    // past the end.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const engine::Vec3& a = m.vertices[m.indices[t]].position;
      const engine::Vec3& b = m.vertices[m.indices[t + 1]].position;
      const engine::Vec3& c = m.vertices[m.indices[t + 2]].position;
      engine::Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
      // The cross product of two edges points along the normal for the wanted winding. For the
      // triangle's corners in the order given, its z is 0.4 * -0.27 - (-0.25 * 0.05) = -0.0955,
      // and times the normal's -1 that is positive. A triangle without area gives 0 and fails too.
      engine::Vec3 cross{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
      const engine::Vec3& n0 = m.vertices[m.indices[t]].normal;
      // Clockwise seen from the side the normal faces, as Direct3D draws front faces.
      EXPECT_GT(cross.x * n0.x + cross.y * n0.y + cross.z * n0.z, 0.0f) << "object " << n;
    }
  }
  ExpectNear(engine::Object(1)->mesh.vertices[0].normal, {0, 0, -1});
  ExpectNear(engine::Object(3)->mesh.vertices[0].normal, {0, 0, -1});
  float maxZ = 0;
  for (const auto& v : engine::Object(2)->mesh.vertices) maxZ = std::fmax(maxZ, v.position.z);
  // The sizes are full extents about the centre: a depth of 6 reaches to z = 3.
  EXPECT_FLOAT_EQ(maxZ, 3.0f);
}

TEST_F(ObjectTest, RefusedOperationsRecordErrorsAndChangeNothing) {
  CreateBoxObject(1, 1, 1, 1);
  // The calls are lambdas without captures, so they fit a plain function pointer.
  struct Case {
    const char* what;
    void (*call)();
    int error;
  } cases[] = {
      {"object 0", [] { SetObjectPosition(0, 1, 1, 1); }, engine::kErrorNumberOutOfRange},
      {"negative number", [] { HideObject(-1); }, engine::kErrorNumberOutOfRange},
      {"above range", [] { CreateBoxObject(engine::kMaxObjects + 1, 1, 1, 1); }, engine::kErrorNumberOutOfRange},
      {"empty number", [] { ScrollObjectUV(7, 1, 1); }, engine::kErrorNotFound},
      {"number taken", [] { CreatePlaneObject(1, 5, 5); }, engine::kErrorAlreadyExists},
      {"copy of nothing", [] { CopyObject(2, 9); }, engine::kErrorNotFound},
      {"second limb", [] { SetLimbOffset(1, 1, 5, 5, 5); }, engine::kErrorBadArgument},
  };
  for (const Case& c : cases) {
    // Cleared before each call, so a code left by the previous case cannot satisfy this one.
    EngineClearError();
    c.call();
    EXPECT_EQ(EngineLastError(), c.error) << c.what;
  }
  EXPECT_EQ(engine::ObjectNumbers(), std::vector<int>{1});
  // Four vertices for each of the six faces: the box was not replaced by the plane that asked for
  // its number.
  EXPECT_EQ(engine::Object(1)->mesh.vertices.size(), 24u);
  ExpectNear(engine::Object(1)->limbOffset, {0, 0, 0});
  EXPECT_EQ(GetObjectPositionX(7), 0.0f);
  EXPECT_EQ(ObjectExists(0), 0);
  EXPECT_EQ(ObjectExists(engine::kMaxObjects + 1), 0);
  // The loop ended with a bad argument, so this code comes from the queries after it: asking about
  // a number out of range answers 0 and still records an error.
  EXPECT_EQ(EngineLastError(), engine::kErrorNumberOutOfRange);
}

TEST_F(ObjectTest, NewObjectStandsAtOriginVisibleUnscaled) {
  CreateBoxObject(3, 1, 1, 1);
  // Moving an earlier object first shows that the next one starts from its own defaults, not from
  // the last position used.
  SetObjectPosition(3, 1, 2, 3);
  EXPECT_EQ(GetObjectPositionX(3), 1.0f);
  EXPECT_EQ(GetObjectPositionY(3), 2.0f);
  EXPECT_EQ(GetObjectPositionZ(3), 3.0f);
  CreatePlaneObject(4, 1, 1);
  const engine::ObjectState* o = engine::Object(4);
  ExpectNear(o->position, {0, 0, 0});
  ExpectNear(o->scalePercent, {100, 100, 100});
  EXPECT_FALSE(o->hidden);
  EXPECT_EQ(ObjectExists(4), 1);
  Delete3DObject(4);
  EXPECT_EQ(ObjectExists(4), 0);
}

}  // namespace
