// effect_manager.h -- the owner of every running effect: one update per physics step, deletion when finished
#pragma once

#include "game/effects/effect.h"

#include <list>

class EffectManager {
 public:
  EffectManager() = default;
  ~EffectManager();  // deletes the effects still held, newest first
  EffectManager(const EffectManager&) = delete;
  EffectManager& operator=(const EffectManager&) = delete;

  // Appends a new effect, not yet held and not null; the manager owns it from now on.
  void Add(Effect* effect);
  // Updates every effect once with dt seconds, then deletes those that answered finished right after their
  // update, the one nearest the end of the list first.
  void UpdateAll(float dt);

  std::list<Effect*> effects;  // in the order added; owned, never null
};

// The one effect manager; built on the first call, destroyed at exit before the object pool. Effects still
// held then are deleted without touching the engine (see StopPoolEngineCalls).
EffectManager& GetEffectManager();
