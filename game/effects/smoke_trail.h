// smoke_trail.h -- smoke emitted behind the shot ball until its first contact, then left to fade
#pragma once

#include "game/effects/effect.h"
#include "game/effects/simple_particle.h"

#include <list>

class SmokeTrail : public Effect {
 public:
  SmokeTrail(float newRate, int newImage);  // particles per second, image of every particle
  ~SmokeTrail() override;                   // deletes the particles still held (only at exit)
  SmokeTrail(const SmokeTrail&) = delete;
  SmokeTrail& operator=(const SmokeTrail&) = delete;

  // While the game's shot ball is set, emits at most one particle at it whenever the timer has fallen below
  // 0; updates every particle and deletes those whose life is 0 or less.
  void Update(float dt) override;
  bool IsFinished() const override;  // no longer active and no particle left

  std::list<simple_particle*> particles;  // in the order of emission; owned
  bool active;                            // false for good from the first update without a shot ball
  float rate;                             // particles per second
  float timer;                            // seconds until the next particle may come; runs below 0
  int image;                              // engine image given to every particle
};
