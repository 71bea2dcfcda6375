// contact_solver.cpp -- sequential impulses with warm starting, restitution, friction and soft push-out
//
// Per contact, with relative normal velocity vn = (v1 + w1 x r1 - v0 - w0 x r0) . n:
// - velocity pass: vn >= -s / dt, where s is the separation at the start of the step; a gap may close
//   within the step but no more (speculative contact), an overlap may not grow;
// - restitution: a contact closing faster than a threshold that is reached within the step leaves with
//   vn >= -e vn(before), solved together with the others so a bounce never drives a body into a neighbour;
// - push-out pass: overlap is removed by separate pseudo velocities that move the bodies but are not kept,
//   so pushing apart never adds kinetic energy; the push-out speed is 100 x softness x overlap, at most
//   4 units per second, and never more than removes the overlap in one step.
#include "newton/world.h"

#include <algorithm>

namespace newton {
namespace {

constexpr int kVelocityIterations = 10;
constexpr int kPushIterations = 6;
constexpr float kRestitutionThreshold = 1.0f;  // closing speed (units/s) below which contacts do not bounce
constexpr float kStaticFrictionSpeed = 0.1f;   // sliding speed (units/s) below which static friction holds
constexpr float kPushRate = 100.0f;            // push-out speed per unit of overlap at softness 1
constexpr float kMaxPushSpeed = 4.0f;          // units per second
constexpr float kLinearDamping = 0.2f;         // per second
constexpr float kAngularDamping = 0.2f;        // per second
// Rolling resistance: the torque impulse that resists relative turning at a contact is at most this times
// the normal impulse times the contact's lever (the smaller arm), so balls come to rest instead of rolling on.
constexpr float kRollingResistance = 0.3f;

struct BodyState {
  Vec3 v;
  Vec3 w;
  Vec3 push;  // pseudo velocity of the push-out pass
  float invMass = 0.0f;
  NewtonBody* body = nullptr;  // null for static and frozen bodies
};

Vec3 InvInertiaTimes(const NewtonBody& body, Vec3 v) {
  return body.frame.Rotate(Mul(body.frame.Unrotate(v), body.invInertia));
}

void Tangents(Vec3 n, Vec3& t0, Vec3& t1) {
  // A deterministic basis: cross with the world axis least aligned with n.
  const Vec3 axis = std::fabs(n.x) < 0.57735f
                        ? Vec3{1.0f, 0.0f, 0.0f}
                        : (std::fabs(n.y) < 0.57735f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f});
  t0 = Cross(n, axis);
  t0 = t0 * (1.0f / Length(t0));
  t1 = Cross(n, t0);
}

struct Solver {
  std::vector<BodyState> states;
  BodyState fixed;  // a static or frozen partner: never moves
  std::vector<NewtonContact*> contacts;

  BodyState& State(NewtonBody* body) {
    return body->solverIndex >= 0 ? states[static_cast<std::size_t>(body->solverIndex)] : fixed;
  }

  float EffectiveMass(const NewtonContact& c, Vec3 direction) {
    float k = 0.0f;
    const NewtonBody* bodies[2] = {c.body0, c.body1};
    const Vec3 arms[2] = {c.r0, c.r1};
    for (int i = 0; i < 2; ++i) {
      if (bodies[i]->solverIndex < 0) {
        continue;
      }
      const Vec3 rn = Cross(arms[i], direction);
      k += bodies[i]->invMass + Dot(rn, InvInertiaTimes(*bodies[i], rn));
    }
    return k > 0.0f ? 1.0f / k : 0.0f;
  }

  Vec3 Relative(const NewtonContact& c) {
    const BodyState& s0 = State(c.body0);
    const BodyState& s1 = State(c.body1);
    return s1.v + Cross(s1.w, c.r1) - s0.v - Cross(s0.w, c.r0);
  }

  void Apply(NewtonContact& c, Vec3 impulse) {
    BodyState& s0 = State(c.body0);
    BodyState& s1 = State(c.body1);
    if (s0.body != nullptr) {
      s0.v -= impulse * s0.invMass;
      s0.w -= InvInertiaTimes(*s0.body, Cross(c.r0, impulse));
    }
    if (s1.body != nullptr) {
      s1.v += impulse * s1.invMass;
      s1.w += InvInertiaTimes(*s1.body, Cross(c.r1, impulse));
    }
  }

  void SolveNormal(NewtonContact& c, float target) {
    const float vn = Dot(Relative(c), c.normal);
    const float lambda = -c.normalMass * (vn - target);
    const float total = std::max(c.normalImpulse + lambda, 0.0f);
    Apply(c, c.normal * (total - c.normalImpulse));
    c.normalImpulse = total;
  }

  void SolveRolling(NewtonContact& c) {
    if (!(c.rollingMass > 0.0f)) {
      return;
    }
    BodyState& s0 = State(c.body0);
    BodyState& s1 = State(c.body1);
    const Vec3 lambda = (s1.w - s0.w) * -c.rollingMass;
    Vec3 total = c.rollingImpulse + lambda;
    const float limit = kRollingResistance * c.lever * c.normalImpulse;
    const float length = Length(total);
    if (length > limit) {
      total = total * (limit / length);
    }
    const Vec3 delta = total - c.rollingImpulse;
    c.rollingImpulse = total;
    if (s0.body != nullptr) {
      s0.w -= InvInertiaTimes(*s0.body, delta);
    }
    if (s1.body != nullptr) {
      s1.w += InvInertiaTimes(*s1.body, delta);
    }
  }

  void SolveFriction(NewtonContact& c) {
    const float limit = c.friction * c.normalImpulse;
    const Vec3 relative = Relative(c);
    const float lambda0 = -c.tangentMass0 * Dot(relative, c.tangent0);
    const float total0 = std::clamp(c.tangentImpulse0 + lambda0, -limit, limit);
    const float lambda1 = -c.tangentMass1 * Dot(relative, c.tangent1);
    const float total1 = std::clamp(c.tangentImpulse1 + lambda1, -limit, limit);
    Apply(c, c.tangent0 * (total0 - c.tangentImpulse0) + c.tangent1 * (total1 - c.tangentImpulse1));
    c.tangentImpulse0 = total0;
    c.tangentImpulse1 = total1;
  }
};

bool LessKey(const NewtonWorld::CachedImpulse& a, const NewtonWorld::CachedImpulse& b) {
  if (a.serial0 != b.serial0) return a.serial0 < b.serial0;
  if (a.serial1 != b.serial1) return a.serial1 < b.serial1;
  if (a.leaf0 != b.leaf0) return a.leaf0 < b.leaf0;
  return a.leaf1 < b.leaf1;
}

}  // namespace

void SolveContacts(NewtonWorld& world, std::vector<NewtonBody*>& bodies, float dt) {
  Solver solver;
  solver.states.resize(bodies.size());
  const float inverseDt = 1.0f / dt;

  // Forces of this step, then damping.
  const float linearKeep = 1.0f / (1.0f + kLinearDamping * dt);
  const float angularKeep = 1.0f / (1.0f + kAngularDamping * dt);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    NewtonBody& body = *bodies[i];
    BodyState& state = solver.states[i];
    state.body = &body;
    state.invMass = body.invMass;
    state.v = (body.velocity + body.force * (body.invMass * dt)) * linearKeep;
    state.w = (body.omega + InvInertiaTimes(body, body.torque) * dt) * angularKeep;
  }

  for (NewtonContact& c : world.contacts) {
    if (!c.enabled || c.body0->dead || c.body1->dead || c.body0->moveStamp != c.stamp0 ||
        c.body1->moveStamp != c.stamp1 || (c.body0->solverIndex < 0 && c.body1->solverIndex < 0)) {
      continue;
    }
    solver.contacts.push_back(&c);
  }

  // Prepare every contact from the velocities before any impulse, then warm start from the impulses the same
  // contact took in the previous step.
  for (NewtonContact* contact : solver.contacts) {
    NewtonContact& c = *contact;
    c.r0 = c.point - c.body0->frame.pos;
    c.r1 = c.point - c.body1->frame.pos;
    Tangents(c.normal, c.tangent0, c.tangent1);
    c.normalMass = solver.EffectiveMass(c, c.normal);
    c.tangentMass0 = solver.EffectiveMass(c, c.tangent0);
    c.tangentMass1 = solver.EffectiveMass(c, c.tangent1);
    c.lever = std::min(Length(c.r0), Length(c.r1));
    float turning = 0.0f;
    for (const NewtonBody* body : {c.body0, c.body1}) {
      if (body->solverIndex >= 0) {
        turning += (body->invInertia.x + body->invInertia.y + body->invInertia.z) / 3.0f;
      }
    }
    c.rollingMass = turning > 0.0f ? 1.0f / turning : 0.0f;
    c.rollingImpulse = {};
    const Vec3 relative = solver.Relative(c);
    c.approachVelocity = Dot(relative, c.normal);
    const Vec3 sliding = relative - c.normal * c.approachVelocity;
    c.friction = Length(sliding) < kStaticFrictionSpeed ? c.staticFriction : c.kineticFriction;
    c.targetVelocity = c.separation > 0.0f ? -c.separation * inverseDt : 0.0f;
    if (c.elasticity > 0.0f && c.approachVelocity < -kRestitutionThreshold &&
        -c.approachVelocity * dt >= c.separation) {
      c.targetVelocity = std::max(c.targetVelocity, -c.elasticity * c.approachVelocity);
    }
    const float overlap = -c.separation - kLinearSlop;
    c.pushTarget =
        overlap > 0.0f ? std::min({kPushRate * c.softness * overlap, overlap * inverseDt, kMaxPushSpeed}) : 0.0f;
    c.normalImpulse = c.tangentImpulse0 = c.tangentImpulse1 = c.pushImpulse = 0.0f;
  }

  for (NewtonContact* contact : solver.contacts) {
    NewtonContact& c = *contact;
    const NewtonWorld::CachedImpulse key = {c.body0->serial, c.body1->serial, c.leaf0, c.leaf1, 0, 0, 0};
    auto found = std::lower_bound(world.warmStart.begin(), world.warmStart.end(), key, LessKey);
    if (found != world.warmStart.end() && !LessKey(key, *found)) {
      c.normalImpulse = found->normal;
      c.tangentImpulse0 = found->tangent0;
      c.tangentImpulse1 = found->tangent1;
      solver.Apply(c, c.normal * c.normalImpulse + c.tangent0 * c.tangentImpulse0 + c.tangent1 * c.tangentImpulse1);
    }
  }

  for (int iteration = 0; iteration < kVelocityIterations; ++iteration) {
    for (NewtonContact* c : solver.contacts) {
      solver.SolveRolling(*c);
      solver.SolveFriction(*c);
      solver.SolveNormal(*c, c->targetVelocity);
    }
  }

  // Push-out with pseudo velocities along the normal (linear only: sphere contacts pass through the centre).
  for (int iteration = 0; iteration < kPushIterations; ++iteration) {
    for (NewtonContact* c : solver.contacts) {
      if (c->pushTarget <= 0.0f) {
        continue;
      }
      BodyState& s0 = solver.State(c->body0);
      BodyState& s1 = solver.State(c->body1);
      const float k = s0.invMass + s1.invMass;
      if (!(k > 0.0f)) {
        continue;
      }
      const float pn = Dot(s1.push - s0.push, c->normal);
      const float total = std::max(c->pushImpulse + (c->pushTarget - pn) / k, 0.0f);
      const Vec3 impulse = c->normal * (total - c->pushImpulse);
      c->pushImpulse = total;
      if (s0.body != nullptr) s0.push -= impulse * s0.invMass;
      if (s1.body != nullptr) s1.push += impulse * s1.invMass;
    }
  }

  for (std::size_t i = 0; i < bodies.size(); ++i) {
    NewtonBody& body = *bodies[i];
    const BodyState& state = solver.states[i];
    body.velocity = state.v;
    body.omega = state.w;
    body.frame.pos += (state.v + state.push) * dt;
    if (Dot(state.w, state.w) > 0.0f) {
      body.rotation = IntegrateQuat(body.rotation, state.w, dt);
      RowsFromQuat(body.rotation, body.frame.row);
    }
  }

  world.warmStart.clear();
  for (const NewtonContact* c : solver.contacts) {
    // An impact's impulse says nothing about the resting load: starting the next step from it would pump
    // the bounce back into a stack, so bounced contacts start cold.
    if (c->targetVelocity > 0.0f) {
      continue;
    }
    world.warmStart.push_back({c->body0->serial, c->body1->serial, c->leaf0, c->leaf1, c->normalImpulse,
                               c->tangentImpulse0, c->tangentImpulse1});
  }
  std::sort(world.warmStart.begin(), world.warmStart.end(), LessKey);
}

}  // namespace newton
