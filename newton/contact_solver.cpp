// contact_solver.cpp -- sequential impulses with warm starting, restitution, friction and soft push-out
//
// Per contact, with relative normal velocity vn = (v1 + w1 x r1 - v0 - w0 x r0) . n:
// - velocity pass: vn >= -s / dt, where s is the separation at the start of the step; a gap may close
//   within the step but no more (speculative contact), an overlap may not grow;
// - restitution: a touching contact closing faster than a threshold leaves with vn >= -e vn(before), solved
//   together with the others so a bounce never drives a body into a neighbour; a gap met within the step is
//   only closed, and the bounce follows in the next step;
// - push-out pass: overlap is removed by separate pseudo velocities that move the bodies but are not kept,
//   so pushing apart never adds kinetic energy; the push-out speed is 100 x softness x overlap, at most
//   4 units per second, and never more than removes the overlap in one step.
#include "newton/world.h"

#include <algorithm>

namespace newton {
namespace {

constexpr int kVelocityIterations = 10;
constexpr int kPushIterations = 6;
constexpr float kConvergedImpulse = 2e-3f;     // impulse change (mass x units/s) below which a pass changes nothing
constexpr float kRestitutionThreshold = 1.0f;  // closing speed (units/s) below which contacts do not bounce
constexpr float kStaticFrictionSpeed = 0.1f;   // sliding speed (units/s) below which static friction holds
constexpr float kPushRate = 100.0f;            // push-out speed per unit of overlap at softness 1
constexpr float kMaxPushSpeed = 4.0f;          // units per second
constexpr float kMaxPassingPushSpeed = 1.0f;   // units per second, out of a box a sphere is passing through
constexpr float kLinearDamping = 0.2f;         // per second
constexpr float kAngularDamping = 0.2f;        // per second
// Rolling resistance: the torque impulse that resists relative turning at a contact is at most this times
// the normal impulse times the contact's lever (the smaller arm), so balls come to rest instead of rolling on.
constexpr float kRollingResistance = 0.3f;

struct Mat3 {
  Vec3 row[3];
  Vec3 operator*(Vec3 v) const { return {Dot(row[0], v), Dot(row[1], v), Dot(row[2], v)}; }
};

// World-space inverse inertia: the sum over the body axes a_i of invI_i a_i a_i^T.
Mat3 WorldInverseInertia(const NewtonBody& body) {
  Mat3 m;
  const float inv[3] = {body.invInertia.x, body.invInertia.y, body.invInertia.z};
  for (int i = 0; i < 3; ++i) {
    const Vec3 a = body.frame.row[i];
    m.row[0] += a * (inv[i] * a.x);
    m.row[1] += a * (inv[i] * a.y);
    m.row[2] += a * (inv[i] * a.z);
  }
  return m;
}

struct BodyState {
  Vec3 v;
  Vec3 w;
  Vec3 push;  // pseudo velocity of the push-out pass
  float invMass = 0.0f;
  Mat3 invInertia;  // world space; zero for static and frozen bodies
};

// One direction of a contact constraint, with the angular terms worked out once per step.
struct Row {
  Vec3 direction;
  Vec3 angular0;  // r0 x direction
  Vec3 angular1;  // r1 x direction
  Vec3 turn0;     // I0^-1 angular0
  Vec3 turn1;     // I1^-1 angular1
  float mass = 0.0f;
  float impulse = 0.0f;
};

struct SolverContact {
  NewtonContact* contact;
  int body0;  // index into the states; the last state is the fixed one of static and frozen bodies
  int body1;
  Row normal;
  Row tangent0;
  Row tangent1;
  Vec3 rollingImpulse;
  float rollingMass;
  float rollingLimitPerImpulse;  // rolling resistance times the lever
  float friction;
  bool centralNormal;  // the normal has no angular part
  float target;        // least relative normal velocity allowed
  float pushTarget;    // push-out velocity wanted
  float pushMass;
  float pushImpulse;
};

void Tangents(Vec3 n, Vec3& t0, Vec3& t1) {
  // A deterministic basis: cross with the world axis least aligned with n.
  const Vec3 axis = std::fabs(n.x) < 0.57735f
                        ? Vec3{1.0f, 0.0f, 0.0f}
                        : (std::fabs(n.y) < 0.57735f ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f});
  t0 = Cross(n, axis);
  t0 = t0 * (1.0f / Length(t0));
  t1 = Cross(n, t0);
}

Row MakeRow(Vec3 direction, Vec3 r0, Vec3 r1, const BodyState& s0, const BodyState& s1) {
  Row row;
  row.direction = direction;
  row.angular0 = Cross(r0, direction);
  row.angular1 = Cross(r1, direction);
  row.turn0 = s0.invInertia * row.angular0;
  row.turn1 = s1.invInertia * row.angular1;
  const float k = s0.invMass + s1.invMass + Dot(row.angular0, row.turn0) + Dot(row.angular1, row.turn1);
  row.mass = k > 0.0f ? 1.0f / k : 0.0f;
  return row;
}

// The solver functions take kFixed0 true when body0 is static or frozen: its terms are then left out, which
// halves the work of every contact with the frame.
template <bool kFixed0>
[[gnu::always_inline]] inline float RowVelocity(const Row& row, const BodyState& s0, const BodyState& s1) {
  if constexpr (kFixed0) {
    return Dot(s1.v, row.direction) + Dot(s1.w, row.angular1);
  }
  return Dot(s1.v - s0.v, row.direction) + Dot(s1.w, row.angular1) - Dot(s0.w, row.angular0);
}

template <bool kFixed0>
[[gnu::always_inline]] inline void ApplyRow(const Row& row, float lambda, BodyState& s0, BodyState& s1) {
  if constexpr (!kFixed0) {
    s0.v -= row.direction * (lambda * s0.invMass);
    s0.w -= row.turn0 * lambda;
  }
  s1.v += row.direction * (lambda * s1.invMass);
  s1.w += row.turn1 * lambda;
}

// Each solve answers how much its impulse changed.
template <bool kFixed0>
[[gnu::always_inline]] inline float SolveNormal(SolverContact& c, BodyState& s0, BodyState& s1) {
  Row& row = c.normal;
  if (c.centralNormal) {
    // Sphere contacts: the normal passes through the centres, so it has no angular part.
    const float vn = kFixed0 ? Dot(s1.v, row.direction) : Dot(s1.v - s0.v, row.direction);
    const float total = std::max(row.impulse - row.mass * (vn - c.target), 0.0f);
    const Vec3 impulse = row.direction * (total - row.impulse);
    if constexpr (!kFixed0) {
      s0.v -= impulse * s0.invMass;
    }
    s1.v += impulse * s1.invMass;
    const float change = std::fabs(total - row.impulse);
    row.impulse = total;
    return change;
  }
  const float lambda = -row.mass * (RowVelocity<kFixed0>(row, s0, s1) - c.target);
  const float total = std::max(row.impulse + lambda, 0.0f);
  ApplyRow<kFixed0>(row, total - row.impulse, s0, s1);
  const float change = std::fabs(total - row.impulse);
  row.impulse = total;
  return change;
}

template <bool kFixed0>
[[gnu::always_inline]] inline float SolveFriction(SolverContact& c, BodyState& s0, BodyState& s1) {
  const float limit = c.friction * c.normal.impulse;
  if (limit == 0.0f && c.tangent0.impulse == 0.0f && c.tangent1.impulse == 0.0f) {
    return 0.0f;  // not pressed together: nothing to hold
  }
  // Both directions from the same velocities, then one update of the bodies.
  Row& a = c.tangent0;
  Row& b = c.tangent1;
  const float totalA = std::clamp(a.impulse - a.mass * RowVelocity<kFixed0>(a, s0, s1), -limit, limit);
  const float totalB = std::clamp(b.impulse - b.mass * RowVelocity<kFixed0>(b, s0, s1), -limit, limit);
  const float da = totalA - a.impulse;
  const float db = totalB - b.impulse;
  a.impulse = totalA;
  b.impulse = totalB;
  const Vec3 linear = a.direction * da + b.direction * db;
  if constexpr (!kFixed0) {
    s0.v -= linear * s0.invMass;
    s0.w -= a.turn0 * da + b.turn0 * db;
  }
  s1.v += linear * s1.invMass;
  s1.w += a.turn1 * da + b.turn1 * db;
  return std::max(std::fabs(da), std::fabs(db));
}

template <bool kFixed0>
[[gnu::always_inline]] inline void SolveRolling(SolverContact& c, BodyState& s0, BodyState& s1) {
  const float limit = c.rollingLimitPerImpulse * c.normal.impulse;
  if (limit == 0.0f && c.rollingImpulse.x == 0.0f && c.rollingImpulse.y == 0.0f && c.rollingImpulse.z == 0.0f) {
    return;
  }
  const Vec3 relative = kFixed0 ? s1.w : s1.w - s0.w;
  Vec3 total = c.rollingImpulse + relative * -c.rollingMass;
  const float squared = Dot(total, total);
  if (squared > limit * limit) {
    total = total * (limit / std::sqrt(squared));
  }
  const Vec3 delta = total - c.rollingImpulse;
  c.rollingImpulse = total;
  if constexpr (!kFixed0) {
    s0.w -= s0.invInertia * delta;
  }
  s1.w += s1.invInertia * delta;
}

template <bool kFixed0>
[[gnu::always_inline]] inline float SolveContact(SolverContact& c, BodyState& s0, BodyState& s1, bool rolling) {
  if (rolling && c.rollingMass > 0.0f) {
    SolveRolling<kFixed0>(c, s0, s1);
  }
  const float friction = SolveFriction<kFixed0>(c, s0, s1);
  return std::max(friction, SolveNormal<kFixed0>(c, s0, s1));
}

bool LessKey(const NewtonWorld::CachedImpulse& a, const NewtonWorld::CachedImpulse& b) {
  if (a.serial0 != b.serial0) return a.serial0 < b.serial0;
  if (a.serial1 != b.serial1) return a.serial1 < b.serial1;
  if (a.leaf0 != b.leaf0) return a.leaf0 < b.leaf0;
  return a.leaf1 < b.leaf1;
}

}  // namespace

void SolveContacts(NewtonWorld& world, std::vector<NewtonBody*>& bodies, float dt) {
  const float inverseDt = 1.0f / dt;
  const std::size_t count = bodies.size();
  // Scratch kept from step to step so a step allocates nothing once the scene has settled in size.
  static thread_local std::vector<BodyState> states;
  static thread_local std::vector<SolverContact> contacts;
  static thread_local std::vector<SolverContact*> pushed;
  states.assign(count + 1, BodyState{});  // the last one stands for every static and frozen body
  const int fixed = static_cast<int>(count);

  // Forces of this step, then damping.
  const float linearKeep = 1.0f / (1.0f + kLinearDamping * dt);
  const float angularKeep = 1.0f / (1.0f + kAngularDamping * dt);
  for (std::size_t i = 0; i < count; ++i) {
    NewtonBody& body = *bodies[i];
    BodyState& state = states[i];
    state.invMass = body.invMass;
    state.invInertia = WorldInverseInertia(body);
    state.v = (body.velocity + body.force * (body.invMass * dt)) * linearKeep;
    state.w = (body.omega + state.invInertia * body.torque * dt) * angularKeep;
  }

  contacts.clear();
  contacts.reserve(world.contacts.size());
  for (NewtonContact& c : world.contacts) {
    if (!c.enabled || c.body0->dead || c.body1->dead || c.body0->moveStamp != c.stamp0 ||
        c.body1->moveStamp != c.stamp1 || (c.body0->solverIndex < 0 && c.body1->solverIndex < 0)) {
      continue;
    }
    SolverContact sc;
    sc.contact = &c;
    sc.body0 = c.body0->solverIndex >= 0 ? c.body0->solverIndex : fixed;
    sc.body1 = c.body1->solverIndex >= 0 ? c.body1->solverIndex : fixed;
    contacts.push_back(sc);
  }

  // Prepare every contact from the velocities before any impulse.
  for (SolverContact& sc : contacts) {
    const NewtonContact& c = *sc.contact;
    const BodyState& s0 = states[static_cast<std::size_t>(sc.body0)];
    const BodyState& s1 = states[static_cast<std::size_t>(sc.body1)];
    const Vec3 r0 = c.point - c.body0->frame.pos;
    const Vec3 r1 = c.point - c.body1->frame.pos;
    Vec3 t0, t1;
    Tangents(c.normal, t0, t1);
    sc.normal = MakeRow(c.normal, r0, r1, s0, s1);
    sc.tangent0 = MakeRow(t0, r0, r1, s0, s1);
    sc.tangent1 = MakeRow(t1, r0, r1, s0, s1);
    // Sphere contacts leave only rounding in the angular part (r is parallel to n): drop it.
    sc.centralNormal = Dot(sc.normal.turn0, sc.normal.turn0) < 1e-12f && Dot(sc.normal.turn1, sc.normal.turn1) < 1e-12f;

    float turning = 0.0f;
    for (const NewtonBody* body : {c.body0, c.body1}) {
      if (body->solverIndex >= 0) {
        turning += (body->invInertia.x + body->invInertia.y + body->invInertia.z) / 3.0f;
      }
    }
    // A sphere on a box's edge has no face under it to lean on: nothing resists its rolling off.
    sc.rollingMass = turning > 0.0f && !c.onEdge ? 1.0f / turning : 0.0f;
    sc.rollingImpulse = {};
    sc.rollingLimitPerImpulse = kRollingResistance * std::min(Length(r0), Length(r1));

    const Vec3 relative = s1.v + Cross(s1.w, r1) - s0.v - Cross(s0.w, r0);
    const float approach = Dot(relative, c.normal);
    const Vec3 sliding = relative - c.normal * approach;
    sc.friction = Length(sliding) < kStaticFrictionSpeed ? c.staticFriction : c.kineticFriction;
    sc.target = c.separation > 0.0f ? -c.separation * inverseDt : 0.0f;
    // Only a touching contact bounces: a gap met within the step is closed and no more, so the bounce starts
    // where the shapes meet, in the next step, never from where they still are apart.
    if (c.elasticity > 0.0f && approach < -kRestitutionThreshold && c.separation <= kContactMargin) {
      sc.target = std::max(sc.target, -c.elasticity * approach);
    }
    const float overlap = -c.separation - kLinearSlop;
    // A sphere passing through a box is eased out of it: pushed hard, it would be driven into whatever lies
    // beyond.
    const float pushLimit = c.passing ? kMaxPassingPushSpeed : kMaxPushSpeed;
    sc.pushTarget =
        overlap > 0.0f ? std::min({kPushRate * c.softness * overlap, overlap * inverseDt, pushLimit}) : 0.0f;
    const float linear = s0.invMass + s1.invMass;
    sc.pushMass = linear > 0.0f ? 1.0f / linear : 0.0f;
    sc.pushImpulse = 0.0f;
  }

  // Warm start from the impulses the same contact took in the previous step. Contacts mostly come in key
  // order, so each search starts where the previous one ended while the keys keep rising.
  auto from = world.warmStart.begin();
  NewtonWorld::CachedImpulse previous = {0, 0, 0, 0, 0, 0, 0};
  for (SolverContact& sc : contacts) {
    const NewtonContact& c = *sc.contact;
    const NewtonWorld::CachedImpulse key = {c.body0->serial, c.body1->serial, c.leaf0, c.leaf1, 0, 0, 0};
    if (LessKey(key, previous)) {
      from = world.warmStart.begin();
    }
    previous = key;
    auto found = std::lower_bound(from, world.warmStart.end(), key, LessKey);
    from = found;
    if (found == world.warmStart.end() || LessKey(key, *found)) {
      continue;
    }
    BodyState& s0 = states[static_cast<std::size_t>(sc.body0)];
    BodyState& s1 = states[static_cast<std::size_t>(sc.body1)];
    sc.normal.impulse = found->normal;
    sc.tangent0.impulse = found->tangent0;
    sc.tangent1.impulse = found->tangent1;
    ApplyRow<false>(sc.normal, sc.normal.impulse, s0, s1);
    ApplyRow<false>(sc.tangent0, sc.tangent0.impulse, s0, s1);
    ApplyRow<false>(sc.tangent1, sc.tangent1.impulse, s0, s1);
  }

  for (int iteration = 0; iteration < kVelocityIterations; ++iteration) {
    float largestChange = 0.0f;
    for (SolverContact& sc : contacts) {
      BodyState& s0 = states[static_cast<std::size_t>(sc.body0)];
      BodyState& s1 = states[static_cast<std::size_t>(sc.body1)];
      // Rolling resistance is a resistance, not a hard limit: every other pass is enough.
      const bool rolling = iteration % 2 == 0;
      const float change =
          sc.body0 == fixed ? SolveContact<true>(sc, s0, s1, rolling) : SolveContact<false>(sc, s0, s1, rolling);
      largestChange = std::max(largestChange, change);
    }
    // Converged: no impulse moved a ball's velocity by more than a hair in this pass.
    if (largestChange < kConvergedImpulse) {
      break;
    }
  }

  // Push-out with pseudo velocities along the normal (linear only: sphere contacts pass through the centre).
  pushed.clear();
  for (SolverContact& sc : contacts) {
    if (sc.pushTarget > 0.0f) {
      pushed.push_back(&sc);
    }
  }
  for (int iteration = 0; iteration < kPushIterations && !pushed.empty(); ++iteration) {
    for (SolverContact* overlapping : pushed) {
      SolverContact& sc = *overlapping;
      BodyState& s0 = states[static_cast<std::size_t>(sc.body0)];
      BodyState& s1 = states[static_cast<std::size_t>(sc.body1)];
      const Vec3 n = sc.normal.direction;
      const float total = std::max(sc.pushImpulse + (sc.pushTarget - Dot(s1.push - s0.push, n)) * sc.pushMass, 0.0f);
      const Vec3 impulse = n * (total - sc.pushImpulse);
      sc.pushImpulse = total;
      s0.push -= impulse * s0.invMass;
      s1.push += impulse * s1.invMass;
    }
  }

  for (std::size_t i = 0; i < count; ++i) {
    NewtonBody& body = *bodies[i];
    const BodyState& state = states[i];
    body.velocity = state.v;
    body.omega = state.w;
    body.frame.pos += (state.v + state.push) * dt;
    body.pushSpeed = Length(state.push);
    if (Dot(state.w, state.w) > 0.0f) {
      body.rotation = IntegrateQuat(body.rotation, state.w, dt);
      RowsFromQuat(body.rotation, body.frame.row);
    }
  }

  world.warmStart.clear();
  for (const SolverContact& sc : contacts) {
    // An impact's impulse says nothing about the resting load: starting the next step from it would pump
    // the bounce back into a stack, so bounced contacts start cold.
    if (sc.target > 0.0f) {
      continue;
    }
    const NewtonContact& c = *sc.contact;
    world.warmStart.push_back({c.body0->serial, c.body1->serial, c.leaf0, c.leaf1, sc.normal.impulse,
                               sc.tangent0.impulse, sc.tangent1.impulse});
  }
  if (!std::is_sorted(world.warmStart.begin(), world.warmStart.end(), LessKey)) {
    std::sort(world.warmStart.begin(), world.warmStart.end(), LessKey);
  }
}

}  // namespace newton
