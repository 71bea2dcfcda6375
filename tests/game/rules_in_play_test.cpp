// rules_in_play_test.cpp -- the game's rules through its own running passes: groups and clearing, shielded
// balls, combo, score and level, the shot, special balls touching, the tube ball's draws, the sounds and the
// danger line

#include "game_in_play.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "game/colour_table.h"
#include "game/effects/explosion.h"
#include "physics/ball.h"
#include "screens/crosshair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace rules_test {
namespace {

using TubeOfANewGame = NewGameScene;

std::vector<int> Numbers(std::initializer_list<const Ball*> balls) {
  std::vector<int> numbers;
  for (const Ball* ball : balls) numbers.push_back(ball->objectNumber);
  return numbers;
}

std::vector<int> Numbers(const std::vector<Ball*>& balls) {
  std::vector<int> numbers;
  for (const Ball* ball : balls) numbers.push_back(ball->objectNumber);
  return numbers;
}

TEST_F(GameInPlay, FourOrFiveTouchingBallsOfOneColourVanishAndThreeStay) {
  struct Case {
    int size;
    bool cleared;
  };
  for (const Case c : {Case{3, false}, Case{4, true}, Case{5, true}}) {
    SCOPED_TRACE(std::to_string(c.size) + " in a row");
    game->combo = 0;
    game->score = 0;
    const int clearsBefore = SoundStarts("clear");
    const std::vector<int> reds = Numbers(Row(BallType::Red, c.size, -3.0f));
    const int blue =
        AddBall(BallType::Blue, Vec4(-3.0f + static_cast<float>(c.size), kFloorRest, 0.0f, 1.0f))->objectNumber;
    const int balls = ballCount;
    Pass(2);
    for (int red : reds) EXPECT_EQ(InWorld(red), !c.cleared);
    EXPECT_TRUE(InWorld(blue));
    const int cleared = c.cleared ? c.size : 0;
    EXPECT_EQ(ballCount, balls - cleared);
    // The first clear after a shot pays 300 a ball: the score counts the balls cleared.
    EXPECT_EQ(game->score, 300u * static_cast<unsigned int>(cleared));
    EXPECT_EQ(game->combo, c.cleared ? 1 : 0);
    EXPECT_EQ(SoundStarts("clear") - clearsBefore, c.cleared ? 1 : 0);
    ClearField();
  }
}

TEST_F(TubeOfANewGame, TubeBallsAreNotShieldedAndFourOfOneColourAreCleared) {
  std::vector<Ball*> tube = TubeBalls();
  ASSERT_EQ(tube.size(), 8u);
  for (const Ball* ball : tube) EXPECT_FALSE(ball->IsShielded());
  // Above the lowest ball, which drops onto the lower stop, four reds touch in the stack.
  const int colours[8] = {BallType::Green, BallType::Blue, BallType::Red,  BallType::Red,
                          BallType::Red,   BallType::Red,  BallType::Blue, BallType::Green};
  for (int i = 0; i < 8; ++i) tube[static_cast<std::size_t>(i)]->colour = GetBallColour(colours[i]);
  const std::vector<int> reds = Numbers({tube[2], tube[3], tube[4], tube[5]});
  Pass(2);
  for (int red : reds) EXPECT_FALSE(InWorld(red));
  EXPECT_EQ(ballCount, 4);
  EXPECT_EQ(game->score, 1200u);
  // The first clear of a game shows 1 as the combo and as the largest combo.
  EXPECT_EQ(SideBoardRow(1), "1");
  EXPECT_EQ(SideBoardRow(4), "1");
}

TEST_F(GameInPlay, ShieldedBallsInTheClearSetStayAndAreNotCounted) {
  struct Case {
    const char* name;
    int special;  // the bomb or the wild ball at the middle of the floor
    int colour;   // the ball it touches, a shielded one beside it and a free one elsewhere
    bool sweep;   // the free ball is far away: only the wild sweep reaches it
  };
  for (const Case c : {Case{"blast", BallType::Bomb, BallType::Red, false},
                       Case{"wild sweep", BallType::Wild, BallType::Cyan, true}}) {
    SCOPED_TRACE(c.name);
    game->combo = 0;
    game->score = 0;
    Ball* special = AddBall(c.special, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
    Ball* touched = AddBall(c.colour, Vec4(1.0f, kFloorRest, 0.0f, 1.0f));
    Ball* shieldedBall = AddBall(c.colour, Vec4(c.sweep ? 3.0f : -1.0f, kFloorRest, 0.0f, 1.0f));
    shieldedBall->SetShielded(true);
    const int shielded = shieldedBall->objectNumber;
    const std::vector<int> gone = Numbers({special, touched});
    Ball* elsewhere = c.sweep ? AddBall(c.colour, Vec4(-3.0f, kFloorRest, 0.0f, 1.0f)) : nullptr;
    const int far = elsewhere != nullptr ? elsewhere->objectNumber : -1;
    const int balls = ballCount;
    Pass(1);
    for (int number : gone) EXPECT_FALSE(InWorld(number));
    if (far >= 0) {
      EXPECT_FALSE(InWorld(far));
    }
    EXPECT_TRUE(InWorld(shielded));
    EXPECT_TRUE(game->clearSet.contains(shielded)) << "the shielded ball reached the clear set";
    const int cleared = c.sweep ? 3 : 2;
    EXPECT_EQ(ballCount, balls - cleared);
    EXPECT_EQ(game->score, 300u * static_cast<unsigned int>(cleared));
    ClearField();
  }
}

TEST_F(GameInPlay, ComboCountsClearsSinceTheShotAndSetsThePoints) {
  // Points a ball at combos 1 to 8.
  const unsigned int perBall[8] = {300, 0, 100, 600, 700, 400, 500, 1000};
  unsigned int score = 0;
  for (int combo = 1; combo <= 8; ++combo) {
    SCOPED_TRACE("combo " + std::to_string(combo));
    Row(BallType::Red, 4, -2.0f);
    Pass(2);
    score += 4 * perBall[combo - 1];
    EXPECT_EQ(game->combo, combo);
    EXPECT_EQ(game->score, score);
    EXPECT_EQ(SideBoardRow(1), std::to_string(combo));
    EXPECT_EQ(SideBoardRow(4), std::to_string(combo));
    ClearField();
  }
  EXPECT_EQ(SoundStarts("clear"), 8);

  // A shot starts the count again; the board shows the old combo until the next clear.
  headless::SetMouseButtons(kLeftButton);
  Pass(1);
  headless::SetMouseButtons(0);
  ASSERT_EQ(SoundStarts("shoot"), 1);
  EXPECT_EQ(game->combo, 0);
  EXPECT_EQ(SideBoardRow(1), "8");
  Row(BallType::Red, 4, -2.0f);
  Pass(2);
  EXPECT_EQ(game->combo, 1);
  EXPECT_EQ(game->maxCombo, 8);
  EXPECT_EQ(game->score, score + 1200u);
  EXPECT_EQ(SideBoardRow(1), "1");
  EXPECT_EQ(SideBoardRow(4), "8");
}

TEST_F(GameInPlay, LevelIsTheScoreInTwentyThousands) {
  struct Case {
    unsigned int scoreBefore;  // the clear adds 1200
    unsigned int level;
  };
  for (const Case c : {Case{18799, 0}, Case{18800, 1}, Case{38800, 2}}) {
    game->combo = 0;
    game->score = c.scoreBefore;
    Row(BallType::Red, 4, -2.0f);
    Pass(2);
    EXPECT_EQ(game->score, c.scoreBefore + 1200u);
    EXPECT_EQ(game->level, c.level) << "at " << game->score;
    ClearField();
  }
}

struct ShotCase {
  const char* name;
  int state;
  int buttons;
  bool emptyStop1;  // the ball on that stop is taken away before the pass
  bool emptyStop2;
  bool fires;
};

void PrintTo(const ShotCase& c, std::ostream* out) { *out << c.name; }

class ShotTest : public GameInPlay, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ShotTest, LeftButtonAloneShootsInPlayWithBallsOnBothStops) {
  const ShotCase& c = GetParam();
  game->state = c.state;
  game->combo = 5;
  Ball* next = contact.ballAtStop1;
  Ball* shot = contact.ballAtStop2;
  if (c.emptyStop1) {
    delete next;
    next = nullptr;
    ballCount -= 1;
  }
  if (c.emptyStop2) {
    delete shot;
    shot = nullptr;
    ballCount -= 1;
  }
  const int balls = ballCount;
  run.crosshair->SetPosition(Vec4(1.0f, 2.0f, -0.8f, 1.0f));
  headless::SetMouseButtons(c.buttons);
  Pass(1);
  headless::SetMouseButtons(0);

  if (!c.fires) {
    EXPECT_EQ(SoundStarts("shoot"), 0);
    EXPECT_EQ(game->combo, 5);
    EXPECT_EQ(ballCount, balls);
    if (shot != nullptr) {
      EXPECT_FALSE(shot->PassesStop2());
    }
    if (next != nullptr) {
      EXPECT_FALSE(next->PassesStop1());
    }
    return;
  }
  EXPECT_EQ(SoundStarts("shoot"), 1);
  EXPECT_EQ(game->combo, 0);
  EXPECT_EQ(contact.ballAtStop1, nullptr);
  EXPECT_EQ(contact.ballAtStop2, nullptr);
  EXPECT_TRUE(next->PassesStop1());
  EXPECT_TRUE(shot->PassesStop2());
  EXPECT_EQ(contact.aim.x, 1.0f);
  EXPECT_EQ(contact.aim.y, 2.0f);
  // A new, shielded ball entered the top of the tube.
  ASSERT_EQ(ballCount, balls + 1);
  const std::vector<Ball*> tube = TubeBalls();
  EXPECT_EQ(std::count_if(tube.begin(), tube.end(), [](const Ball* b) { return b->IsShielded(); }), 1);
  // The launcher fires the shot at the aim; the next ball comes down onto the lower stop.
  for (int pass = 0; pass < 30 && !shot->IsInFlight(); ++pass) Pass(2);
  EXPECT_TRUE(shot->IsInFlight());
  for (int pass = 0; pass < 60 && contact.ballAtStop2 != next; ++pass) Pass(2);
  EXPECT_EQ(contact.ballAtStop2, next);
}

INSTANTIATE_TEST_SUITE_P(Shot, ShotTest,
                         ::testing::Values(ShotCase{"WhileFilling", GameState::Filling, 1, false, false, false},
                                           ShotCase{"RightButton", GameState::Playing, 2, false, false, false},
                                           ShotCase{"BothButtons", GameState::Playing, 3, false, false, false},
                                           ShotCase{"NoBallOnStop1", GameState::Playing, 1, true, false, false},
                                           ShotCase{"NoBallOnStop2", GameState::Playing, 1, false, true, false},
                                           ShotCase{"LeftAlone", GameState::Playing, 1, false, false, true}),
                         [](const ::testing::TestParamInfo<ShotCase>& param) { return param.param.name; });

// The pair step of two balls, or a pair step with no balls when the physics did not report them.
PairStep StepOf(const std::vector<PairStep>& steps, const Ball* a, const Ball* b) {
  for (const PairStep& step : steps) {
    if ((step.body0 == a && step.body1 == b) || (step.body0 == b && step.body1 == a)) return step;
  }
  return PairStep{nullptr, nullptr, 0, 0};
}

// Two bombs touching, one of them shielded: only the pair's second body is tested, so the bomb goes off
// exactly when the second body is the free one, whichever of the two that is.
TEST_F(GameInPlay, OfTwoTouchingBombsOnlyTheSecondBodyGoesOff) {
  for (const bool shieldFirstMade : {true, false}) {
    SCOPED_TRACE(shieldFirstMade ? "first made shielded" : "second made shielded");
    Ball* first = AddBall(BallType::Bomb, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
    Ball* second = AddBall(BallType::Bomb, Vec4(1.0f, kFloorRest, 0.0f, 1.0f));
    (shieldFirstMade ? first : second)->SetShielded(true);
    const int unshieldedNumber = (shieldFirstMade ? second : first)->objectNumber;
    const int bombs = SoundStarts("bomb");
    const int explosions = CountEffects<Explosion>();
    Pass(1);
    const PairStep pair = StepOf(TakePairSteps(), first, second);
    ASSERT_NE(pair.body1, nullptr) << "the bombs did not touch";
    const Ball* unshielded = shieldFirstMade ? second : first;
    const bool goesOff = pair.body1 == unshielded;
    EXPECT_EQ(CountEffects<Explosion>() > explosions, goesOff);
    EXPECT_EQ(SoundStarts("bomb") - bombs, goesOff ? 1 : 0);
    EXPECT_EQ(InWorld(unshieldedNumber), !goesOff);
    ClearField();
  }
}

// A wild ball is live unless shielded; it takes the other ball of its contact as the target and sweeps that
// ball's type. Of two wild balls the second body is the wild one and the first its target.
TEST_F(GameInPlay, LiveWildBallSweepsItsTargetsType) {
  struct Case {
    const char* name;
    int firstType;   // the first ball made, at x 0
    int secondType;  // the second, at x 1
    bool shieldFirst;
    bool shieldSecond;
  };
  const Case cases[] = {
      {"wild made first", BallType::Wild, BallType::Cyan, false, false},
      {"wild made second", BallType::Cyan, BallType::Wild, false, false},
      {"shielded wild", BallType::Wild, BallType::Cyan, true, false},
      {"two wild, first shielded", BallType::Wild, BallType::Wild, true, false},
      {"two wild, second shielded", BallType::Wild, BallType::Wild, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ball* first = AddBall(c.firstType, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
    Ball* second = AddBall(c.secondType, Vec4(1.0f, kFloorRest, 0.0f, 1.0f));
    first->SetShielded(c.shieldFirst);
    second->SetShielded(c.shieldSecond);
    const int farCyan = AddBall(BallType::Cyan, Vec4(-3.0f, kFloorRest, 0.0f, 1.0f))->objectNumber;
    const int farWild = AddBall(BallType::Wild, Vec4(3.0f, kFloorRest, 0.0f, 1.0f))->objectNumber;
    const int numbers[2] = {first->objectNumber, second->objectNumber};
    const int wilds = SoundStarts("wild");
    Pass(1);
    const PairStep pair = StepOf(TakePairSteps(), first, second);
    ASSERT_NE(pair.body1, nullptr) << "the two balls did not touch";
    // The balls may be gone: what they were is read from the case.
    const int types[2] = {c.firstType, c.secondType};
    const bool shields[2] = {c.shieldFirst, c.shieldSecond};
    const int body1 = pair.body1 == first ? 0 : 1;
    const int wild = types[body1] == BallType::Wild ? body1 : 1 - body1;
    const int target = 1 - wild;
    const bool live = !shields[wild];
    EXPECT_EQ(SoundStarts("wild") - wilds, live ? 1 : 0);
    EXPECT_EQ(InWorld(farWild), !live) << "every wild ball goes with a live one";
    EXPECT_EQ(InWorld(farCyan), !(live && types[target] == BallType::Cyan));
    EXPECT_EQ(InWorld(numbers[wild]), !live);
    ClearField();
  }
}

TEST_F(GameInPlay, BombGoesOffAtEveryProcessedContactUntilItIsCleared) {
  Ball* bomb = AddBall(BallType::Bomb, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
  Ball* left = AddBall(BallType::Green, Vec4(-1.0f, kFloorRest, 0.0f, 1.0f));
  Ball* right = AddBall(BallType::Blue, Vec4(1.0f, kFloorRest, 0.0f, 1.0f));
  const std::vector<int> gone = Numbers({bomb, left, right});
  Pass(4);
  int contacts = 0;
  int touchingSteps = 0;
  for (const PairStep& step : TakePairSteps()) {
    if (step.body0 != bomb && step.body1 != bomb) continue;
    contacts += step.contacts;
    touchingSteps += step.contacts > 0 ? 1 : 0;
  }
  EXPECT_GE(touchingSteps, 4) << "the bomb touched its neighbours in every step";
  EXPECT_EQ(CountEffects<Explosion>(), contacts);
  EXPECT_EQ(SoundStarts("bomb"), touchingSteps) << "once per pair and step";
  for (int number : gone) EXPECT_FALSE(InWorld(number));
}

// Plain pairs before and after the special ones in the physics' order: a pair's sound flags start clear.
TEST_F(GameInPlay, ContactSoundsPlayOncePerPairAndStep) {
  struct Case {
    const char* name;
    float fallSpeed;  // of a yellow ball dropped onto a red one resting on the floor
  };
  for (const Case c : {Case{"slow", 0.0f}, Case{"fast", 9.0f}}) {
    SCOPED_TRACE(c.name);
    AddBall(BallType::Green, Vec4(-3.0f, kFloorRest, 0.0f, 1.0f));
    AddBall(BallType::Blue, Vec4(-2.0f, kFloorRest, 0.0f, 1.0f));
    const Ball* bomb = AddBall(BallType::Bomb, Vec4(2.5f, 3.0f, 0.0f, 1.0f));
    AddBall(BallType::Green, Vec4(3.5f, 3.0f, 0.0f, 1.0f));
    const Ball* wild = AddBall(BallType::Wild, Vec4(-3.0f, -1.0f, 0.0f, 1.0f));
    AddBall(BallType::Magenta, Vec4(-2.0f, -1.0f, 0.0f, 1.0f));
    AddBall(BallType::Red, Vec4(3.0f, kFloorRest, 0.0f, 1.0f));
    Ball* falling = AddBall(BallType::Yellow, Vec4(3.0f, kFloorRest + 1.02f + c.fallSpeed / 90.0f, 0.0f, 1.0f));
    falling->SetVelocity(Vec4(0.0f, -c.fallSpeed, 0.0f, 0.0f));
    AddBall(BallType::Green, Vec4(-1.0f, -3.0f, 0.0f, 1.0f));
    AddBall(BallType::Blue, Vec4(0.0f, -3.0f, 0.0f, 1.0f));
    const int hits = SoundStarts("hit");
    const int bombs = SoundStarts("bomb");
    const int wilds = SoundStarts("wild");
    Pass(3);
    int fastSteps = 0;
    int bombSteps = 0;
    int wildSteps = 0;
    for (const PairStep& step : TakePairSteps()) {
      fastSteps += step.fastContacts > 0 ? 1 : 0;
      const bool touched = step.contacts > 0;
      bombSteps += touched && (step.body0 == bomb || step.body1 == bomb) ? 1 : 0;
      wildSteps += touched && (step.body0 == wild || step.body1 == wild) ? 1 : 0;
    }
    EXPECT_EQ(fastSteps > 0, c.fallSpeed > 3.0f) << "the drop makes the only fast contacts";
    EXPECT_EQ(SoundStarts("hit") - hits, fastSteps);
    EXPECT_EQ(SoundStarts("bomb") - bombs, bombSteps);
    EXPECT_EQ(SoundStarts("wild") - wilds, wildSteps);
    EXPECT_EQ(bombSteps, 3);
    EXPECT_EQ(wildSteps, 3);
    ClearField();
  }
}

// A flight ends at the flyer's second processed ball contact within one pass; each pass counts afresh.
TEST_F(GameInPlay, FlyingBallKnocksWhatItTouchesAndStopsAtItsSecondContactInAPass) {
  struct Case {
    int passes;
    int stepsEach;
    bool flyingAfter;
  };
  for (const Case c : {Case{1, 2, false}, Case{2, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.passes) + " passes of " + std::to_string(c.stepsEach));
    const Ball* resting = AddBall(BallType::Red, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
    Ball* flyer = AddBall(BallType::Blue, Vec4(0.0f, kFloorRest + 1.0f, 0.0f, 1.0f));
    flyer->SetInFlight(true);
    for (int pass = 0; pass < c.passes; ++pass) Pass(c.stepsEach);
    EXPECT_TRUE(resting->IsKnocked());
    EXPECT_EQ(flyer->IsInFlight(), c.flyingAfter);
    EXPECT_FALSE(flyer->IsKnocked());
    ClearField();
  }
}

TEST_F(GameInPlay, BombClearsItsRingAndPushesTheFreeBallsBeyond) {
  const Ball* bomb = AddBall(BallType::Bomb, Vec4(0.0f, kFloorRest, 0.0f, 1.0f));
  const Ball* near = AddBall(BallType::Green, Vec4(1.0f, kFloorRest, 0.0f, 1.0f));
  const std::vector<int> gone = Numbers({bomb, near});
  const Ball* far = AddBall(BallType::Green, Vec4(3.2f, kFloorRest, 0.0f, 1.0f));
  Ball* shielded = AddBall(BallType::Green, Vec4(-3.2f, kFloorRest, 0.0f, 1.0f));
  shielded->SetShielded(true);
  const std::vector<int> kept = Numbers({far, shielded});
  Pass(1);
  for (int number : gone) EXPECT_FALSE(InWorld(number));
  for (int number : kept) ASSERT_TRUE(InWorld(number));
  // 3.2 out, the push is 3.2 x 2.2 x 0.25 = 1.76 units per second, away from the bomb.
  EXPECT_GT(far->GetVelocity().x, 1.0f);
  EXPECT_LT(std::abs(shielded->GetVelocity().x), 0.1f);
  EXPECT_EQ(SoundStarts("bomb"), 1);
}

// Seeds the engine's generator so that the next three draws of RandomUpTo with the given bounds answer what
// `wanted` accepts; answers the seed.
unsigned int SeedFor(const std::function<bool(int, int, int)>& wanted) {
  for (unsigned int seed = 1; seed < 1000000; ++seed) {
    SeedRandom(seed);
    const int colour = RandomUpTo(4);
    const int wild = RandomUpTo(60);
    const int bomb = RandomUpTo(40);
    if (wanted(colour, wild, bomb)) return seed;
  }
  ADD_FAILURE() << "no seed gives the draws";
  return 0;
}

// At level 0 a tube ball is wild when its wild draw is 0 (at most the level) and a bomb when its bomb draw
// is 0, whatever the wild draw gave; a shielded special ball in the tube never goes off.
TEST_F(GameInPlay, TubeBallDrawsEqualToTheLevelMakeWildBallsAndBombs) {
  struct Case {
    const char* name;
    bool wildDrawZero;
    bool bombDrawZero;
    int type;  // -1: the colour drawn, red to magenta
  };
  const Case cases[] = {
      {"wild draw 0", true, false, BallType::Wild},
      {"bomb draw 0", false, true, BallType::Bomb},
      {"both draws 0", true, true, BallType::Bomb},
      {"neither", false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(game->level, 0u);
    for (int pass = 0; pass < 100 && (contact.ballAtStop1 == nullptr || contact.ballAtStop2 == nullptr); ++pass)
      Pass(2);
    ASSERT_NE(contact.ballAtStop1, nullptr);
    ASSERT_NE(contact.ballAtStop2, nullptr);
    const std::vector<Ball*> before = TubeBalls();
    const unsigned int seed = SeedFor([&c](int, int wild, int bomb) {
      return (wild == 0) == c.wildDrawZero && (bomb == 0) == c.bombDrawZero && wild != 1 && bomb != 1;
    });
    SeedRandom(seed);
    headless::SetMouseButtons(kLeftButton);
    Pass(1);
    headless::SetMouseButtons(0);
    std::vector<Ball*> fresh;
    for (Ball* ball : TubeBalls())
      if (std::find(before.begin(), before.end(), ball) == before.end()) fresh.push_back(ball);
    ASSERT_EQ(fresh.size(), 1u) << "one new ball at the top of the tube";
    EXPECT_TRUE(fresh.front()->IsShielded());
    const int type = fresh.front()->GetColour().type;
    if (c.type >= 0) {
      EXPECT_EQ(type, c.type);
    } else {
      EXPECT_LE(type, BallType::Magenta);
    }
    // Down the tube onto the stack, touching the balls there, it stays whole.
    const int freshNumber = fresh.front()->objectNumber;
    const int explosions = CountEffects<Explosion>();
    for (int pass = 0; pass < 40; ++pass) Pass(2);
    EXPECT_TRUE(InWorld(freshNumber));
    EXPECT_EQ(CountEffects<Explosion>(), explosions);
    ClearField();
  }
}

// A column of balls against the left wall, resting and asleep: ten reach over the danger line, nine stay
// under it. The line holds for 1.5 s of steps, the filling counting too, but only play ends the game.
TEST_F(GameInPlay, DangerLineOverARestingPileEndsThePlay) {
  struct Case {
    const char* name;
    int height;
    int fillingPasses;  // one-step passes in the filling before play
    int overAtPass;     // the one-step pass of play that ends the game; 0 none in 200
  };
  const Case cases[] = {
      {"over the line", 10, 0, 135},
      {"under the line", 9, 0, 0},
      {"over the line while filling", 10, 140, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Ball*> pile;
    for (int i = 0; i < c.height; ++i)
      pile.push_back(AddBall(i % 2 == 0 ? BallType::Red : BallType::Green,
                             Vec4(-3.48f, kFloorRest + 1.01f * static_cast<float>(i), 0.0f, 1.0f)));
    const auto asleep = [&pile] {
      return std::all_of(pile.begin(), pile.end(), [](Ball* b) { return NewtonBodyGetSleepingState(b->body) == 1; });
    };
    for (int step = 0; step < 900 && !asleep(); ++step) Step();
    ASSERT_TRUE(asleep()) << "the pile did not come to rest";
    game->state = GameState::Filling;
    for (int pass = 0; pass < c.fillingPasses; ++pass) Pass(1);
    EXPECT_EQ(game->state, GameState::Filling);
    game->state = GameState::Playing;
    int overAt = 0;
    for (int pass = 1; pass <= 200 && overAt == 0; ++pass) {
      Pass(1);
      if (game->state == GameState::GameOver) overAt = pass;
    }
    EXPECT_EQ(overAt, c.overAtPass);
    EXPECT_TRUE(asleep());
    ClearField();
    game->state = GameState::Playing;
    for (int pass = 0; pass < 2; ++pass) Pass(1);  // the line is free again
  }
}

// Fires shots through the tube and the launcher, aimed over a grid covering the crosshair's range, into a pile
// of forty balls dropped from the spawn points: each shot is followed for two seconds after its launch in
// passes of one and two steps, as the game runs them at 60 frames per second, then taken away and the pile
// topped up again. A shot is never knocked, so the back glass keeps it; the front glass keeps it once its
// flight has ended. A shot the pile throws up over the top of the glass may leave the field there.
TEST_F(GameInPlay, VolleyOfShotsIntoAPileStaysInTheField) {
  constexpr int kPile = 40;  // as many as the filling drops
  constexpr int kTube = 8;   // a shot takes one ball out of the tube and puts a new one in
  constexpr int kColumns = 10;
  constexpr int kRows = 5;
  const auto settle = [this](int passes) {
    for (int i = 0; i < passes; ++i) Pass(1 + i % 2);
  };
  const auto topUp = [this, &settle] {
    while (ballCount < kTube + kPile) {
      DropFallingBall();
      settle(6);
    }
    settle(60);
  };
  int shots = 0;
  int lostToTheFront = 0;  // left the world or came to rest in front of the field, through the glass
  int lostToTheBack = 0;   // the same behind it
  // The shot being followed, and where it left the world if it did, seen before the game's event deletes it.
  const Ball* followedShot = nullptr;
  bool followedLeft = false;
  float followedLeftAtZ = 0.0f;
  WatchLeavingBodies([&](const NewtonBody* body) {
    if (NewtonBodyGetUserData(body) == static_cast<const PhysicsBody*>(followedShot)) {
      followedLeft = true;
      followedLeftAtZ = followedShot->GetPosition().z;
    }
  });
  topUp();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const float x = -3.49f + 6.98f * static_cast<float>(column) / static_cast<float>(kColumns - 1);
      const float y = -4.49f + 8.98f * static_cast<float>(row) / static_cast<float>(kRows - 1);
      run.crosshair->SetPosition(Vec4(x, y, -0.8f, 1.0f));
      for (int i = 0; i < 200 && (contact.ballAtStop1 == nullptr || contact.ballAtStop2 == nullptr); ++i)
        Pass(1 + i % 2);
      ASSERT_NE(contact.ballAtStop2, nullptr) << "the tube is not ready for shot " << shots;
      Ball* shot = contact.ballAtStop2;
      const int shotNumber = shot->objectNumber;
      headless::SetMouseButtons(kLeftButton);
      Pass(1);
      headless::SetMouseButtons(0);
      for (int i = 0; i < 60 && !shot->IsInFlight(); ++i) Pass(1 + i % 2);
      ASSERT_TRUE(shot->IsInFlight()) << "shot " << shots << " was not fired";
      ++shots;
      followedShot = shot;
      followedLeft = false;

      float lastZ = shot->GetPosition().z;
      bool overTheTop = false;  // wholly above the panes, which end at y 5: the field is open there
      bool alive = true;
      for (int i = 0; i < 120 && alive; ++i) {
        Pass(1 + i % 2);
        alive = InWorld(shotNumber);
        if (alive) {
          lastZ = shot->GetPosition().z;
          overTheTop = overTheTop || shot->GetPosition().y > 5.0f + 0.51f;
        }
      }
      followedShot = nullptr;
      // A shot deleted in the field by a clear is no loss; one that left the world or rests outside is.
      const bool outside = (followedLeft || alive) && !overTheTop;
      const float endZ = followedLeft ? followedLeftAtZ : lastZ;
      if (outside && endZ < -0.55f) {
        ++lostToTheFront;
      } else if (outside && endZ > 0.55f) {
        ++lostToTheBack;
      }
      if (alive) {
        delete shot;
        ballCount -= 1;
      }
      topUp();
    }
  }
  EXPECT_EQ(lostToTheFront, 0) << "of " << shots << " shots";
  EXPECT_EQ(lostToTheBack, 0) << "of " << shots << " shots";
  EXPECT_EQ(game->state, GameState::Playing);
}

}  // namespace
}  // namespace rules_test
