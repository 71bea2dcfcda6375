// rules_scene.cpp -- the shared world of the rules and effects tests

#include "rules_scene.h"

#include "wiring_watch.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"
#include "game/colour_table.h"
#include "game/contact_rules.h"
#include "game/effects/effect_manager.h"
#include "game/effects/object_pool.h"
#include "physics/free_numbers.h"

#include <cstdint>
#include <map>

namespace rules_test {

// The master plane is made before the preload because Preload is handed its number.
int MakePool(const std::string& name, int count) {
  const int master = FreeObjectNumber();
  CreatePlaneObject(master, 1.0f, 1.0f);
  GetObjectPool().Preload(name, master, count);
  return master;
}

// Looks the name up with find, so asking for an unknown pool adds no empty entry to the map. The
// answer is a copy: fetch it again after the pool changes.
std::vector<int> Stack(const std::string& name) {
  const auto& pools = GetObjectPool().pools;
  const auto found = pools.find(name);
  return found == pools.end() ? std::vector<int>{} : found->second;
}

// False for a missing object as well as for a visible one; ObjectAlive tells the two apart.
bool Hidden(int object) {
  const engine::ObjectState* state = engine::Object(object);
  return state != nullptr && state->hidden;
}

bool ObjectAlive(int object) { return engine::Object(object) != nullptr; }

void RulesScene::SetUp() {
  headless::Reset();
  SeedRandom(7);
  GetObjectPool().pools.clear();
  MakePool("simple_particle", 40);
  MakePool("simple_ball", 40);
  MakePool("debris_piece", 40);

  game = GetGame();
  // Has to run before CreateGameWorld: the watchers record the callbacks while the world is wired,
  // and forgetting them afterwards would leave WatchBegin with no entry to look up.
  ForgetWiring();
  CreateGameWorld(contact);
  world = game->world;
  frame = new BallFrame(world, game->frameMaterial);

  game->ballModel = FreeObjectNumber();
  CreateBoxObject(game->ballModel, 2.0f, 2.0f, 2.0f);
  HideObject(game->ballModel);
  // The two smoke pictures, one grey pixel each.
  for (int image : {kSmokeImage, kBombSmokeImage}) {
    CreateMemoryBlock(1, 16);
    WriteMemoryBlockDword(1, 0, 1);
    WriteMemoryBlockDword(1, 4, 1);
    WriteMemoryBlockDword(1, 8, 32);
    WriteMemoryBlockDword(1, 12, 0xFF808080u);
    CreateImageFromMemoryBlock(image, 1);
    // Block 1 is used again for the second picture, so each pass frees it.
    DeleteMemoryBlock(1);
  }
  game->smokeImage = kSmokeImage;
  game->bombSmokeImage = kBombSmokeImage;
  game->colourTable.clear();
  LoadBallColours();
  game->spawnPoints.clear();
  CreateSpawnPoints();

  game->state = GameState::Playing;
  game->level = 0;
  game->score = 0;
  game->spawnTimer = 0.0f;
  game->spawnIndex = 0;
  game->clearSet.clear();
  game->shotBall = nullptr;
  game->wildTarget = nullptr;
  game->explodingBomb = nullptr;
  ballCount = 0;
}

void RulesScene::TearDown() {
  WatchLeavingBodies(nullptr);  // a test's watcher may hold its own locals, gone by now
  EffectManager& manager = GetEffectManager();
  while (!manager.effects.empty()) {
    delete manager.effects.back();
    manager.effects.pop_back();
  }
  // Needs the live world, so the balls go before NewtonDestroy. Balls() returns its own vector,
  // which deleting a ball does not disturb.
  for (Ball* ball : Balls()) {
    delete ball;
  }
  delete frame;
  NewtonDestroy(world);
  game->world = nullptr;
  ForgetWiring();
  GetObjectPool().pools.clear();
  ballCount = 0;
}

// The caller need not delete the ball: TearDown deletes those still in the world.
Ball* RulesScene::AddBall(int type, Vec4 position) {
  ballCount += 1;
  return new Ball(world, GetBallColour(type), position, game->ballMaterial, game->ballModel);
}

void RulesScene::Step() { StepPhysics(kStep); }

void RulesScene::Steps(int count) {
  for (int i = 0; i < count; ++i) {
    Step();
  }
}

std::vector<Ball*> RulesScene::Balls() {
  // Newton iterators take no context: collect through the clear set and put it back.
  const std::map<int, Ball*> kept = game->clearSet;
  // Balls already waiting in the set would otherwise be mixed into the result.
  game->clearSet.clear();
  NewtonWorldForEachBodyDo(world, CollectBalls);
  std::vector<Ball*> balls;
  // The map is sorted by its key, which gives the ascending order.
  for (const auto& entry : game->clearSet) {
    balls.push_back(entry.second);
  }
  game->clearSet = kept;
  return balls;
}

}  // namespace rules_test
