// smoke_trail.cpp -- emitting, ageing and dropping the trail's particles

#include "game/effects/smoke_trail.h"

#include "game/game_record.h"

#include <vector>

namespace {

// The particles a trail emits.
constexpr float kVelocityShare = 0.01f;  // of the ball's velocity
constexpr float kSpin = 50.0f;           // degrees per second
constexpr float kDrag = 20.0f;           // per second
constexpr float kGrowth = 100.0f;        // percent per second
constexpr float kLife = 1.0f;            // seconds

}  // namespace

SmokeTrail::SmokeTrail(float newRate, int newImage) : active(true), rate(newRate), timer(0.0f), image(newImage) {}

SmokeTrail::~SmokeTrail() {
  for (simple_particle* particle : particles) {
    delete particle;
  }
}

void SmokeTrail::Update(float dt) {
  Ball* shot = GetGame()->shotBall;
  if (shot == nullptr) {
    active = false;
  }
  timer = timer - dt;
  if (timer < 0.0f && active) {
    const Vec4 velocity = shot->GetVelocity().Scale(kVelocityShare);
    particles.push_back(new simple_particle(shot->GetPosition(), velocity, kSpin, kDrag, kGrowth, kLife, image));
    timer = 1.0f / rate;  // set, not increased: at most one particle per update
  }

  std::vector<simple_particle*> dead;
  for (simple_particle* particle : particles) {
    particle->Update(dt);
    if (particle->life <= 0.0f) {
      dead.push_back(particle);
    }
  }
  for (simple_particle* particle : dead) {
    particles.remove(particle);
    delete particle;
  }
}

bool SmokeTrail::IsFinished() const { return !active && particles.empty(); }
