// game_record_test.cpp -- the record's start values and the dropping of deleted balls from every reference

#include "game/game_record.h"

#include "rules_scene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rules_test {
namespace {

using BallReferencesTest = RulesScene;

// Compares addresses: the game code and the tests change one shared record.
TEST(GameRecordTest, GetGameAnswersOneRecord) { EXPECT_EQ(GetGame(), GetGame()); }

TEST(GameRecordTest, NewRecordHoldsItsStartValues) {
  // A record of its own, not the shared one, so values left by other tests cannot show up here.
  const Game record;
  EXPECT_EQ(record.state, GameState::Menu);
  EXPECT_EQ(record.world, nullptr);
  for (int number :
       {record.ballMaterial, record.frameMaterial, record.ballModel, record.smokeImage, record.bombSmokeImage}) {
    EXPECT_EQ(number, -1);
  }
  // The fade image and sprite start at 0, unlike the five numbers above, so a test for -1 does not
  // tell whether they are set.
  EXPECT_EQ(record.fadeImage, 0);
  EXPECT_EQ(record.fadeSprite, 0);
  EXPECT_EQ(record.score, 0u);
  EXPECT_EQ(record.spawnTimer, 0.0f);
  EXPECT_EQ(record.shotBall, nullptr);
  EXPECT_EQ(record.wildTarget, nullptr);
  EXPECT_TRUE(record.clearSet.empty());
}

TEST_F(BallReferencesTest, DeletedBallIsGoneFromEveryReference) {
  Ball* doomed = AddBall(BallType::Red, Vec4(0, 10, -5, 1));
  Ball* other = AddBall(BallType::Red, Vec4(2, 10, -5, 1));
  // Copied before the delete, because the ball can't be read afterwards and the later checks still
  // need its number.
  const int number = doomed->objectNumber;
  other->AddNeighbour(doomed);
  game->clearSet[number] = doomed;
  game->clearSet[other->objectNumber] = other;
  // The doomed ball stands at both ends and the other one twice between, so removal must take each
  // occurrence and still keep duplicates of other balls.
  contact.matched = {doomed, other, other, doomed};
  game->shotBall = doomed;
  game->wildTarget = doomed;
  game->explodingBomb = doomed;
  contact.ballAtStop1 = doomed;
  contact.ballAtStop2 = doomed;

  // A plain delete with no clean-up call: the references must be dropped by the ball's destruction
  // itself.
  delete doomed;

  EXPECT_FALSE(game->clearSet.contains(number));
  EXPECT_TRUE(game->clearSet.contains(other->objectNumber));
  EXPECT_EQ(contact.matched, (std::vector<Ball*>{other, other}));
  EXPECT_EQ(game->shotBall, nullptr);
  EXPECT_EQ(game->wildTarget, nullptr);
  EXPECT_EQ(game->explodingBomb, nullptr);
  EXPECT_EQ(contact.ballAtStop1, nullptr);
  EXPECT_EQ(contact.ballAtStop2, nullptr);
  EXPECT_FALSE(other->GetNeighbours().contains(number));
  EXPECT_FALSE(ObjectAlive(number));
}

// The counterpart of the test above: only references equal to the deleted ball may be reset, so a
// shot and a stop holding another ball keep it.
TEST_F(BallReferencesTest, DeletionLeavesReferencesToOtherBallsAlone) {
  Ball* doomed = AddBall(BallType::Red, Vec4(0, 10, -5, 1));
  Ball* kept = AddBall(BallType::Blue, Vec4(2, 10, -5, 1));
  game->shotBall = kept;
  contact.ballAtStop2 = kept;
  delete doomed;
  EXPECT_EQ(game->shotBall, kept);
  EXPECT_EQ(contact.ballAtStop2, kept);
}

}  // namespace
}  // namespace rules_test
