// narrowphase.cpp -- contact points of sphere and box pairs, with speculative reach for fast bodies
//
// A contact is made when the shapes touch or will touch within the step at their present velocities
// (forces of the step included): the solver then lets them close the gap and no further, so a ball crossing
// several of its own radii per step still meets the pane or the ball in its way. A sphere that a dropped
// contact let into a box leaves it through the far side if the contact is kept again before it is out.
#include "newton/world.h"

#include <algorithm>

namespace newton {
namespace {

struct Touch {
  Vec3 point;   // on the surface of the second shape
  Vec3 normal;  // unit, from the first shape toward the second
  float separation;
  bool passing = false;
  bool onEdge = false;  // the sphere meets an edge or a corner of the box, not the inside of a face
};

Touch SphereSphere(Vec3 c0, float r0, Vec3 c1, float r1) {
  const Vec3 d = c1 - c0;
  const float distance = Length(d);
  Vec3 normal = {0.0f, 1.0f, 0.0f};
  if (distance > 1e-6f) {
    normal = d * (1.0f / distance);
  }
  return {c1 - normal * r1, normal, distance - r0 - r1};
}

// Sphere (centre c, radius r) against a box placed by frame: normal from the box toward the sphere.
Touch BoxSphere(const Frame& box, Vec3 half, Vec3 c, float r) {
  const Vec3 local = box.Unpoint(c);
  const Vec3 clamped = {std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
                        std::clamp(local.z, -half.z, half.z)};
  const Vec3 d = local - clamped;
  const float distance = Length(d);
  if (distance > 1e-6f) {
    const Vec3 normal = box.Rotate(d * (1.0f / distance));
    // Past the box on more than one axis: the centre is beyond the face's edge.
    const int outside = (d.x != 0.0f ? 1 : 0) + (d.y != 0.0f ? 1 : 0) + (d.z != 0.0f ? 1 : 0);
    return {box.Point(clamped), normal, distance - r, false, outside > 1};
  }
  // Centre inside the box: leave through the nearest face.
  const float h[3] = {half.x, half.y, half.z};
  const float p[3] = {local.x, local.y, local.z};
  int axis = 0;
  float depth = h[0] - std::fabs(p[0]);
  for (int i = 1; i < 3; ++i) {
    const float faceDepth = h[i] - std::fabs(p[i]);
    if (faceDepth < depth) {
      depth = faceDepth;
      axis = i;
    }
  }
  const float sign = p[axis] < 0.0f ? -1.0f : 1.0f;
  float face[3] = {p[0], p[1], p[2]};
  face[axis] = sign * h[axis];
  const Vec3 normal = box.row[axis] * sign;
  return {box.Point({face[0], face[1], face[2]}), normal, -depth - r};
}

// The sphere leaving a box it overlaps through the face at the given end of a box axis: the normal of that
// face and the distance still to go, negative until the sphere is wholly out.
Touch BoxSphereThrough(const Frame& box, Vec3 half, Vec3 c, float r, int axis, float side) {
  const Vec3 local = box.Unpoint(c);
  const float h[3] = {half.x, half.y, half.z};
  float face[3] = {std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
                   std::clamp(local.z, -half.z, half.z)};
  const float p[3] = {local.x, local.y, local.z};
  face[axis] = side * h[axis];
  return {box.Point({face[0], face[1], face[2]}), box.row[axis] * side, side * p[axis] - h[axis] - r};
}

bool LessPassage(const NewtonWorld::Passage& a, const NewtonWorld::Passage& b) {
  if (a.serial0 != b.serial0) return a.serial0 < b.serial0;
  if (a.serial1 != b.serial1) return a.serial1 < b.serial1;
  if (a.leaf0 != b.leaf0) return a.leaf0 < b.leaf0;
  return a.leaf1 < b.leaf1;
}

// A sphere overlapping a box it was let into leaves through the far side.
void Pass(const NewtonBody& body0, const NewtonBody& body1, int leaf0, int leaf1, const Frame& box, Vec3 half,
          Vec3 centre, float radius, Touch& touch) {
  if (touch.separation >= 0.0f) {
    return;
  }
  const NewtonWorld::Passage* passage = FindPassage(*body0.world, body0, body1, leaf0, leaf1);
  if (passage != nullptr) {
    touch = BoxSphereThrough(box, half, centre, radius, passage->axis, -passage->side);
    touch.passing = true;
  }
}

Vec3 PredictedVelocity(const NewtonBody& body, float dt) {
  if (!body.IsAwakeDynamic()) {
    return {};
  }
  return body.velocity + body.force * (body.invMass * dt);
}

Vec3 PointVelocity(const NewtonBody& body, Vec3 linear, Vec3 point) {
  return linear + Cross(body.IsAwakeDynamic() ? body.omega : Vec3{}, point - body.frame.pos);
}

}  // namespace

const NewtonWorld::Passage* FindPassage(const NewtonWorld& world, const NewtonBody& body0, const NewtonBody& body1,
                                        int leaf0, int leaf1) {
  if (world.passages.empty()) {
    return nullptr;
  }
  const NewtonWorld::Passage key = {body0.serial, body1.serial, leaf0, leaf1, 0, 0, 0, 0.0f};
  auto found = std::lower_bound(world.passages.begin(), world.passages.end(), key, LessPassage);
  if (found == world.passages.end() || LessPassage(key, *found) || found->stamp0 != body0.moveStamp ||
      found->stamp1 != body1.moveStamp) {
    return nullptr;
  }
  return &*found;
}

void UpdatePassages(NewtonWorld& world) {
  std::vector<NewtonWorld::Passage> next;
  for (const NewtonContact& c : world.contacts) {
    const NewtonBody& body0 = *c.body0;
    const NewtonBody& body1 = *c.body1;
    if (body0.dead || body1.dead || body0.moveStamp != c.stamp0 || body1.moveStamp != c.stamp1) {
      continue;  // gone, or moved by a callback: the contact no longer describes the bodies
    }
    const Leaf& leaf0 = body0.leaves[static_cast<std::size_t>(c.leaf0)];
    const Leaf& leaf1 = body1.leaves[static_cast<std::size_t>(c.leaf1)];
    const bool boxFirst = leaf0.kind == ShapeKind::Box && leaf1.kind == ShapeKind::Sphere;
    if (!boxFirst && !(leaf0.kind == ShapeKind::Sphere && leaf1.kind == ShapeKind::Box)) {
      continue;
    }
    const NewtonWorld::Passage* known = FindPassage(world, body0, body1, c.leaf0, c.leaf1);
    if (c.enabled) {
      // Kept: a sphere still inside goes on leaving by the far side; one that is out has passed.
      if (known != nullptr && c.separation < 0.0f) {
        next.push_back(*known);
      }
      continue;
    }
    if (known != nullptr) {
      next.push_back(*known);
      continue;
    }
    // Dropped: the side the sphere comes in by is the box face its contact normal leaves from.
    const Frame& box = boxFirst ? body0.leafFrames[static_cast<std::size_t>(c.leaf0)]
                                : body1.leafFrames[static_cast<std::size_t>(c.leaf1)];
    const Vec3 local = box.Unrotate(boxFirst ? c.normal : -c.normal);
    const float n[3] = {local.x, local.y, local.z};
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
      if (std::fabs(n[k]) > std::fabs(n[axis])) {
        axis = k;
      }
    }
    next.push_back({body0.serial, body1.serial, c.leaf0, c.leaf1, body0.moveStamp, body1.moveStamp, axis,
                    n[axis] < 0.0f ? -1.0f : 1.0f});
  }
  std::sort(next.begin(), next.end(), LessPassage);
  world.passages = std::move(next);
}

float NormalSpeed(const NewtonContact& contact) {
  const auto velocity = [&contact](const NewtonBody& body) {
    return body.IsDynamic() ? PointVelocity(body, body.velocity, contact.point) : Vec3{};
  };
  return -Dot(velocity(*contact.body1) - velocity(*contact.body0), contact.normal);
}

void CollidePair(NewtonBody& body0, NewtonBody& body1, float dt, std::vector<NewtonContact>& out) {
  const Vec3 v0 = PredictedVelocity(body0, dt);
  const Vec3 v1 = PredictedVelocity(body1, dt);
  // No point of either shape closes in faster than this: a cheap bound before the exact approach speed.
  const auto spin = [](const NewtonBody& body) {
    return body.IsAwakeDynamic() ? Length(body.omega) * body.reach : 0.0f;
  };
  const float reach = (Length(v1 - v0) + spin(body0) + spin(body1)) * dt + kContactMargin;
  for (std::size_t i = 0; i < body0.leaves.size(); ++i) {
    const Leaf& leaf0 = body0.leaves[i];
    const Frame& frame0 = body0.leafFrames[i];
    for (std::size_t j = 0; j < body1.leaves.size(); ++j) {
      const Leaf& leaf1 = body1.leaves[j];
      const Frame& frame1 = body1.leafFrames[j];
      const Aabb& box0 = body0.leafBounds[i];
      const Aabb& box1 = body1.leafBounds[j];
      const Vec3 grow = {reach, reach, reach};
      if (!Overlaps({box0.min - grow, box0.max + grow}, box1)) {
        continue;
      }
      Touch touch;
      if (leaf0.kind == ShapeKind::Sphere && leaf1.kind == ShapeKind::Sphere) {
        touch = SphereSphere(frame0.pos, leaf0.radius, frame1.pos, leaf1.radius);
      } else if (leaf0.kind == ShapeKind::Box && leaf1.kind == ShapeKind::Sphere) {
        touch = BoxSphere(frame0, leaf0.half, frame1.pos, leaf1.radius);
        Pass(body0, body1, static_cast<int>(i), static_cast<int>(j), frame0, leaf0.half, frame1.pos, leaf1.radius,
             touch);
        touch.point = frame1.pos - touch.normal * leaf1.radius;
      } else if (leaf0.kind == ShapeKind::Sphere && leaf1.kind == ShapeKind::Box) {
        touch = BoxSphere(frame1, leaf1.half, frame0.pos, leaf0.radius);
        Pass(body0, body1, static_cast<int>(i), static_cast<int>(j), frame1, leaf1.half, frame0.pos, leaf0.radius,
             touch);
        touch.normal = -touch.normal;
      } else {
        continue;  // box against box: the static frame is the only body made of boxes
      }
      if (touch.separation >= reach) {
        continue;
      }
      const Vec3 relative = PointVelocity(body1, v1, touch.point) - PointVelocity(body0, v0, touch.point);
      const float approach = -Dot(relative, touch.normal);
      if (touch.separation >= std::max(approach, 0.0f) * dt + kContactMargin) {
        continue;
      }
      NewtonContact contact;
      contact.body0 = &body0;
      contact.body1 = &body1;
      contact.leaf0 = static_cast<int>(i);
      contact.leaf1 = static_cast<int>(j);
      contact.id0 = leaf0.userId;
      contact.id1 = leaf1.userId;
      contact.stamp0 = body0.moveStamp;
      contact.stamp1 = body1.moveStamp;
      contact.point = touch.point;
      contact.normal = touch.normal;
      contact.separation = touch.separation;
      contact.passing = touch.passing;
      contact.onEdge = touch.onEdge;
      out.push_back(contact);
    }
  }
}

}  // namespace newton
