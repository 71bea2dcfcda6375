// physics_body.cpp -- a Newton rigid body tied to its engine object: state access, callbacks, clean-up
#include "physics/physics_body.h"

#include "engine/engine.h"

namespace {

// The game's own gravity, units per second squared along y; Newton applies none.
constexpr float kGravity = -15.3f;

// Newton writes 16 floats from the first row's x onward, which relies on the four rows lying back
// to back in memory.
Transform4 ReadMatrix(const NewtonBody* body) {
  Transform4 matrix;
  NewtonBodyGetMatrix(body, &matrix.row[0].x);
  return matrix;
}

}  // namespace

PhysicsBody::PhysicsBody() : world(nullptr), body(nullptr), objectNumber(-1), kind(BodyKind::None) {}

PhysicsBody::~PhysicsBody() {
  // Object and body are checked separately, so an instance whose building stopped halfway gives
  // back just what it has.
  if (objectNumber != -1) {
    Delete3DObject(objectNumber);
  }
  if (body != nullptr && world != nullptr) {
    NewtonDestroyBody(world, body);
  }
}

void PhysicsBody::SetKind(int newKind) { kind = newKind; }

int PhysicsBody::GetKind() const { return kind; }

Vec4 PhysicsBody::GetPosition() const {
  const Transform4 matrix = ReadMatrix(body);
  return Vec4(matrix.row[3].x, matrix.row[3].y, matrix.row[3].z, 1.0f);
}

void PhysicsBody::SetPosition(const Vec4& position) {
  // Starts from the current matrix so that the rotation rows and the last row's w go back
  // unchanged.
  Transform4 matrix = ReadMatrix(body);
  matrix.row[3].x = position.x;
  matrix.row[3].y = position.y;
  matrix.row[3].z = position.z;
  NewtonBodySetMatrix(body, &matrix.row[0].x);
  SetObjectPosition(objectNumber, position.x, position.y, position.z);
}

void PhysicsBody::SetRotation(const Vec4& degrees) {
  // Has to be read before the new matrix is built: the Euler call fills all 16 floats, position
  // row included, and the old position is then put back over it.
  const Vec4 position = GetPosition();
  const float radians[3] = {degrees.x * kDegreeFactor, degrees.y * kDegreeFactor, degrees.z * kDegreeFactor};
  Transform4 matrix;
  NewtonSetEulerAngle(radians, &matrix.row[0].x);
  matrix.row[3].x = position.x;
  matrix.row[3].y = position.y;
  matrix.row[3].z = position.z;
  NewtonBodySetMatrix(body, &matrix.row[0].x);
  SetObjectPosition(objectNumber, position.x, position.y, position.z);
}

Vec4 PhysicsBody::GetRotation() const {
  const Transform4 matrix = ReadMatrix(body);
  float radians[3];
  NewtonGetEulerAngle(&matrix.row[0].x, radians);
  Vec4 degrees;
  degrees.x = radians[0] * kRadianFactor;
  degrees.y = radians[1] * kRadianFactor;
  degrees.z = radians[2] * kRadianFactor;
  return degrees;
}

Transform4 PhysicsBody::GetMatrix() const { return ReadMatrix(body); }

void PhysicsBody::SetMatrix(const Transform4& matrix) {
  // Hands over rotation and position together, but the engine object gets only the position here;
  // its angles are set in ApplyTransform.
  NewtonBodySetMatrix(body, &matrix.row[0].x);
  SetObjectPosition(objectNumber, matrix.row[3].x, matrix.row[3].y, matrix.row[3].z);
}

Vec4 PhysicsBody::GetVelocity() const {
  Vec4 velocity;
  NewtonBodyGetVelocity(body, &velocity.x);
  return velocity;
}

void PhysicsBody::SetVelocity(const Vec4& velocity) { NewtonBodySetVelocity(body, &velocity.x); }

float PhysicsBody::GetMass() const {
  float mass = 0.0f;
  // Newton reports mass and moments in one call; the moments are dropped here.
  float inertia[3];
  NewtonBodyGetMassMatrix(body, &mass, &inertia[0], &inertia[1], &inertia[2]);
  return mass;
}

void PhysicsBody::GetMassMatrix(float& mass, Vec4& inertia) const {
  NewtonBodyGetMassMatrix(body, &mass, &inertia.x, &inertia.y, &inertia.z);
}

void PhysicsBody::SetMassMatrix(const float& mass, const Vec4& inertia) {
  NewtonBodySetMassMatrix(body, mass, inertia.x, inertia.y, inertia.z);
}

void PhysicsBody::Unfreeze() { NewtonWorldUnfreezeBody(world, body); }

void PhysicsBody::Freeze() { NewtonWorldFreezeBody(world, body); }

void PhysicsBody::InstallCallbacks() {
  // Set ahead of the callbacks, since both cast the user data to PhysicsBody and use it without a
  // null test.
  NewtonBodySetUserData(body, this);
  NewtonBodySetTransformCallback(body, BodyTransformCallback);
  NewtonBodySetForceAndTorqueCallback(body, BodyForceCallback);
}

void PhysicsBody::ApplyTransform(const dFloat* matrix) {
  // Newton works in radians and the engine object in degrees, hence the factor on each angle
  // below.
  float radians[3];
  NewtonGetEulerAngle(matrix, radians);
  SetObjectPosition(objectNumber, matrix[12], matrix[13], matrix[14]);
  SetObjectAngles(objectNumber, radians[0] * kRadianFactor, radians[1] * kRadianFactor, radians[2] * kRadianFactor);
}

void BodyTransformCallback(const NewtonBody* body, const dFloat* matrix) {
  // The cast from void* is valid because InstallCallbacks stored a PhysicsBody pointer, also when
  // the object is a derived one.
  static_cast<PhysicsBody*>(NewtonBodyGetUserData(body))->ApplyTransform(matrix);
}

void BodyForceCallback(const NewtonBody* body) {
  // Scaling by the mass makes every body fall at the same rate: mass 2 gives a force of -30.6,
  // which divided by 2 is -15.3 again. The mass is read on each call, so a later SetMassMatrix
  // takes effect by itself.
  const float mass = static_cast<PhysicsBody*>(NewtonBodyGetUserData(body))->GetMass();
  const float force[3] = {0.0f, mass * kGravity, 0.0f};
  NewtonBodyAddForce(body, force);
}
