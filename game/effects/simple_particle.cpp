// simple_particle.cpp -- the smoke particle's motion and look

#include "game/effects/simple_particle.h"

#include "engine/engine.h"

simple_particle::simple_particle(Vec4 newPosition, Vec4 newVelocity, float newSpin, float newDrag, float newGrowth,
                                 float newLife, int image)
    : life(newLife),
      position(newPosition),
      velocity(newVelocity),
      scale(100.0f),
      spin(newSpin),
      drag(newDrag),
      growth(newGrowth) {
  pooled.Assign(GetObjectPool().Acquire("simple_particle"));
  const int object = pooled.objectNumber;
  SetObjectPosition(object, position.x, position.y, position.z);
  SetObjectImage(object, image);
  SetObjectBlendMode(object, 2);  // additive: black adds nothing, so a dim particle fades out
}

simple_particle::~simple_particle() { GetObjectPool().Release(pooled); }

void simple_particle::Update(float dt) {
  life = life - dt;
  if (life < 0.0f) {
    return;  // dead: stays on screen as last set until its owner deletes it
  }
  velocity = velocity.Sub(velocity.Scale(dt * drag));
  spin = spin - dt * drag;
  scale = scale + dt * growth;
  position.AddAssign(velocity.Scale(dt));

  const int object = pooled.objectNumber;
  SetObjectPosition(object, position.x, position.y, position.z);
  RollObjectByAngle(object, dt * spin);
  SetObjectScale(object, scale, scale, scale);
  SetObjectBrightness(object, life * 150.0f);
}
