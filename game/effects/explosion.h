// explosion.h -- a bomb's burst of debris and smoke, and the blast that clears and pushes the balls around it
#pragma once

#include "game/effects/effect.h"
#include "game/effects/object_pool.h"
#include "game/effects/simple_particle.h"
#include "newton/Newton.h"
#include "physics/maths.h"
#include "physics/physics_body.h"

#include <list>

// One spinning triangle of the burst, owned by its Explosion.
class debris_piece {
 public:
  // velocity in units per update (not per second), spin in degrees per second, life in seconds.
  debris_piece(Vec4 newPosition, Vec4 newVelocity, float newSpin, float newLife);
  ~debris_piece();  // gives the triangle back to its pool
  debris_piece(const debris_piece&) = delete;
  debris_piece& operator=(const debris_piece&) = delete;

  // Ages the piece by dt seconds; once its life is below 0 nothing but the life changes.
  void Update(float dt);

  float life;           // seconds left; the scale shown is life x 300 %
  PooledObject pooled;  // the triangle lent by "debris_piece"; "" and 0 when none was left
  Vec4 position;        // world position
  Vec4 velocity;        // world units added at every update
  float spin;           // roll speed, degrees per second
};

class Explosion : public Effect {
 public:
  // Throws out count debris pieces and count / 3 smoke particles at the position, then runs the blast of
  // the bomb over every body of the game's world. Safe inside a Newton contact callback.
  Explosion(PhysicsBody* bomb, Vec4 position, int count);
  ~Explosion() override;  // deletes the pieces and particles still held (only at exit)
  Explosion(const Explosion&) = delete;
  Explosion& operator=(const Explosion&) = delete;

  // Ages every piece and particle; deletes at most one dead piece per update and at most one dead particle
  // every 0.2 s.
  void Update(float dt) override;
  bool IsFinished() const override;  // both lists empty

  std::list<debris_piece*> pieces;        // owned
  std::list<simple_particle*> particles;  // owned
  float removalTimer;                     // seconds until the next dead particle may be deleted
};

// Newton body iterator for the bomb in Game::explodingBomb: a ball within 1.7 joins the clear set, an
// unshielded ball within 4.0 is pushed away from the bomb; the frame is skipped.
void BlastSweep(const NewtonBody* body);
