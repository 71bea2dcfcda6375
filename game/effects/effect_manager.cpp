// effect_manager.cpp -- updating and deleting the running effects

#include "game/effects/effect_manager.h"

#include "game/effects/object_pool.h"

#include <algorithm>
#include <vector>

EffectManager::~EffectManager() {
  while (!effects.empty()) {
    Effect* newest = effects.back();
    effects.pop_back();
    delete newest;
  }
}

void EffectManager::Add(Effect* effect) { effects.push_back(effect); }

void EffectManager::UpdateAll(float dt) {
  // Nothing leaves the list during the walk: every effect gets exactly one update per call.
  std::vector<Effect*> finished;
  for (Effect* effect : effects) {
    effect->Update(dt);
    if (effect->IsFinished()) {
      finished.push_back(effect);
    }
  }
  // Last first, so the object given back last (by the finished effect nearest the front) is lent next.
  while (!finished.empty()) {
    Effect* effect = finished.back();
    effects.erase(std::find(effects.begin(), effects.end(), effect));
    delete effect;
    finished.pop_back();
  }
}

namespace {

// The process-wide manager. Its effects are deleted at exit, after the game has shut the engine down and the
// leak report has swept every object: the pools are told first to stop showing and hiding, so the deletions
// free memory and restack numbers but never call the engine.
struct ExitingEffectManager {
  EffectManager manager;
  // The pool is built first, so it is destroyed after the manager whose effects give objects back to it.
  ExitingEffectManager() { GetObjectPool(); }
  ExitingEffectManager(const ExitingEffectManager&) = delete;
  ExitingEffectManager& operator=(const ExitingEffectManager&) = delete;
  ~ExitingEffectManager() { StopPoolEngineCalls(); }  // runs before the member is destroyed
};

}  // namespace

EffectManager& GetEffectManager() {
  static ExitingEffectManager exiting;
  return exiting.manager;
}
