// simple_ball.h -- the white copy of a removed ball, shrinking to nothing where the ball was
#pragma once

#include "game/effects/effect.h"
#include "game/effects/object_pool.h"
#include "physics/maths.h"

class simple_ball : public Effect {
 public:
  explicit simple_ball(Vec4 position);  // borrows, whitens and places a ball copy at 51 %; life 0.5 s
  ~simple_ball() override;              // gives the copy back to its pool
  simple_ball(const simple_ball&) = delete;
  simple_ball& operator=(const simple_ball&) = delete;

  void Update(float dt) override;    // scale 102 x life percent, life never below 0
  bool IsFinished() const override;  // life 0 or less

  PooledObject pooled;  // the copy lent by "simple_ball"; "" and 0 when none was left
  float life;           // seconds left, 0.5 at construction, never below 0
};
