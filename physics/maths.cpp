// maths.cpp -- Vec4 arithmetic, Transform4 mapping and the Euler-angle matrix builders
#include "physics/maths.h"

#include "newton/Newton.h"

#include <cmath>

// Does the vector and matrix arithmetic with vectors as rows: a vector times the three axis rows
// gives a rotation, and adding the fourth row gives a mapped point. The vector sums leave w out,
// so a result's w comes from the left operand. Both matrix builders go through one helper that
// converts degrees and lets Newton fill all 16 floats, so they write the position only afterwards.
Vec4::Vec4(float newX, float newY, float newZ, float newW) { Set(newX, newY, newZ, newW); }

Vec4& Vec4::Set(float newX, float newY, float newZ, float newW) {
  x = newX;
  y = newY;
  z = newZ;
  w = newW;
  return *this;
}

Vec4 Vec4::Scale(float s) const { return Vec4(x * s, y * s, z * s, w); }

Vec4 Vec4::Add(const Vec4& v) const { return Vec4(x + v.x, y + v.y, z + v.z, w); }

Vec4 Vec4::Sub(const Vec4& v) const { return Vec4(x - v.x, y - v.y, z - v.z, w); }

Vec4& Vec4::AddAssign(const Vec4& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

Vec4& Vec4::SubAssign(const Vec4& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

Transform4::Transform4(const Vec4& row0, const Vec4& row1, const Vec4& row2, const Vec4& row3)
    : row{row0, row1, row2, row3} {}

Vec4 Transform4::RotateVector(const Vec4& v) const {
  const Vec4& r0 = row[0];
  const Vec4& r1 = row[1];
  const Vec4& r2 = row[2];
  return Vec4(v.x * r0.x + v.y * r1.x + v.z * r2.x, v.x * r0.y + v.y * r1.y + v.z * r2.y,
              v.x * r0.z + v.y * r1.z + v.z * r2.z, 1.0f);
}

// row[3] has to be the left operand, because Add keeps the left w.
Vec4 Transform4::TransformPoint(const Vec4& v) const { return row[3].Add(RotateVector(v)); }

float VectorLength(const Vec4& v) {
  const float sum = v.x * v.x + v.y * v.y + v.z * v.z;
  return std::sqrt(sum);
}

Vec4 SphereInertia(float mass, float radius) {
  // Mass 5 and radius 2 give 10 x 4 / 5 = 8 on each axis.
  const float moment = (2.0f * mass) * (radius * radius) / 5.0f;
  Vec4 inertia;
  inertia.x = moment;
  inertia.y = moment;
  inertia.z = moment;
  return inertia;
}

Vec4 BoxInertia(float mass, float sizeX, float sizeY, float sizeZ) {
  Vec4 inertia;
  // Each moment uses the two edges across its axis: mass 12 with edges 1, 2, 3 gives 13, 10 and 5.
  inertia.x = mass * (sizeY * sizeY + sizeZ * sizeZ) / 12.0f;
  inertia.y = mass * (sizeX * sizeX + sizeZ * sizeZ) / 12.0f;
  inertia.z = mass * (sizeX * sizeX + sizeY * sizeY) / 12.0f;
  return inertia;
}

namespace {

// Fills all 16 floats: the rotation for the angles in degrees, position (0, 0, 0, 1).
void EulerDegreesToMatrix(const Vec4& angles, float* matrix) {
  const float radians[3] = {angles.x * kDegreeFactor, angles.y * kDegreeFactor, angles.z * kDegreeFactor};
  NewtonSetEulerAngle(radians, matrix);
}

}  // namespace

void SetMatrixFromEuler(Vec4 angles, Vec4 position, float* matrix) {
  EulerDegreesToMatrix(angles, matrix);
  // Elements 12 to 14 are row 3; element 15 keeps the 1 the helper left there.
  matrix[12] = position.x;
  matrix[13] = position.y;
  matrix[14] = position.z;
}

Transform4 MakeMatrixFromEuler(Vec4 angles, Vec4 position) {
  Transform4 matrix;
  EulerDegreesToMatrix(angles, &matrix.row[0].x);
  matrix.row[3] = position;
  return matrix;
}
