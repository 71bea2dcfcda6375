// shots_in_field_test.cpp -- a real game played headless at two frame rates: a volley of aimed shots into
// the pile, each followed from its launch, must stay in the field, and a fired bomb that reaches the pile
// goes off
#include "tests/flow/flow_test_support.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"
#include "game/colour_table.h"
#include "game/contact_rules.h"
#include "game/game_record.h"
#include "game/run_game.h"
#include "physics/ball.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kLeft = 1;
constexpr int kScanReturn = 28;
constexpr int kPlayX = 367, kPlayY = 374;  // inside the title menu's play button
constexpr int kShots = 30;
constexpr int kBombEvery = 5;        // every fifth shot is made a bomb just before it is fired
constexpr int kFollowMs = 4000;      // each shot is followed this long after its launch
constexpr int kShotGapMs = 900;      // game time between a launch and the next press
constexpr int kRepressMs = 800;      // a press that fired nothing (the tube was not ready) is repeated
constexpr int kFrameBudget = 40000;  // a stuck script is ended

// The field between the panes: the glass faces stand at z -0.55 and 0.55, 0.45 thick; the panes end at y 5.
constexpr float kBallRadius = 0.51f;
constexpr float kFrontOuter = -1.0f;
constexpr float kBackOuter = 1.0f;
constexpr float kInner = 0.55f;
constexpr float kPaneTop = 5.0f;

struct Shot {
  Ball* ball = nullptr;  // null once deleted
  int launchedMs = 0;
  bool bomb = false;
  bool entered = false;   // its centre came between the panes
  bool overTop = false;   // it rose wholly above the panes, where the field is open
  bool outFront = false;  // back in front of the front glass after entering, not over the top
  bool leftWorld = false;
  bool cleared = false;  // deleted by the rules while in the world (a group, a blast, a wild sweep)
  bool followed = false;
  bool inWorldAtEnd = false;  // still alive when the volley ended
  float endZ = 0.0f;          // where it left the world, was deleted or stood at the end
  bool knocked = false;       // then: hit by a later shot, so the back glass lets it through
};

struct Tally {
  int fired = 0, between = 0, overTop = 0;
  int lostInFront = 0;    // left the world, or rests, in front of the glass; or passed back out through it
  int knockedBehind = 0;  // knocked by a later shot and passed the back glass, as the rules allow
  int lostBehind = 0;     // behind the back glass without being knocked
  int bombs = 0, bombsExploded = 0;
  int othersOutBehind = 0, othersOutInFront = 0;  // other balls that left the world, behind / in front
};

// The one volley of this process: its state reached from the game's callbacks, which take no context.
std::vector<Shot> shots;
std::map<Ball*, std::size_t> followedShot;  // live shot ball -> index in shots
Tally tally;
const NewtonBody* leavingBody = nullptr;
std::vector<Ball*> liveBalls;

void CollectLiveBall(const NewtonBody* body) {
  auto* record = static_cast<PhysicsBody*>(NewtonBodyGetUserData(body));
  if (record != nullptr && record->GetKind() == BodyKind::Ball) liveBalls.push_back(static_cast<Ball*>(record));
}

std::vector<Ball*> LiveBalls() {
  liveBalls.clear();
  NewtonWorldForEachBodyDo(GetGame()->world, CollectLiveBall);
  return liveBalls;
}

void LeaveWorldWatched(const NewtonBody* body) {
  auto* record = static_cast<PhysicsBody*>(NewtonBodyGetUserData(body));
  if (record != nullptr && record->GetKind() == BodyKind::Ball) {
    auto* ball = static_cast<Ball*>(record);
    if (!followedShot.contains(ball)) (ball->GetPosition().z > 0.0f ? tally.othersOutBehind : tally.othersOutInFront)++;
  }
  leavingBody = body;
  OnBodyLeaveWorld(body);
  leavingBody = nullptr;
}

void BallDeleted(Ball* ball) {
  const auto entry = followedShot.find(ball);
  if (entry != followedShot.end()) {
    Shot& shot = shots[entry->second];
    shot.ball = nullptr;
    shot.endZ = ball->GetPosition().z;
    shot.knocked = ball->knocked;
    (leavingBody == ball->body ? shot.leftWorld : shot.cleared) = true;
    followedShot.erase(entry);
  }
  ForgetBall(ball);
}

void Follow(Shot& shot, int now) {
  if (shot.ball == nullptr || shot.followed) return;
  const Vec4 p = shot.ball->GetPosition();
  if (p.y > kPaneTop + kBallRadius) shot.overTop = true;
  if (p.z > -kInner && p.z < kInner) shot.entered = true;
  if (shot.entered && !shot.overTop && p.z < kFrontOuter) shot.outFront = true;
  if (now - shot.launchedMs >= kFollowMs) shot.followed = true;
}

// The ball resting on the lower tube stop, the next one the launcher fires.
Ball* BallOnLowerStop() {
  Ball* lowest = nullptr;
  for (Ball* ball : LiveBalls())
    if (ball->GetPosition().x > 7.0f && (lowest == nullptr || ball->GetPosition().y < lowest->GetPosition().y))
      lowest = ball;
  return lowest;
}

Tally Count() {
  Tally t = tally;
  for (const Shot& shot : shots) {
    ++t.fired;
    t.between += shot.entered || shot.cleared;
    t.overTop += shot.overTop;
    const bool outside = (shot.leftWorld || shot.inWorldAtEnd) && !shot.overTop;  // a cleared ball ended in the pile
    if (shot.outFront || (outside && shot.endZ < kFrontOuter)) {
      ++t.lostInFront;
    } else if (outside && shot.endZ > kBackOuter) {
      ++(shot.knocked ? t.knockedBehind : t.lostBehind);
    }
    if (shot.bomb) {
      ++t.bombs;
      t.bombsExploded += shot.cleared;  // a bomb that goes off is put in the clear set and deleted
    }
  }
  return t;
}

// Plays one game: the menu click, the filling, then the volley; ends the program once every shot was followed.
class Volley {
 public:
  Volley() {
    headless::SetFrameHook([this] { OnFrame(); });
  }
  ~Volley() { headless::SetFrameHook(nullptr); }
  Volley(const Volley&) = delete;
  Volley& operator=(const Volley&) = delete;

 private:
  enum class Phase { Menu, Click, Release, Filling, Shooting, Ending };

  void OnFrame() {
    Game* game = GetGame();
    const int now = headless::Clock();
    if (headless::FrameCount() > kFrameBudget && phase != Phase::Ending) {
      ADD_FAILURE() << "the volley got stuck";
      End(game);
      return;
    }
    switch (phase) {
      case Phase::Menu:
        if (game->state != GameState::Menu || engine::Sprite(game->fadeSprite)->alpha != 0) return;
        // The game's own callbacks, watched: who leaves the world and who is deleted.
        NewtonSetBodyLeaveWorldEvent(game->world, LeaveWorldWatched);
        Ball::SetDeletionListener(BallDeleted);
        headless::SetMouseMove(kPlayX - game->mouseX, kPlayY - game->mouseY);
        phase = Phase::Click;
        return;
      case Phase::Click:
        headless::SetMouseButtons(kLeft);
        phase = Phase::Release;
        return;
      case Phase::Release:
        headless::SetMouseButtons(0);
        phase = Phase::Filling;
        return;
      case Phase::Filling:
        if (game->state == GameState::Playing) phase = Phase::Shooting;
        return;
      case Phase::Shooting:
        Shoot(game, now);
        return;
      case Phase::Ending:
        return;
    }
  }

  void Shoot(Game* game, int now) {
    for (Ball* ball : LiveBalls()) {
      if (ball->inFlight && !followedShot.contains(ball)) {
        followedShot[ball] = shots.size();
        shots.push_back(Shot{ball, now, ball->colour.type == BallType::Bomb});
      }
    }
    for (Shot& shot : shots) Follow(shot, now);
    headless::SetMouseButtons(0);
    if (game->state != GameState::Playing) {
      End(game);
      return;
    }
    const int fired = static_cast<int>(shots.size());
    if (fired >= kShots) {
      bool allFollowed = true;
      for (const Shot& shot : shots) allFollowed = allFollowed && (shot.followed || shot.ball == nullptr);
      if (allFollowed) End(game);
      return;
    }
    const int sinceLaunch = fired == 0 ? kShotGapMs : now - shots.back().launchedMs;
    if (sinceLaunch < kShotGapMs) return;
    // Aims spread over the pile: six columns across the field, five rows from the floor up.
    const float x = -3.2f + 6.4f * static_cast<float>(fired % 6) / 5.0f;
    const float y = -4.2f + 5.0f * static_cast<float>(fired / 6) / 4.0f;
    const engine::LightState* crosshair = engine::Light(2);
    const float dx = x - crosshair->position.x;
    const float dy = y - crosshair->position.y;
    if (dx * dx + dy * dy > 0.01f) {
      headless::SetMouseMove(static_cast<int>(dx / 0.05f), -static_cast<int>(dy / 0.05f));
      return;
    }
    if (pressedFor == fired && now - pressedAt < kRepressMs) return;  // wait for the launch
    if (fired + 1 >= (bombsMarked + 1) * kBombEvery) {
      ++bombsMarked;
      Ball* next = BallOnLowerStop();
      if (next != nullptr && next->colour.type != BallType::Bomb) next->colour = GetBallColour(BallType::Bomb);
    }
    headless::SetMouseButtons(kLeft);
    pressedFor = fired;
    pressedAt = now;
  }

  // Takes the last look at the shots still in the world: what the game deletes from here on is not followed.
  void End(Game* game) {
    phase = Phase::Ending;
    for (Shot& shot : shots) {
      if (shot.ball == nullptr) continue;
      shot.inWorldAtEnd = true;
      shot.endZ = shot.ball->GetPosition().z;
      shot.knocked = shot.ball->knocked;
      shot.ball = nullptr;
    }
    followedShot.clear();
    headless::SetMouseButtons(0);
    // The game-over picture waits for Return; the running block stops at the next top-of-pass test.
    if (game->state == GameState::GameOver) headless::SetKeyDown(kScanReturn, true);
    headless::RequestWindowClose();
  }

  Phase phase = Phase::Menu;
  int pressedFor = -1;  // the shot index the last press was for
  int pressedAt = 0;
  int bombsMarked = 0;
};

bool FirstGameOfProcess() {
  static int games = 0;
  return games++ == 0;
}

class ShotsInTheField : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { headless::Reset(); }
  void TearDown() override { headless::Reset(); }
};

// One physics step a pass (the default clock step) and about three a pass.
TEST_P(ShotsInTheField, AVolleyIntoThePileStaysInAndBombsGoOff) {
  flowtest::ScratchRun scratch(TOLLIVANE_TEST_MEDIA_DIR);
  if (!scratch.HasMedia()) GTEST_SKIP() << "needs the generated menu pictures";
  if (!FirstGameOfProcess()) GTEST_SKIP() << "plays only as the first game of its process (run it alone)";
  scratch.Write("hiscores.txt", "TOP\r\n4000000000\r\n");  // no name entry after the game
  headless::SetClockStep(GetParam());
  {
    Volley volley;
    RunGame();
  }
  Ball::SetDeletionListener(ForgetBall);
  const Tally t = Count();
  std::printf(
      "clock step %d ms: %d shots, %d got between the panes, %d went over the top; lost in front %d, "
      "knocked out behind %d, lost behind %d; bombs %d, exploded %d; other balls out behind %d, in front %d\n",
      GetParam(), t.fired, t.between, t.overTop, t.lostInFront, t.knockedBehind, t.lostBehind, t.bombs, t.bombsExploded,
      t.othersOutBehind, t.othersOutInFront);
  EXPECT_GE(t.fired, kShots / 2) << "too few shots to judge";
  EXPECT_EQ(t.lostInFront, 0) << "of " << t.fired << " shots";
  EXPECT_EQ(t.lostBehind, 0) << "of " << t.fired << " shots";
  EXPECT_EQ(t.othersOutInFront, 0);
  EXPECT_GT(t.bombs, 0);
  EXPECT_EQ(t.bombsExploded, t.bombs) << "every fired bomb reaches the pile and goes off";
}

INSTANTIATE_TEST_SUITE_P(ClockStep, ShotsInTheField, ::testing::Values(11, 33),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Every" + std::to_string(param.param) + "ms";
                         });

}  // namespace
