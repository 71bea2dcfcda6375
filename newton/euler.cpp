// euler.cpp -- Euler angles to and from the row-layout matrix, and the quaternion helpers of integration
//
// The rotation turns about x, then y, then z, with row vectors (p x Rx x Ry x Rz) and the left-handed sense
// of the engine: about x, y turns toward z; about y, z toward x; about z, x toward y. Multiplied out:
//   row 0 = ( cy cz,                cy sz,                -sy   )
//   row 1 = ( sx sy cz - cx sz,     sx sy sz + cx cz,     sx cy )
//   row 2 = ( cx sy cz + sx sz,     cx sy sz - sx cz,     cx cy )
#include "newton/Newton.h"
#include "newton/vector3.h"

#include <cmath>

namespace newton {

Quat QuatFromRows(const Vec3 row[3]) {
  // c(i, j): component i of axis j, the column-vector matrix that turns local vectors into world vectors.
  const auto c = [row](int i, int j) { return Component(row[j], i); };
  Quat q;
  const float trace = c(0, 0) + c(1, 1) + c(2, 2);
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {0.25f * s, (c(2, 1) - c(1, 2)) / s, (c(0, 2) - c(2, 0)) / s, (c(1, 0) - c(0, 1)) / s};
  } else if (c(0, 0) > c(1, 1) && c(0, 0) > c(2, 2)) {
    const float s = std::sqrt(1.0f + c(0, 0) - c(1, 1) - c(2, 2)) * 2.0f;
    q = {(c(2, 1) - c(1, 2)) / s, 0.25f * s, (c(0, 1) + c(1, 0)) / s, (c(0, 2) + c(2, 0)) / s};
  } else if (c(1, 1) > c(2, 2)) {
    const float s = std::sqrt(1.0f + c(1, 1) - c(0, 0) - c(2, 2)) * 2.0f;
    q = {(c(0, 2) - c(2, 0)) / s, (c(0, 1) + c(1, 0)) / s, 0.25f * s, (c(1, 2) + c(2, 1)) / s};
  } else {
    const float s = std::sqrt(1.0f + c(2, 2) - c(0, 0) - c(1, 1)) * 2.0f;
    q = {(c(1, 0) - c(0, 1)) / s, (c(0, 2) + c(2, 0)) / s, (c(1, 2) + c(2, 1)) / s, 0.25f * s};
  }
  const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  if (!(length > 0.0f)) {
    return Quat{};
  }
  return {q.w / length, q.x / length, q.y / length, q.z / length};
}

void RowsFromQuat(const Quat& q, Vec3 row[3]) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  row[0] = {1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)};
  row[1] = {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)};
  row[2] = {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)};
}

Quat IntegrateQuat(const Quat& q, Vec3 omega, float dt) {
  // dq/dt = 1/2 (0, omega) q for a world-space angular velocity.
  const float h = 0.5f * dt;
  Quat out = {q.w - h * (omega.x * q.x + omega.y * q.y + omega.z * q.z),
              q.x + h * (omega.x * q.w + omega.y * q.z - omega.z * q.y),
              q.y + h * (omega.y * q.w + omega.z * q.x - omega.x * q.z),
              q.z + h * (omega.z * q.w + omega.x * q.y - omega.y * q.x)};
  const float length = std::sqrt(out.w * out.w + out.x * out.x + out.y * out.y + out.z * out.z);
  return {out.w / length, out.x / length, out.y / length, out.z / length};
}

}  // namespace newton

void NewtonSetEulerAngle(const dFloat* eulersAngles, dFloat* matrix) {
  const float cx = std::cos(eulersAngles[0]), sx = std::sin(eulersAngles[0]);
  const float cy = std::cos(eulersAngles[1]), sy = std::sin(eulersAngles[1]);
  const float cz = std::cos(eulersAngles[2]), sz = std::sin(eulersAngles[2]);
  const float values[16] = {cy * cz,
                            cy * sz,
                            -sy,
                            0.0f,
                            sx * sy * cz - cx * sz,
                            sx * sy * sz + cx * cz,
                            sx * cy,
                            0.0f,
                            cx * sy * cz + sx * sz,
                            cx * sy * sz - sx * cz,
                            cx * cy,
                            0.0f,
                            0.0f,
                            0.0f,
                            0.0f,
                            1.0f};
  for (int i = 0; i < 16; ++i) {
    matrix[i] = values[i];
  }
}

void NewtonGetEulerAngle(const dFloat* matrix, dFloat* eulersAngles) {
  // row 0 = (cy cz, cy sz, -sy): y from its third entry; x and z from the ratios that cy cancels out of.
  const float sy = std::fmax(-1.0f, std::fmin(1.0f, -matrix[2]));
  const float y = std::asin(sy);
  const float cy = std::sqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1]);
  float x = 0.0f;
  float z = 0.0f;
  if (cy > 1e-5f) {
    x = std::atan2(matrix[6], matrix[10]);
    z = std::atan2(matrix[1], matrix[0]);
  } else {
    // Gimbal lock (y at a quarter turn): only x - z (or x + z) is defined; all of it goes to x.
    x = std::atan2(-matrix[9], matrix[5]);
  }
  eulersAngles[0] = x;
  eulersAngles[1] = y;
  eulersAngles[2] = z;
}
