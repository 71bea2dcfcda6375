// colour_table_test.cpp -- the colour table, the colours in play, the drop pace and the two ball drops

#include "game/colour_table.h"

#include "rules_scene.h"

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <set>

namespace rules_test {
namespace {

using ColourTableTest = RulesScene;

// Checks the colours and drop pace a level gives, then where falling and tube balls enter and how
// they start. The lookups are compared with fixed values, while the spawn tests use the RulesScene
// fixture and inspect the balls, ballCount and the game's spawnTimer and state afterwards.
// Successive falling drops take different entry points in a fixed order, so the test of that order
// relies on starting at the first one.
TEST_F(ColourTableTest, ColourTableHoldsTheElevenColoursByType) {
  const unsigned int expected[11] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu,
                                     0xFFFFFFFFu, 0xFF1E311Eu, 0xFF806450u, 0xFF808080u, 0xFF800000u};
  for (int type = 0; type <= 10; ++type) {
    const BallColour colour = GetBallColour(type);
    EXPECT_EQ(colour.rgb, expected[type]) << "type " << type;
    EXPECT_EQ(colour.type, type);
  }

  // 11 is the first type past the table and gets zeros instead of a colour.
  const BallColour missing = GetBallColour(11);
  EXPECT_EQ(missing.rgb, 0u);
  EXPECT_EQ(missing.image, 0);
}

TEST_F(ColourTableTest, LevelSetsColoursInPlayAndDropInterval) {
  struct Case {
    unsigned int level;
    int highestType;
    float interval;
  };
  // The highest type is 4 + level, capped at 8, and the interval is 1 - 0.1 * level, never under
  // 0.2: level 3 gives 7 and 0.7. The huge level shows that both limits hold.
  for (const Case c : {Case{0, 4, 1.0f}, Case{1, 5, 0.9f}, Case{3, 7, 0.7f}, Case{4, 8, 0.6f}, Case{8, 8, 0.2f},
                       Case{9, 8, 0.2f}, Case{214748, 8, 0.2f}}) {
    EXPECT_EQ(ColoursInPlay(c.level), c.highestType) << "level " << c.level;
    EXPECT_FLOAT_EQ(DropInterval(c.level), c.interval) << "level " << c.level;
  }
  EXPECT_EQ(DropInterval(8), 0.2f);
}

TEST_F(ColourTableTest, FallingBallsComeFromTheNextPointWithItsVelocity) {
  struct Expected {
    Vec4 position;
    Vec4 velocity;
  };
  // Four entry points take turns, so the fifth drop repeats the first.
  const Expected order[5] = {
      {Vec4(1.25f, 7, 0, 1), Vec4(-3, -4, 0, 1)},   {Vec4(-1.25f, 7, 0, 1), Vec4(3, -4, 0, 1)},
      {Vec4(3.5f, 6.5f, 0, 1), Vec4(-8, -4, 0, 1)}, {Vec4(-3.5f, 6.5f, 0, 1), Vec4(8, -4, 0, 1)},
      {Vec4(1.25f, 7, 0, 1), Vec4(-3, -4, 0, 1)},
  };
  for (int drop = 0; drop < 5; ++drop) {
    SpawnFallingBall();
    EXPECT_EQ(ballCount, drop + 1);
    EXPECT_FLOAT_EQ(game->spawnTimer, 1.0f);
    // The newest ball is the one at the drop's point.
    bool found = false;
    for (Ball* ball : Balls()) {
      const Vec4 at = ball->GetPosition();
      if (at.x == order[drop].position.x && at.y == order[drop].position.y) {
        const Vec4 v = ball->GetVelocity();
        EXPECT_FLOAT_EQ(v.x, order[drop].velocity.x);
        EXPECT_FLOAT_EQ(v.y, order[drop].velocity.y);
        EXPECT_FALSE(ball->IsShielded());
        EXPECT_LE(ball->GetColour().type, 4);
        found = true;
      }
    }
    EXPECT_TRUE(found) << "drop " << drop;
  }
}

TEST_F(ColourTableTest, FillingSwitchesToPlayAtTheDropMadeWithFortyBallsCounted) {
  struct Case {
    int counted;
    int state;
    float timer;
  };
  // The count before the drop decides: at 39 the game stays in Filling and the timer is set to
  // 0.1, while at 40 it switches to Playing and leaves the timer alone.
  for (const Case c : {Case{39, GameState::Filling, 0.1f}, Case{40, GameState::Playing, -0.05f}}) {
    game->state = GameState::Filling;
    game->spawnTimer = -0.05f;
    ballCount = c.counted;
    SpawnFallingBall();
    EXPECT_EQ(ballCount, c.counted + 1);
    EXPECT_EQ(game->state, c.state) << c.counted << " counted";
    EXPECT_FLOAT_EQ(game->spawnTimer, c.timer) << c.counted << " counted";
  }
}

TEST_F(ColourTableTest, TubeBallsAreShieldedAndBombsWinFromLevelForty) {
  struct Case {
    unsigned int level;
    std::set<int> allowed;
  };
  const Case cases[] = {{0, {0, 1, 2, 3, 4, BallType::Wild, BallType::Bomb}}, {40, {BallType::Bomb}}};
  for (const Case& c : cases) {
    game->level = c.level;
    for (int i = 0; i < 60; ++i) {
      SpawnTubeBall();
    }
    for (Ball* ball : Balls()) {
      EXPECT_TRUE(ball->IsShielded());
      EXPECT_TRUE(c.allowed.contains(ball->GetColour().type)) << "level " << c.level;
      const Vec4 at = ball->GetPosition();
      EXPECT_EQ(at.x, 8.0f);
      EXPECT_EQ(at.y, 2.0f);
      // Level 0's balls must go before the next case, which accepts nothing but bombs.
      delete ball;
    }
  }
}

}  // namespace
}  // namespace rules_test
