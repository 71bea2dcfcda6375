// broadphase.cpp -- sort and sweep over the bodies' swept bounding boxes, giving pairs in a fixed order
#include "newton/world.h"

#include <algorithm>

namespace newton {

std::vector<std::pair<int, int>> FindPairs(NewtonWorld& world, float dt) {
  struct Entry {
    Aabb box;
    int index;
    bool dynamic;
  };
  std::vector<Entry> entries;
  entries.reserve(world.bodies.size());
  const Vec3 margin = {kContactMargin, kContactMargin, kContactMargin};
  for (std::size_t i = 0; i < world.bodies.size(); ++i) {
    NewtonBody& body = *world.bodies[i];
    if (!body.TakesPart() || body.leaves.empty()) {
      continue;
    }
    Aabb box = RefreshLeaves(body);
    if (body.IsAwakeDynamic()) {
      // Grow the box over the whole path of this step, gravity and other forces included, so a fast body
      // meets what lies in its way before it gets there.
      const Vec3 move = (body.velocity + body.force * (body.invMass * dt)) * dt;
      box = {Min(box.min, box.min + move), Max(box.max, box.max + move)};
    }
    box = {box.min - margin, box.max + margin};
    entries.push_back({box, static_cast<int>(i), body.IsDynamic()});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.box.min.x < b.box.min.x || (a.box.min.x == b.box.min.x && a.index < b.index);
  });

  std::vector<std::pair<int, int>> pairs;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& a = entries[i];
    for (std::size_t j = i + 1; j < entries.size() && entries[j].box.min.x <= a.box.max.x; ++j) {
      const Entry& b = entries[j];
      if ((a.dynamic || b.dynamic) && Overlaps(a.box, b.box)) {
        pairs.emplace_back(std::min(a.index, b.index), std::max(a.index, b.index));
      }
    }
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace newton
