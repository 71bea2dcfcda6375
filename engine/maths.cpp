// maths.cpp -- row-vector matrices (Direct3D convention), object world matrices and camera matrices
#include "engine/core.h"

#include <cmath>

namespace engine {

namespace {

// Builds the matrices that take a mesh point from its own coordinates to the world, then to camera
// space, then to the projection. Each matrix acts on row vectors, so in Multiply(a, b) the step a
// happens first, and translation sits in row 3. The builders start from a default Matrix4 and
// write only the cells that differ, so they rely on that default being the identity. Object and
// camera state is read afresh at each call and nothing is cached here.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Matrix4 Translation(const Vec3& t) {
  Matrix4 m;
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  return m;
}

Matrix4 Scaling(const Vec3& s) {
  Matrix4 m;
  m.m[0][0] = s.x;
  m.m[1][1] = s.y;
  m.m[2][2] = s.z;
  return m;
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector comes back unchanged, which avoids a division by zero, so callers can't assume
// length 1.
Vec3 Normalised(const Vec3& v) {
  float len = std::sqrt(Dot(v, v));
  if (len <= 0.0f) return v;
  return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// Treats the point as having w = 1 and drops the resulting w, so it suits world and view matrices
// but not a projection, which needs the divide.
Vec3 TransformPoint(const Vec3& p, const Matrix4& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Leaves out row 3, since a direction has no place to move. The result isn't rescaled: under a 200
// percent scale a unit normal comes out with length 2.
Vec3 TransformNormal(const Vec3& n, const Matrix4& m) {
  return {n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0], n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
          n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]};
}

namespace core {

// Left-handed rotations for row vectors: a positive angle turns y toward z (about x), z toward x (about y)
// and x toward y (about z), as Direct3D's RotationX/Y/Z.
Matrix4 RotationX(float degrees) {
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  Matrix4 m;
  m.m[1][1] = c;
  m.m[1][2] = s;
  m.m[2][1] = -s;
  m.m[2][2] = c;
  return m;
}

Matrix4 RotationY(float degrees) {
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  Matrix4 m;
  m.m[0][0] = c;
  m.m[0][2] = -s;
  m.m[2][0] = s;
  m.m[2][2] = c;
  return m;
}

Matrix4 RotationZ(float degrees) {
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  Matrix4 m;
  m.m[0][0] = c;
  m.m[0][1] = s;
  m.m[1][0] = -s;
  m.m[1][1] = c;
  return m;
}

Matrix4 EulerRotation(const Vec3& degrees) {
  return Multiply(Multiply(RotationX(degrees.x), RotationY(degrees.y)), RotationZ(degrees.z));
}

// Angles (about x, then y, then z) of a pure rotation made by EulerRotation.
Vec3 EulerAngles(const Matrix4& r) {
  constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
  // In the product X * Y * Z, cell [0][2] is -sin(y). The clamp below keeps rounding such as
  // 1.0000001 from making asin return NaN.
  float sb = -r.m[0][2];
  sb = sb > 1.0f ? 1.0f : (sb < -1.0f ? -1.0f : sb);
  // asin answers only -90 to 90, so the angles may differ from those put in while giving the same
  // rotation: (0, 120, 0) comes back as (180, 60, 180).
  float b = std::asin(sb);
  float a = 0.0f, c = 0.0f;
  if (std::fabs(std::cos(b)) > 1e-5f) {
    a = std::atan2(r.m[1][2], r.m[2][2]);
    c = std::atan2(r.m[0][1], r.m[0][0]);
  } else {
    a = std::atan2(-r.m[2][1], r.m[1][1]);  // gimbal lock: all of the turn about z goes to x
  }
  return {a * kRadToDeg, b * kRadToDeg, c * kRadToDeg};
}

}  // namespace core

// The offset comes before the scale, so it is scaled too: offset x 10 at 200 percent with position
// x 5, unrotated, puts the mesh origin at x 25.
Matrix4 ObjectWorldMatrix(const ObjectState& o) {
  Vec3 s{o.scalePercent.x / 100.0f, o.scalePercent.y / 100.0f, o.scalePercent.z / 100.0f};
  Matrix4 m = Multiply(Translation(o.limbOffset), Scaling(s));
  m = Multiply(m, o.pivot);
  m = Multiply(m, o.rotation);
  return Multiply(m, Translation(o.position));
}

Matrix4 ObjectWorldMatrix(int object) {
  const ObjectState* o = Object(object);
  return o ? ObjectWorldMatrix(*o) : Matrix4{};
}

Matrix4 CameraViewMatrix() {
  const CameraState& cam = Camera();
  Vec3 z = Normalised(cam.forward);
  Vec3 up{0, 1, 0};
  if (std::fabs(Dot(z, up)) > 0.9999f) up = {0, 0, 1};  // looking straight up or down
  // For forward (0, 0, 1) this gives x = (1, 0, 0) and then y = (0, 1, 0). The axes go into the
  // columns, which inverts the camera's rotation.
  Vec3 x = Normalised(Cross(up, z));
  Vec3 y = Cross(z, x);
  Matrix4 m;
  m.m[0][0] = x.x;
  m.m[1][0] = x.y;
  m.m[2][0] = x.z;
  m.m[0][1] = y.x;
  m.m[1][1] = y.y;
  m.m[2][1] = y.z;
  m.m[0][2] = z.x;
  m.m[1][2] = z.y;
  m.m[2][2] = z.z;
  m.m[3][0] = -Dot(x, cam.position);
  m.m[3][1] = -Dot(y, cam.position);
  m.m[3][2] = -Dot(z, cam.position);
  return m;
}

Matrix4 CameraProjectionMatrix() {
  const CameraState& cam = Camera();
  float yScale = 1.0f / std::tan(cam.fovYDegrees * kDegToRad / 2.0f);
  float xScale = yScale / cam.aspect;
  // Maps depth to 0..1 after the divide by w, which is the view z. With near 1 and far 101, depth
  // is 1.01: z = 1 gives 0 and z = 101 gives 101 / 101 = 1.
  float depth = cam.farZ / (cam.farZ - cam.nearZ);
  Matrix4 m;
  m.m[0][0] = xScale;
  m.m[1][1] = yScale;
  m.m[2][2] = depth;
  m.m[2][3] = 1.0f;
  m.m[3][2] = -cam.nearZ * depth;
  // Clears the identity's 1, so that w is the view z alone.
  m.m[3][3] = 0.0f;
  return m;
}

}  // namespace engine
