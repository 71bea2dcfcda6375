// vector3.h -- the library's own small 3D vector and rotation maths (single precision, inline)
#pragma once

#include <cmath>

namespace newton {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline Vec3& operator-=(Vec3& a, Vec3 b) { return a = a - b; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Plain comparisons (not fmin/fmax, which are library calls here): bounding boxes never hold NaN.
inline Vec3 Min(Vec3 a, Vec3 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z}; }
inline Vec3 Max(Vec3 a, Vec3 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z}; }
inline float Component(Vec3 a, int axis) { return axis == 0 ? a.x : (axis == 1 ? a.y : a.z); }

// A rigid placement in the library's row layout: rows are the local x, y, z axes in world space; a local
// point p (row vector) lands at p.x row[0] + p.y row[1] + p.z row[2] + pos.
struct Frame {
  Vec3 row[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  Vec3 pos;

  Vec3 Rotate(Vec3 v) const { return row[0] * v.x + row[1] * v.y + row[2] * v.z; }
  Vec3 Point(Vec3 v) const { return Rotate(v) + pos; }
  // World direction into local coordinates (the rows are orthonormal).
  Vec3 Unrotate(Vec3 v) const { return {Dot(v, row[0]), Dot(v, row[1]), Dot(v, row[2])}; }
  Vec3 Unpoint(Vec3 v) const { return Unrotate(v - pos); }
};

// child placed in parent: first the child's own frame, then the parent's.
inline Frame Combine(const Frame& child, const Frame& parent) {
  Frame out;
  for (int i = 0; i < 3; ++i) {
    out.row[i] = parent.Rotate(child.row[i]);
  }
  out.pos = parent.Point(child.pos);
  return out;
}

inline Frame FrameFromMatrix(const float* m) {
  Frame f;
  f.row[0] = {m[0], m[1], m[2]};
  f.row[1] = {m[4], m[5], m[6]};
  f.row[2] = {m[8], m[9], m[10]};
  f.pos = {m[12], m[13], m[14]};
  return f;
}

inline void FrameToMatrix(const Frame& f, float* m) {
  for (int i = 0; i < 3; ++i) {
    m[i * 4 + 0] = f.row[i].x;
    m[i * 4 + 1] = f.row[i].y;
    m[i * 4 + 2] = f.row[i].z;
    m[i * 4 + 3] = 0.0f;
  }
  m[12] = f.pos.x;
  m[13] = f.pos.y;
  m[14] = f.pos.z;
  m[15] = 1.0f;
}

// Unit quaternion (w, x, y, z) of the orientation, in column-vector form: it turns local vectors into world
// vectors, the transpose of the row layout above.
struct Quat {
  float w = 1.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

Quat QuatFromRows(const Vec3 row[3]);
void RowsFromQuat(const Quat& q, Vec3 row[3]);
// Advances q by the world angular velocity omega over dt seconds and renormalises it.
Quat IntegrateQuat(const Quat& q, Vec3 omega, float dt);

}  // namespace newton
