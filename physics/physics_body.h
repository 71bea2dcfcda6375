// physics_body.h -- a Newton rigid body tied to the engine 3D object that shows it, with the game's gravity
#pragma once

#include "newton/Newton.h"
#include "physics/maths.h"

// What a body's user data is. Plain int constants (the kind is stored and compared as an int) scoped by name.
struct BodyKind {
  enum Value : int {
    None = -1,  // not yet set
    Ball = 0,   // a Ball
    Frame = 1,  // the BallFrame
  };
};

// The user data of every Newton body the game makes and the base part of Ball and BallFrame. It owns its
// engine object and its Newton body (both deleted by the destructor), not the world nor the collision shape.
// The derived classes write the fields directly while they build the body.
class PhysicsBody {
 public:
  PhysicsBody();   // null world and body, object -1, kind None; makes nothing
  ~PhysicsBody();  // deletes the object unless it is -1, destroys the body when body and world are set
  PhysicsBody(const PhysicsBody&) = delete;
  PhysicsBody& operator=(const PhysicsBody&) = delete;

  void SetKind(int newKind);  // a BodyKind
  int GetKind() const;        // a BodyKind

  // Body state; each needs the Newton body to exist.
  Vec4 GetPosition() const;                // world units, w 1
  void SetPosition(const Vec4& position);  // keeps the rotation; the engine object moves at once
  void SetRotation(const Vec4& degrees);   // keeps the position; the object's angles follow at the next move
  Vec4 GetRotation() const;                // Euler degrees about x, y, z; w unset
  Transform4 GetMatrix() const;
  void SetMatrix(const Transform4& matrix);  // the engine object moves to the new position at once
  Vec4 GetVelocity() const;                  // units per second; w unset
  void SetVelocity(const Vec4& velocity);
  float GetMass() const;
  void GetMassMatrix(float& mass, Vec4& inertia) const;
  void SetMassMatrix(const float& mass, const Vec4& inertia);  // principal moments in x, y, z
  void Unfreeze();                                             // wakes a body Newton has put to rest
  void Freeze();

  // User data = this, then the transform and gravity callbacks; called once by each derived constructor.
  void InstallCallbacks();
  // Places and turns the engine object as a 16-float Newton matrix says.
  void ApplyTransform(const dFloat* matrix);

  NewtonWorld* world;  // not owned; null until built
  NewtonBody* body;    // owned; null until built
  int objectNumber;    // owned engine object; -1 for none
  int kind;            // a BodyKind
};

// Newton transform callback: the body's engine object follows the body's new matrix.
void BodyTransformCallback(const NewtonBody* body, const dFloat* matrix);
// Newton force callback: the game's gravity, (0, mass x -15.3, 0) for this step.
void BodyForceCallback(const NewtonBody* body);
