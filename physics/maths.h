// maths.h -- the game's four-float vector, the 4 x 4 row-layout transform and Euler-angle helpers
#pragma once

#include <bit>
#include <cstdint>

// Degrees to radians. Deliberately 0.01745328 (bits 0x3C8EFA2E), a little short of the nearest float to
// pi/180: every angle the game turns goes through this exact factor, so 90 degrees is 1.5707952 radians.
inline constexpr float kDegreeFactor = std::bit_cast<float>(std::uint32_t{0x3C8EFA2Eu});
// Radians to degrees: 57.295826 (bits 0x42652EED), a little above the nearest float to 180/pi.
inline constexpr float kRadianFactor = std::bit_cast<float>(std::uint32_t{0x42652EEDu});

// Four floats and nothing else, so &v.x can be handed to Newton wherever it reads or writes three floats.
// w takes part in no arithmetic: new vectors keep the left operand's w, in-place operations leave it alone.
struct Vec4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  Vec4() = default;  // zeroed, although no user relies on it
  Vec4(float newX, float newY, float newZ, float newW);
  Vec4(const Vec4& v) = default;
  Vec4& operator=(const Vec4& v) = default;

  Vec4& Set(float newX, float newY, float newZ, float newW);  // returns *this
  Vec4 Scale(float s) const;                                  // (x s, y s, z s, w)
  Vec4 Add(const Vec4& v) const;                              // (x + v.x, y + v.y, z + v.z, w)
  Vec4 Sub(const Vec4& v) const;                              // (x - v.x, y - v.y, z - v.z, w)
  Vec4& AddAssign(const Vec4& v);                             // x, y, z += v; w untouched
  Vec4& SubAssign(const Vec4& v);                             // x, y, z -= v; w untouched
};

// Newton's 16-float matrix: rows x axis, y axis, z axis (w 0) and position (w 1); a row vector p maps to
// p.x row[0] + p.y row[1] + p.z row[2] + row[3].
struct Transform4 {
  Vec4 row[4];

  Transform4() = default;  // rows zeroed, although no user relies on it
  Transform4(const Vec4& row0, const Vec4& row1, const Vec4& row2, const Vec4& row3);

  Vec4 RotateVector(const Vec4& v) const;    // v times the 3 x 3 rotation part; the result's w is 1
  Vec4 TransformPoint(const Vec4& v) const;  // row[3] + RotateVector(v); the result's w is row[3].w
};

// Length of (x, y, z); w is ignored.
float VectorLength(const Vec4& v);
// Principal moments of a solid sphere, 2 m r^2 / 5 in x, y, z; w unset.
Vec4 SphereInertia(float mass, float radius);
// Principal moments of a solid box of the given edge lengths; w unset.
Vec4 BoxInertia(float mass, float sizeX, float sizeY, float sizeZ);
// Writes matrix (16 floats) from Euler degrees about x, then y, then z, and the position's x, y, z (w 1).
void SetMatrixFromEuler(Vec4 angles, Vec4 position, float* matrix);
// The same as a value, except row 3 is the whole position, w included.
Transform4 MakeMatrixFromEuler(Vec4 angles, Vec4 position);
