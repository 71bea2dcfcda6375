// explosion.cpp -- the bomb's burst, its animation and the blast sweep

#include "game/effects/explosion.h"

#include "engine/engine.h"
#include "game/game_record.h"
#include "physics/ball.h"

#include <vector>

namespace {

constexpr float kPieceLife = 0.6f;         // seconds
constexpr float kPieceGravity = 0.2f;      // per second, off the per-update velocity
constexpr float kPieceScale = 300.0f;      // percent per second of life left
constexpr float kParticleDrag = 3.0f;      // per second
constexpr float kParticleGrowth = 200.0f;  // percent per second
constexpr float kParticleLife = 1.0f;      // seconds
constexpr float kParticleGap = 0.2f;       // seconds between two deletions of dead particles
constexpr float kClearRadius = 1.7f;       // world units: balls this close are cleared with the bomb
constexpr float kPushRadius = 4.0f;        // world units: unshielded balls this close are pushed
constexpr float kPushFactor = 0.25f;

// A whole number from -50 to 50, divided.
float RandomSpread(float divisor) { return static_cast<float>(RandomUpTo(100) - 50) / divisor; }

// Takes the last element of dead out of owner and deletes it; nothing when dead is empty.
template <typename T>
bool DeleteLastDead(std::list<T*>& owner, const std::vector<T*>& dead) {
  if (dead.empty()) {
    return false;
  }
  owner.remove(dead.back());
  delete dead.back();
  return true;
}

}  // namespace

debris_piece::debris_piece(Vec4 newPosition, Vec4 newVelocity, float newSpin, float newLife)
    : life(newLife), position(newPosition), velocity(newVelocity), spin(newSpin) {
  pooled.Assign(GetObjectPool().Acquire("debris_piece"));
  const int object = pooled.objectNumber;
  if (RandomUpTo(2) < 2) {
    SetObjectColour(object, PackRgb(200, 200, 200));
  } else {
    SetObjectColour(object, PackRgb(100 + RandomUpTo(155), 0, 0));
  }
  SetObjectPosition(object, position.x, position.y, position.z);
}

debris_piece::~debris_piece() { GetObjectPool().Release(pooled); }

void debris_piece::Update(float dt) {
  life = life - dt;
  if (life < 0.0f) {
    return;  // dead: stays on screen as last set until the explosion deletes it
  }
  velocity.SubAssign(Vec4(0.0f, kPieceGravity * dt, 0.0f, 0.0f));
  position.AddAssign(velocity);  // per update, not scaled by dt
  const int object = pooled.objectNumber;
  RollObjectByAngle(object, dt * spin);
  SetObjectPosition(object, position.x, position.y, position.z);
  const float scale = life * kPieceScale;
  SetObjectScale(object, scale, scale, scale);
}

Explosion::Explosion(PhysicsBody* bomb, Vec4 position, int count) : removalTimer(0.0f) {
  Game* game = GetGame();
  for (int i = 0; i < count; ++i) {
    // Each axis draws on its own; the order of the draws is x, y, z, then the spin.
    const float vx = RandomSpread(300.0f);
    const float vy = RandomSpread(300.0f);
    const float vz = RandomSpread(300.0f);
    const float spin = static_cast<float>(RandomUpTo(450));
    pieces.push_back(new debris_piece(position, Vec4(vx, vy, vz, 1.0f), spin, kPieceLife));
  }
  for (int i = 0; i < count / 3; ++i) {
    const float vx = RandomSpread(3.0f);
    const float vy = RandomSpread(3.0f);
    const float vz = RandomSpread(3.0f);
    const float spin = static_cast<float>(RandomUpTo(200));
    particles.push_back(new simple_particle(position, Vec4(vx, vy, vz, 1.0f), spin, kParticleDrag, kParticleGrowth,
                                            kParticleLife, game->bombSmokeImage));
  }

  game->explodingBomb = bomb;
  NewtonWorldForEachBodyDo(game->world, BlastSweep);
  game->explodingBomb = nullptr;
}

Explosion::~Explosion() {
  for (debris_piece* piece : pieces) {
    delete piece;
  }
  for (simple_particle* particle : particles) {
    delete particle;
  }
}

void Explosion::Update(float dt) {
  std::vector<debris_piece*> deadPieces;
  for (debris_piece* piece : pieces) {
    piece->Update(dt);
    if (piece->life < 0.0f) {
      deadPieces.push_back(piece);
    }
  }
  DeleteLastDead(pieces, deadPieces);

  std::vector<simple_particle*> deadParticles;
  for (simple_particle* particle : particles) {
    particle->Update(dt);
    if (particle->life < 0.0f) {
      deadParticles.push_back(particle);
    }
  }
  removalTimer = removalTimer - dt;
  if (removalTimer < 0.0f && DeleteLastDead(particles, deadParticles)) {
    removalTimer = kParticleGap;
  }
}

bool Explosion::IsFinished() const { return pieces.empty() && particles.empty(); }

void BlastSweep(const NewtonBody* body) {
  auto* physicsBody = static_cast<PhysicsBody*>(NewtonBodyGetUserData(body));
  Game* game = GetGame();
  if (physicsBody == nullptr || physicsBody->GetKind() != BodyKind::Ball || game->explodingBomb == nullptr) {
    return;
  }
  auto* ball = static_cast<Ball*>(physicsBody);
  const Vec4 toBomb = game->explodingBomb->GetPosition().Sub(ball->GetPosition());
  const float dist = VectorLength(toBomb);
  if (dist <= kClearRadius) {
    game->clearSet.try_emplace(ball->objectNumber, ball);
  } else if (dist <= kPushRadius && !ball->IsShielded()) {
    // (1 - dist) is negative out here, so the impulse points from the bomb to the ball, longer with distance.
    const Vec4 impulse = toBomb.Scale((1.0f - dist) * kPushFactor);
    const Vec4 point = ball->GetPosition();
    NewtonAddBodyImpulse(ball->body, &impulse.x, &point.x);
  }
}
