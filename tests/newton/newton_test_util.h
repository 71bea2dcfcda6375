// newton_test_util.h -- small builders for the rigid-body library tests
#pragma once

#include "newton/Newton.h"

namespace testutil {

inline void Translation(float x, float y, float z, float* m) {
  for (int i = 0; i < 16; ++i) {
    m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  }
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

inline void Gravity(const NewtonBody* body) {
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  const float force[3] = {0.0f, -15.3f * mass, 0.0f};
  NewtonBodyAddForce(body, force);
}

// A dynamic ball of radius r at (x, y, z) with the game's mass 10 and inertia 4, falling under gravity.
inline NewtonBody* Ball(NewtonWorld* world, float x, float y, float z, float r = 0.51f, bool gravity = true) {
  NewtonCollision* sphere = NewtonCreateSphere(world, r, r, r, nullptr);
  NewtonBody* body = NewtonCreateBody(world, sphere);
  NewtonReleaseCollision(world, sphere);
  NewtonBodySetMassMatrix(body, 10.0f, 4.0f, 4.0f, 4.0f);
  float m[16];
  Translation(x, y, z, m);
  NewtonBodySetMatrix(body, m);
  if (gravity) {
    NewtonBodySetForceAndTorqueCallback(body, Gravity);
  }
  return body;
}

// A static box of the given edge lengths centred at (x, y, z), carrying a user ID.
inline NewtonBody* StaticBox(NewtonWorld* world, float x, float y, float z, float dx, float dy, float dz,
                             unsigned id = 0) {
  float offset[16];
  Translation(x, y, z, offset);
  NewtonCollision* box = NewtonCreateBox(world, dx, dy, dz, offset);
  NewtonConvexCollisionSetUserID(box, id);
  NewtonBody* body = NewtonCreateBody(world, box);
  NewtonReleaseCollision(world, box);
  return body;
}

inline float PositionY(const NewtonBody* body) {
  float m[16];
  NewtonBodyGetMatrix(body, m);
  return m[13];
}

inline float PositionZ(const NewtonBody* body) {
  float m[16];
  NewtonBodyGetMatrix(body, m);
  return m[14];
}

}  // namespace testutil
