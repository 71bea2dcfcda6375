// maths_test.cpp -- Vec4 arithmetic, the angle factors, inertia helpers and the Euler matrix builders
#include "physics/maths.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

void ExpectVec(const Vec4& v, float x, float y, float z, float w) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
  EXPECT_FLOAT_EQ(v.w, w);
}

TEST(Maths, VectorOperationsKeepTheLeftOperandsW) {
  // The two w values differ so that a mix-up shows: adding them would give 12 where 7 is expected.
  const Vec4 a(1, 2, 3, 7);
  const Vec4 b(1, 1, 1, 5);
  ExpectVec(a.Add(b), 2, 3, 4, 7);
  ExpectVec(a.Sub(b), 0, 1, 2, 7);
  ExpectVec(a.Scale(2), 2, 4, 6, 7);
  ExpectVec(a, 1, 2, 3, 7);  // none changes its left operand

  Vec4 c = a;
  ExpectVec(c.AddAssign(b), 2, 3, 4, 7);
  // c already holds the sum from the line above, so b is taken off twice: 2 - 1 - 1 = 0 in x.
  ExpectVec(c.SubAssign(b).SubAssign(b), 0, 1, 2, 7);
  Vec4 d;
  ExpectVec(d.Set(4, 3, 2, 1), 4, 3, 2, 1);
}

// Counting w would give a length of about 100 instead of 5.
TEST(Maths, VectorLengthIgnoresW) { EXPECT_FLOAT_EQ(VectorLength(Vec4(3, 4, 0, 100)), 5.0f); }

TEST(Maths, InertiaOfSphereAndBox) {
  // A solid sphere has 2/5 m r^2 about each axis: 0.4 * 10 * 1 = 4.
  const Vec4 sphere = SphereInertia(10.0f, 1.0f);
  EXPECT_EQ(sphere.x, 4.0f);
  EXPECT_EQ(sphere.y, 4.0f);
  EXPECT_EQ(sphere.z, 4.0f);
  // The arguments are full side lengths: x is 12 / 12 * (2^2 + 3^2) = 13, and y and z follow from
  // the other pairs of sides.
  const Vec4 box = BoxInertia(12.0f, 1.0f, 2.0f, 3.0f);
  EXPECT_FLOAT_EQ(box.x, 13.0f);
  EXPECT_FLOAT_EQ(box.y, 10.0f);
  EXPECT_FLOAT_EQ(box.z, 5.0f);
}

TEST(Maths, AngleFactorsHaveTheirExactBits) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kDegreeFactor), 0x3C8EFA2Eu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kRadianFactor), 0x42652EEDu);
  EXPECT_EQ(90.0f * kDegreeFactor, 1.5707952f);
  // The two factors are not exact inverses, so degrees do not survive the round trip unchanged.
  EXPECT_EQ(90.0f * kDegreeFactor * kRadianFactor, 90.000008f);
}

TEST(Maths, MatrixFromEulerRowThreeDiffersBetweenTheTwoBuilders) {
  const Vec4 angles(0, 0, 0, 0);
  const Vec4 position(1, 2, 3, 9);
  const Transform4 made = MakeMatrixFromEuler(angles, position);
  float set[16];
  SetMatrixFromEuler(angles, position, set);
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ((&made.row[0].x)[i], identity[i]) << i;
    EXPECT_EQ(set[i], identity[i]) << i;
  }
  // MakeMatrixFromEuler carries the position's w of 9 into row 3, while SetMatrixFromEuler writes
  // 1 there.
  ExpectVec(made.row[3], 1, 2, 3, 9);
  EXPECT_EQ(set[12], 1.0f);
  EXPECT_EQ(set[13], 2.0f);
  EXPECT_EQ(set[14], 3.0f);
  EXPECT_EQ(set[15], 1.0f);
}

TEST(Maths, QuarterTurnIsShortOfExactByTheDegreeFactor) {
  // About z by 90 degrees: x turns toward y, so row 0 is (cos a, sin a, 0) with a = 1.5707952 radians.
  const Transform4 turn = MakeMatrixFromEuler(Vec4(0, 0, 90, 0), Vec4(0, 0, 0, 1));
  EXPECT_FLOAT_EQ(turn.row[0].y, 1.0f);
  // The cosine is left at about 1.2e-6, where an exact quarter turn would give nearly 0.
  EXPECT_NEAR(turn.row[0].x, 1.2e-6f, 2e-7f);
}

TEST(Maths, RotateAndTransformSetW) {
  const Transform4 shift(Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(0, 0, 1, 0), Vec4(5, 6, 7, 3));
  ExpectVec(shift.RotateVector(Vec4(1, 2, 3, 0)), 1, 2, 3, 1);
  // The translation is added although the point's w is 0, and the result's w comes from row 3.
  ExpectVec(shift.TransformPoint(Vec4(1, 2, 3, 0)), 6, 8, 10, 3);
  // Rows are the rotated axes: a row vector maps to x row0 + y row1 + z row2.
  const Transform4 swap(Vec4(0, 1, 0, 0), Vec4(0, 0, 1, 0), Vec4(1, 0, 0, 0), Vec4(0, 0, 0, 1));
  // 1 * (0,1,0) + 2 * (0,0,1) + 3 * (1,0,0) = (3, 1, 2); the input's w of 8 is dropped for 1.
  ExpectVec(swap.RotateVector(Vec4(1, 2, 3, 8)), 3, 1, 2, 1);
}

}  // namespace
