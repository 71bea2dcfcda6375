// game_record.cpp -- the game record, the contact state and the one mechanism that drops deleted balls

#include "game/game_record.h"

#include <algorithm>

std::int32_t ballCount = 0;

namespace {

// The one game record once GetGame has built it, and the contact states alive, for the deletion listener, so
// the listener never builds the record and never reads one that is gone.
Game* builtGame = nullptr;
std::vector<ContactState*>& LiveContactStates() {
  static std::vector<ContactState*> states;
  return states;
}

void InstallBallListener() { Ball::SetDeletionListener(ForgetBall); }

}  // namespace

Game::Game()
    : state(GameState::Menu),
      world(nullptr),
      ballMaterial(-1),
      frameMaterial(-1),
      ballModel(-1),
      smokeImage(-1),
      bombSmokeImage(-1),
      spawnTimer(0.0f),
      spawnIndex(0),
      score(0),
      combo(0),
      maxCombo(0),
      wildTarget(nullptr),
      fadeImage(0),
      fadeSprite(0) {
  InstallBallListener();
}

// After exit has destroyed the record, a late ball deletion finds nothing to drop.
Game::~Game() {
  if (builtGame == this) {
    builtGame = nullptr;
  }
}

Game* GetGame() {
  static Game game;
  builtGame = &game;
  return &game;
}

ContactState::ContactState() {
  LiveContactStates().push_back(this);
  InstallBallListener();
}

ContactState::~ContactState() {
  auto& states = LiveContactStates();
  states.erase(std::remove(states.begin(), states.end(), this), states.end());
}

void ForgetBall(Ball* ball) {
  if (ball == nullptr) {
    return;
  }
  if (builtGame != nullptr) {
    Game& game = *builtGame;
    for (auto it = game.clearSet.begin(); it != game.clearSet.end();) {
      it = (it->second == ball) ? game.clearSet.erase(it) : std::next(it);
    }
    if (game.shotBall == ball) {
      game.shotBall = nullptr;
    }
    if (game.wildTarget == ball) {
      game.wildTarget = nullptr;
    }
    if (game.explodingBomb == ball) {
      game.explodingBomb = nullptr;
    }
  }
  for (ContactState* contact : LiveContactStates()) {
    std::erase(contact->matched, ball);
    if (contact->ballAtStop1 == ball) {
      contact->ballAtStop1 = nullptr;
    }
    if (contact->ballAtStop2 == ball) {
      contact->ballAtStop2 = nullptr;
    }
  }
}
