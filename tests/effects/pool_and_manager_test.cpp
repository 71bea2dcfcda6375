// pool_and_manager_test.cpp -- lending order of the object pool, and update and deletion order of the manager

#include "rules_scene.h"

#include "engine/engine.h"
#include "engine/scene.h"
#include "game/effects/effect_manager.h"
#include "game/effects/object_pool.h"
#include "game/effects/simple_ball.h"
#include "physics/free_numbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace rules_test {
namespace {

using EffectPoolsTest = RulesScene;

class ObjectPoolTest : public RulesScene {
 protected:
  ObjectPool pool;

  int Preload(const std::string& name, int count) {
    const int master = FreeObjectNumber();
    CreatePlaneObject(master, 1.0f, 1.0f);
    pool.Preload(name, master, count);
    return master;
  }
};

TEST_F(ObjectPoolTest, CountOfOneOrLessHoldsTheMasterAlone) {
  for (int count : {1, 0, -3}) {
    const std::string name = "pool" + std::to_string(count);
    const int master = Preload(name, count);
    EXPECT_EQ(pool.pools[name], std::vector<int>{master}) << "count " << count;
    EXPECT_TRUE(Hidden(master));
  }
}

TEST_F(ObjectPoolTest, LendsTheLastCopyFirstAndTheMasterLastThenNothing) {
  const int master = Preload("p", 3);
  const std::vector<int> stack = pool.pools["p"];
  ASSERT_EQ(stack.size(), 3u);
  EXPECT_EQ(stack[0], master);
  for (int object : stack) {
    EXPECT_TRUE(Hidden(object));
  }

  for (int i = 2; i >= 0; --i) {
    const PooledObject lent = pool.Acquire("p");
    EXPECT_EQ(lent.name, "p");
    EXPECT_EQ(lent.objectNumber, stack[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(Hidden(lent.objectNumber)) << "a lent object is shown";
  }
  const PooledObject none = pool.Acquire("p");
  EXPECT_EQ(none.name, "");
  EXPECT_EQ(none.objectNumber, 0);
}

TEST_F(ObjectPoolTest, ObjectGivenBackIsHiddenAndLentNext) {
  Preload("p", 3);
  const PooledObject first = pool.Acquire("p");
  const PooledObject second = pool.Acquire("p");
  pool.Release(first);
  EXPECT_TRUE(Hidden(first.objectNumber));
  EXPECT_EQ(pool.Acquire("p").objectNumber, first.objectNumber);
  EXPECT_NE(second.objectNumber, first.objectNumber);

  // Giving the same loan back twice stacks its number twice.
  pool.Release(second);
  pool.Release(second);
  EXPECT_EQ(pool.Acquire("p").objectNumber, second.objectNumber);
  EXPECT_EQ(pool.Acquire("p").objectNumber, second.objectNumber);
}

TEST_F(ObjectPoolTest, UnknownOrEmptyNameLendsNothingAndItsReturnChangesNoStack) {
  Preload("p", 2);
  for (const char* name : {"", "missing"}) {
    const PooledObject none = pool.Acquire(name);
    EXPECT_EQ(none.name, "") << name;
    EXPECT_EQ(none.objectNumber, 0) << name;
    pool.Release(none);
    EXPECT_EQ(pool.pools.size(), 1u);
    EXPECT_EQ(pool.pools["p"].size(), 2u);
  }
}

TEST_F(ObjectPoolTest, PreloadUnderATakenNameChangesNothing) {
  Preload("p", 2);
  const std::vector<int> before = pool.pools["p"];
  const int other = Preload("p", 5);
  EXPECT_EQ(pool.pools["p"], before);
  EXPECT_FALSE(Hidden(other)) << "the refused master is left alone";
}

TEST_F(EffectPoolsTest, PreloadEffectPoolsMakesTheThreePools) {
  GetObjectPool().pools.clear();
  PreloadEffectPools();
  EXPECT_EQ(Stack("simple_particle").size(), 100u);
  EXPECT_EQ(Stack("simple_ball").size(), 150u);
  EXPECT_EQ(Stack("debris_piece").size(), 100u);

  // Every debris copy carries the master's red, made before it was copied.
  for (int object : {Stack("debris_piece").front(), Stack("debris_piece").back()}) {
    const engine::ObjectState* state = engine::Object(object);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->hasColour);
    EXPECT_EQ(state->colour, PackRgb(200, 0, 0));
    EXPECT_TRUE(state->hidden);
  }
  EXPECT_TRUE(Hidden(Stack("simple_particle").back()));
}

// An effect that logs its updates and its deletion and finishes at a chosen update.
class ProbeEffect : public Effect {
 public:
  ProbeEffect(std::string newName, int newFinishAt, std::vector<std::string>& newLog)
      : name(std::move(newName)), finishAt(newFinishAt), log(newLog) {}
  ~ProbeEffect() override { log.push_back("delete " + name); }
  ProbeEffect(const ProbeEffect&) = delete;
  ProbeEffect& operator=(const ProbeEffect&) = delete;

  void Update(float) override {
    ++updates;
    log.push_back("update " + name);
  }
  bool IsFinished() const override { return updates >= finishAt; }

 private:
  std::string name;
  int finishAt;
  int updates = 0;
  std::vector<std::string>& log;
};

TEST(EffectManagerTest, EmptyManagerUpdatesNothing) {
  EffectManager manager;
  manager.UpdateAll(kStep);
  EXPECT_TRUE(manager.effects.empty());
}

TEST(EffectManagerTest, FinishedEffectsGoAfterEveryUpdateLaterOnesFirst) {
  std::vector<std::string> log;
  EffectManager manager;
  manager.Add(new ProbeEffect("a", 1, log));
  manager.Add(new ProbeEffect("b", 2, log));
  manager.Add(new ProbeEffect("c", 1, log));
  manager.UpdateAll(kStep);
  EXPECT_EQ(log, (std::vector<std::string>{"update a", "update b", "update c", "delete c", "delete a"}));
  ASSERT_EQ(manager.effects.size(), 1u);

  log.clear();
  manager.UpdateAll(kStep);
  EXPECT_EQ(log, (std::vector<std::string>{"update b", "delete b"}));
  EXPECT_TRUE(manager.effects.empty());
}

TEST(EffectManagerTest, DestructionDeletesTheNewestFirst) {
  std::vector<std::string> log;
  {
    EffectManager manager;
    manager.Add(new ProbeEffect("a", 5, log));
    manager.Add(new ProbeEffect("b", 5, log));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"delete b", "delete a"}));
}

// At exit the manager still holds a shrinking ball. The engine may be gone by then, so the effect is deleted
// without a call on it: its object is put back on its stack but never hidden.
int lentAtExit = 0;

TEST_F(EffectPoolsTest, EffectsLeftAtExitGoWithoutEngineCalls) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, whose manager is built below
  EXPECT_EXIT(
      {
        auto* ball = new simple_ball(Vec4(0, 0, 0, 1));
        lentAtExit = ball->pooled.objectNumber;
        // Registered before the manager exists, so it runs after the manager is destroyed.
        std::atexit([] {
          const bool restacked = Stack("simple_ball").back() == lentAtExit;
          std::_Exit(restacked && !Hidden(lentAtExit) ? 0 : 1);
        });
        GetEffectManager().Add(ball);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rules_test
