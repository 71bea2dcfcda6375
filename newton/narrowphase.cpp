// narrowphase.cpp -- contact points of sphere and box pairs, with speculative reach for fast bodies
//
// A contact is made when the shapes touch or will touch within the step at their present velocities
// (forces of the step included): the solver then lets them close the gap and no further, so a ball crossing
// several of its own radii per step still meets the pane or the ball in its way.
#include "newton/world.h"

#include <algorithm>

namespace newton {
namespace {

struct Touch {
  Vec3 point;   // on the surface of the second shape
  Vec3 normal;  // unit, from the first shape toward the second
  float separation;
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
    return {box.Point(clamped), normal, distance - r};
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
        touch.point = frame1.pos - touch.normal * leaf1.radius;
      } else if (leaf0.kind == ShapeKind::Sphere && leaf1.kind == ShapeKind::Box) {
        touch = BoxSphere(frame1, leaf1.half, frame0.pos, leaf0.radius);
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
      out.push_back(contact);
    }
  }
}

}  // namespace newton
