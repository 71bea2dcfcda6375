// effect.h -- the interface of a visual effect owned and advanced by the effect manager
#pragma once

// A visual effect. The manager updates it once per physics step and deletes it through this interface in
// the step in which it first reports finished.
class Effect {
 public:
  Effect() = default;
  virtual ~Effect() = default;
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  virtual void Update(float dt) = 0;    // advance by dt seconds (the physics step)
  virtual bool IsFinished() const = 0;  // true once the effect may be deleted
};
