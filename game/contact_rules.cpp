// contact_rules.cpp -- the ball-ball and ball-frame rules, the launch and the ball sweeps

#include "game/contact_rules.h"

#include "game/effects/effect_manager.h"
#include "game/effects/explosion.h"
#include "game/effects/simple_ball.h"
#include "game/effects/smoke_trail.h"
#include "game/game_record.h"
#include "physics/ball_frame.h"
#include "screens/audio_library.h"

namespace {

constexpr float kElasticity = 0.4f;
constexpr float kBallSoftness = 0.3f;
constexpr float kFrameSoftness = 0.5f;
constexpr float kHitSpeed = 3.0f;  // units per second of normal speed above which a ball contact sounds
constexpr int kMatchSize = 3;      // a neighbour set this big records a match
constexpr int kExplosionPieces = 15;
const Vec4 kLaunchPoint(0.0f, -1.0f, -12.0f, 1.0f);  // in front of the glass
constexpr float kLaunchSpeed = 5.5f;                 // per unit of distance to the aim
const Vec4 kLaunchLift(0.0f, 1.3f, 0.0f, 1.0f);
constexpr float kTrailRate = 35.0f;  // particles per second

PhysicsBody* BodyRecord(const NewtonBody* body) { return static_cast<PhysicsBody*>(NewtonBodyGetUserData(body)); }

bool IsBall(const PhysicsBody* body) { return body != nullptr && body->GetKind() == BodyKind::Ball; }

int BallWithBall(const NewtonMaterial* material, const NewtonContact* contact, ContactState& state, Ball* a, Ball* b) {
  Game* game = GetGame();
  NewtonMaterialSetContactElasticity(material, kElasticity);
  NewtonMaterialSetContactSoftness(material, kBallSoftness);
  if (NewtonMaterialGetContactNormalSpeed(material, contact) > kHitSpeed) {
    state.hitSound = true;
  }

  // The launched ball's first contact with any ball ends its trail.
  Ball* shot = game->shotBall;
  if (a == shot || b == shot) {
    game->shotBall = nullptr;
  }

  // When B's set reaches the match size, A's set does not receive B: the search from B covers A's.
  if (a->colour.rgb == b->colour.rgb) {
    if (b->AddNeighbour(a) >= kMatchSize || a->AddNeighbour(b) >= kMatchSize) {
      state.matched.push_back(a);
      state.matched.push_back(b);
    }
  }

  // B wins when both are bombs.
  Ball* bomb = b->colour.type == BallType::Bomb ? b : (a->colour.type == BallType::Bomb ? a : nullptr);
  if (bomb != nullptr && !bomb->shielded) {
    game->clearSet[bomb->objectNumber] = bomb;
    GetEffectManager().Add(new Explosion(bomb, bomb->GetPosition(), kExplosionPieces));
    state.bombSound = true;
  }

  // B wins when both are wild, and A is then the target.
  Ball* wild = nullptr;
  Ball* target = nullptr;
  if (b->colour.type == BallType::Wild) {
    wild = b;
    target = a;
  } else if (a->colour.type == BallType::Wild) {
    wild = a;
    target = b;
  }
  if (wild != nullptr && !wild->shielded) {
    game->wildTarget = target;
    state.wildSound = true;
  }

  Ball* flyer = a->inFlight ? a : (b->inFlight ? b : nullptr);
  if (flyer != nullptr) {
    Ball* hit = flyer == a ? b : a;
    hit->knocked = true;
    flyer->contactCount += 1;
    if (flyer->contactCount > 1) {
      flyer->inFlight = false;
    }
  }
  return 1;
}

void Launch(ContactState& state, Ball* ball) {
  Game* game = GetGame();
  const Vec4 velocity = state.aim.Sub(kLaunchPoint).Scale(kLaunchSpeed).Add(kLaunchLift);
  ball->SetPosition(kLaunchPoint);
  ball->SetVelocity(velocity);
  ball->Unfreeze();
  ball->inFlight = true;
  ball->passStop1 = false;
  ball->passStop2 = false;
  ball->knocked = false;
  ball->shielded = false;  // a launched bomb or wild ball is live now
  game->shotBall = ball;
  const int image = ball->colour.type == BallType::Bomb ? game->bombSmokeImage : game->smokeImage;
  GetEffectManager().Add(new SmokeTrail(kTrailRate, image));
}

int BallWithFrame(const NewtonMaterial* material, ContactState& state, PhysicsBody* a, PhysicsBody* b) {
  Game* game = GetGame();
  NewtonMaterialSetContactElasticity(material, kElasticity);
  NewtonMaterialSetContactSoftness(material, kFrameSoftness);

  PhysicsBody* frame = nullptr;
  PhysicsBody* other = nullptr;
  if (a->GetKind() == BodyKind::Frame) {
    frame = a;
    other = b;
  } else if (b->GetKind() == BodyKind::Frame) {
    frame = b;
    other = a;
  }
  if (frame == nullptr || other->GetKind() != BodyKind::Ball) {
    return 0;
  }
  auto* ball = static_cast<Ball*>(other);

  // Any frame contact of the launched ball, the front pane it passes included, ends its trail.
  if (ball == game->shotBall) {
    game->shotBall = nullptr;
  }

  switch (static_cast<int>(NewtonMaterialGetBodyCollisionID(material, frame->body))) {
    case FramePart::FrontPane:
      return ball->inFlight ? 0 : 1;
    case FramePart::BackPane:
      if (!ball->knocked) {
        ball->inFlight = false;
      }
      return ball->knocked ? 0 : 1;
    case FramePart::Stop1:
      if (!ball->passStop1) {
        state.ballAtStop1 = ball;
      }
      return ball->passStop1 ? 0 : 1;
    case FramePart::Stop2:
      state.ballAtStop2 = ball->passStop2 ? nullptr : ball;
      return ball->passStop2 ? 0 : 1;
    case FramePart::Launcher:
      Launch(state, ball);
      return 1;
    default:
      return 1;
  }
}

ContactState& PairState(const NewtonMaterial* material) {
  return *static_cast<ContactState*>(NewtonMaterialGetMaterialPairUserData(material));
}

}  // namespace

int ContactBegin(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1) {
  ContactState& state = PairState(material);
  state.body0 = const_cast<NewtonBody*>(body0);
  state.body1 = const_cast<NewtonBody*>(body1);
  state.wildSound = false;
  state.bombSound = false;
  state.hitSound = false;
  return 1;
}

int ContactProcess(const NewtonMaterial* material, const NewtonContact* contact) {
  ContactState& state = PairState(material);
  PhysicsBody* a = BodyRecord(state.body0);
  PhysicsBody* b = BodyRecord(state.body1);
  if (a == nullptr || b == nullptr) {
    return 0;
  }
  if (IsBall(a) && IsBall(b)) {
    return BallWithBall(material, contact, state, static_cast<Ball*>(a), static_cast<Ball*>(b));
  }
  return BallWithFrame(material, state, a, b);
}

void ContactEnd(const NewtonMaterial* material) {
  ContactState& state = PairState(material);
  AudioLibrary& audio = GetAudioLibrary();
  if (state.hitSound) {
    audio.PlaySound("hit");
  }
  if (state.bombSound) {
    audio.PlaySound("bomb");
  }
  if (state.wildSound) {
    audio.PlaySound("wild");
  }
}

void OnBodyLeaveWorld(const NewtonBody* body) {
  PhysicsBody* record = BodyRecord(body);
  if (!IsBall(record)) {
    return;
  }
  Game* game = GetGame();
  // The unsigned score stops at 0: a wrap would read as a huge level and turn every tube ball into a bomb.
  game->score = game->score > kLeaveWorldPenalty ? game->score - kLeaveWorldPenalty : 0;
  delete static_cast<Ball*>(record);  // the deletion listener drops every reference to it
  ballCount -= 1;
}

void WildSweep(const NewtonBody* body) {
  PhysicsBody* record = BodyRecord(body);
  Game* game = GetGame();
  if (!IsBall(record) || game->wildTarget == nullptr) {
    return;
  }
  auto* ball = static_cast<Ball*>(record);
  if (ball->colour.type == game->wildTarget->colour.type || ball->colour.type == BallType::Wild) {
    GetEffectManager().Add(new simple_ball(ball->GetPosition()));
    game->clearSet.try_emplace(ball->objectNumber, ball);
  }
}

void CollectBalls(const NewtonBody* body) {
  PhysicsBody* record = BodyRecord(body);
  if (IsBall(record)) {
    GetGame()->clearSet[record->objectNumber] = static_cast<Ball*>(record);
  }
}

void CollectGroup(Ball* ball, std::map<int, Ball*>& group, std::map<int, Ball*>& visited) {
  if (visited.contains(ball->objectNumber)) {
    return;
  }
  visited[ball->objectNumber] = ball;
  group.try_emplace(ball->objectNumber, ball);
  for (const auto& [number, neighbour] : ball->GetNeighbours()) {
    CollectGroup(neighbour, group, visited);
  }
}
