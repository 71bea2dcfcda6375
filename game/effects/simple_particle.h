// simple_particle.h -- one pooled square of smoke that drifts, slows, spins, grows and fades over its life
#pragma once

#include "game/effects/object_pool.h"
#include "physics/maths.h"

// Not an effect of its own: a smoke trail or an explosion owns it, updates it once per physics step and
// deletes it once its life has run out by the owner's own rule.
class simple_particle {
 public:
  // velocity in units per second, spin in degrees per second, drag per second, growth in percent per
  // second, life in seconds; the image textures the borrowed plane once and is not kept.
  simple_particle(Vec4 newPosition, Vec4 newVelocity, float newSpin, float newDrag, float newGrowth, float newLife,
                  int image);
  ~simple_particle();  // gives the plane back to its pool
  simple_particle(const simple_particle&) = delete;
  simple_particle& operator=(const simple_particle&) = delete;

  // Ages the particle by dt seconds; once its life is below 0 nothing but the life changes.
  void Update(float dt);

  float life;           // seconds left; brightness shown is life x 150 %
  PooledObject pooled;  // the plane lent by "simple_particle"; "" and 0 when none was left
  Vec4 position;        // world position
  Vec4 velocity;        // world units per second
  float scale;          // percent of the 1 x 1 plane; 100 at construction
  float spin;           // degrees per second; falls by drag per second, without a floor
  float drag;           // per second
  float growth;         // percent per second added to the scale
};
