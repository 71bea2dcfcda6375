// raycast.cpp -- segment casts against every body, reported in creation order through the filter
#include "newton/world.h"

#include <algorithm>
#include <limits>

namespace newton {
namespace {

// t is a fraction of the segment, not a distance; normal is in world space. A cast fills both only
// when it returns true.
struct Hit {
  float t;
  Vec3 normal;
};

// Entry of the segment p0 + t d (t in [0, 1]) into a sphere; a start inside reports t 0.
bool RaySphere(Vec3 p0, Vec3 d, Vec3 centre, float radius, Hit& hit) {
  const Vec3 m = p0 - centre;
  const float c = Dot(m, m) - radius * radius;
  // A start exactly on the surface (c = 0) goes on to the root below. The max keeps a zero-length
  // d from dividing by zero.
  if (c < 0.0f) {
    hit = {0.0f, -d * (1.0f / std::max(Length(d), 1e-20f))};
    return true;
  }
  const float a = Dot(d, d);
  const float b = Dot(m, d);
  // With the start not inside, b >= 0 means the segment leads away from the centre or square to
  // it, so it cannot enter.
  if (a <= 0.0f || b >= 0.0f) {
    return false;
  }
  const float discriminant = b * b - a * c;
  if (discriminant <= 0.0f) {
    return false;  // missed, or only grazes the surface
  }
  // The smaller root is the entry. With m = (-3, 0, 0), d = (4, 0, 0) and radius 1: a = 16, b =
  // -12, c = 8, so t = (12 - 4) / 16 = 0.5.
  const float t = (-b - std::sqrt(discriminant)) / a;
  if (t > 1.0f) {
    return false;
  }
  const Vec3 normal = (m + d * t) * (1.0f / radius);
  hit = {t, normal};
  return true;
}

// Entry into a box by the slab method. The segment must pass through the inside: one that only runs along a
// face or touches an edge does not count.
bool RayBox(Vec3 p0, Vec3 d, const Frame& box, Vec3 half, Hit& hit) {
  // The frame is rigid, so t found in box coordinates holds unchanged in world space.
  const Vec3 o = box.Unpoint(p0);
  const Vec3 dir = box.Unrotate(d);
  float enter = -std::numeric_limits<float>::infinity();
  float leave = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float origin = Component(o, axis);
    const float direction = Component(dir, axis);
    const float h = Component(half, axis);
    // Parallel to this slab: dividing would give infinities or NaN, and the start alone decides.
    if (direction == 0.0f) {
      if (origin <= -h || origin >= h) {
        return false;
      }
      continue;
    }
    // Origin 3, direction -4, h 1 gives t0 = 1, t1 = 0.5; swapped, the entry is 0.5 through the +h
    // face, hence sign 1.
    float t0 = (-h - origin) / direction;
    float t1 = (h - origin) / direction;
    float sign = -1.0f;
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1.0f;
    }
    if (t0 > enter) {
      enter = t0;
      enterAxis = axis;
      enterSign = sign;
    }
    leave = std::min(leave, t1);
  }
  if (!(enter < leave) || leave <= 0.0f || enter > 1.0f) {
    return false;
  }
  // enterAxis stays -1 when d is zero and the start is inside.
  if (enter <= 0.0f || enterAxis < 0) {
    hit = {0.0f, -d * (1.0f / std::max(Length(d), 1e-20f))};
    return true;
  }
  hit = {enter, box.row[enterAxis] * enterSign};
  return true;
}

bool SegmentMeetsBox(Vec3 p0, Vec3 p1, const Aabb& box) {
  const Aabb segment = {Min(p0, p1), Max(p0, p1)};
  return Overlaps(segment, box);
}

}  // namespace
}  // namespace newton

using namespace newton;

void NewtonWorldRayCast(const NewtonWorld* constWorld, const dFloat* p0, const dFloat* p1,
                        NewtonWorldRayFilterCallback filter, void* userData) {
  NewtonWorld& world = *const_cast<NewtonWorld*>(constWorld);
  if (filter == nullptr) {
    return;
  }
  // Bodies the filter destroys stay allocated and in the list until this scope ends, so the
  // indices below hold.
  BusyScope busy(world);
  const Vec3 start = {p0[0], p0[1], p0[2]};
  const Vec3 end = {p1[0], p1[1], p1[2]};
  const Vec3 d = end - start;
  float bound = 1.0f;
  // Bodies created by the filter are appended past this count and not visited.
  const std::size_t count = world.bodies.size();
  for (std::size_t i = 0; i < count; ++i) {
    NewtonBody* body = world.bodies[i];
    if (body->dead || !SegmentMeetsBox(start, end, BodyBounds(*body))) {
      continue;
    }
    // 2 lies beyond any accepted hit, so a body without one fails the bound test below.
    Hit best = {2.0f, {}};
    unsigned bestId = 0;
    for (const Leaf& leaf : body->leaves) {
      const Frame placed = Combine(leaf.offset, body->frame);
      Hit hit;
      const bool met = leaf.kind == ShapeKind::Sphere ? RaySphere(start, d, placed.pos, leaf.radius, hit)
                                                      : RayBox(start, d, placed, leaf.half, hit);
      if (met && hit.t < best.t) {
        best = hit;
        bestId = leaf.userId;
      }
    }
    if (best.t > bound) {
      continue;
    }
    const float normal[3] = {best.normal.x, best.normal.y, best.normal.z};
    const float answer = filter(body, normal, static_cast<int>(bestId), userData, best.t);
    if (answer <= 0.0f) {
      return;
    }
    // Answers can only shorten the cast: after hits at 0.7 and 0.4 that return their own t, one at
    // 0.5 is skipped.
    bound = std::min(bound, answer);
  }
}
