// simple_ball.cpp -- the shrinking white copy of a removed ball

#include "game/effects/simple_ball.h"

#include "engine/engine.h"

namespace {

constexpr float kShrinkTime = 0.5f;  // seconds
constexpr float kBallScale = 51.0f;  // percent: the scale every ball is shown at

}  // namespace

simple_ball::simple_ball(Vec4 position) : life(0.0f) {
  pooled.Assign(GetObjectPool().Acquire("simple_ball"));
  const int object = pooled.objectNumber;
  SetObjectColour(object, PackRgb(255, 255, 255));
  SetObjectBlendMode(object, 1);
  SetObjectScale(object, kBallScale, kBallScale, kBallScale);
  SetObjectPosition(object, position.x, position.y, position.z);
  life = kShrinkTime;
}

simple_ball::~simple_ball() { GetObjectPool().Release(pooled); }

void simple_ball::Update(float dt) {
  life = life - dt;
  if (life < 0.0f) {
    life = 0.0f;
  }
  const float s = (1.0f - (kShrinkTime - life) / kShrinkTime) * kBallScale;
  SetObjectScale(pooled.objectNumber, s, s, s);
}

bool simple_ball::IsFinished() const { return life <= 0.0f; }
