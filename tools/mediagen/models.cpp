// models.cpp -- builds the meshes of the game's models
#include "tools/mediagen/models.h"

#include "tools/mediagen/det_math.h"

#include <cmath>

namespace mediagen {

namespace {

constexpr int kBallSlices = 24;  // around the vertical axis
constexpr int kBallStacks = 12;  // from pole to pole

struct Point2 {
  double x, y;
};

// Extrudes a convex outline (listed in order around it) between z = -halfDepth (camera side) and +halfDepth.
// The camera-side face has its normals leaned in toward the mark's centre, where the game keeps a point
// light: the whole face catches it evenly, and the shading stays the same however the mark is turned.
void AddPlate(Mesh& mesh, const std::vector<Point2>& outline, double halfDepth, const Colour& colour) {
  const Vec3 front{0, 0, -1};
  const Vec3 back{0, 0, 1};
  const std::size_t n = outline.size();
  std::vector<int> frontIdx, backIdx;
  for (const Point2& p : outline) {
    const double r = std::sqrt(p.x * p.x + p.y * p.y);
    const Vec3 lean = r > 0.0 ? Vec3{-p.x / r * 0.8, -p.y / r * 0.8, -1.0} : front;
    frontIdx.push_back(
        mesh.AddVertex({{p.x, p.y, -halfDepth}, Normalised(lean), 0.5 + p.x / 8.0, 0.5 - p.y / 8.0, colour}));
    backIdx.push_back(mesh.AddVertex({{p.x, p.y, halfDepth}, back, 0.5 + p.x / 8.0, 0.5 - p.y / 8.0, colour}));
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    mesh.AddTriangle(frontIdx[0], frontIdx[i], frontIdx[i + 1], front);
    mesh.AddTriangle(backIdx[0], backIdx[i], backIdx[i + 1], back);
  }
  // Outline winding decides which way is outward; find it from the signed area.
  double area = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point2& a = outline[i];
    const Point2& b = outline[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  const double sign = area >= 0.0 ? 1.0 : -1.0;  // counter-clockwise in x-right, y-up: outward is (dy, -dx)
  for (std::size_t i = 0; i < n; ++i) {
    const Point2& a = outline[i];
    const Point2& b = outline[(i + 1) % n];
    const Vec3 out = Normalised(Vec3{(b.y - a.y) * sign, -(b.x - a.x) * sign, 0.0});
    mesh.AddQuad({{{a.x, a.y, -halfDepth}, {b.x, b.y, -halfDepth}, {b.x, b.y, halfDepth}, {a.x, a.y, halfDepth}}}, out,
                 colour);
  }
}

Point2 Polar(double radius, double degrees) {
  const double a = degrees * kPi / 180.0;
  return {radius * Cos(a), radius * Sin(a)};
}

// An arc of a ring as a run of convex plates.
void AddArc(Mesh& mesh, double inner, double outer, double fromDeg, double toDeg, int steps, double halfDepth,
            const Colour& colour) {
  for (int s = 0; s < steps; ++s) {
    const double a0 = fromDeg + (toDeg - fromDeg) * s / steps;
    const double a1 = fromDeg + (toDeg - fromDeg) * (s + 1) / steps;
    AddPlate(mesh, {Polar(inner, a0), Polar(outer, a0), Polar(outer, a1), Polar(inner, a1)}, halfDepth, colour);
  }
}

// Cuts a convex polygon (x, y) to the half-plane a x + b y <= c (one Sutherland-Hodgman step).
std::vector<Point2> ClipHalfPlane(const std::vector<Point2>& poly, double a, double b, double c) {
  std::vector<Point2> out;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point2& p = poly[i];
    const Point2& q = poly[(i + 1) % poly.size()];
    const double dp = a * p.x + b * p.y - c, dq = a * q.x + b * q.y - c;
    if (dp <= 0.0) out.push_back(p);
    if ((dp < 0.0) != (dq < 0.0) && dp != 0.0 && dq != 0.0) {
      const double t = dp / (dp - dq);
      out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
    }
  }
  return out;
}

// A flat convex polygon at depth z facing the camera, in the current material.
void AddFlatPolygon(Mesh& mesh, const std::vector<Point2>& poly, double z, const Colour& colour) {
  if (poly.size() < 3) return;
  const Vec3 n{0, 0, -1};
  std::vector<int> idx;
  for (const Point2& p : poly) idx.push_back(mesh.AddVertex({{p.x, p.y, z}, n, 0.0, 0.0, colour}));
  for (std::size_t i = 1; i + 1 < idx.size(); ++i) mesh.AddTriangle(idx[0], idx[i], idx[i + 1], n);
}

// The camera-side face of a glass box: an even faint tint, and on the outer panes two diagonal glare
// streaks laid over it (the glass is drawn blended, so a streak shows as a brighter band).
void AddGlassFace(Mesh& mesh, const FrameBox& box, double z, const Colour& tint, bool streaks) {
  const double x0 = box.centre.x - box.size.x / 2, x1 = box.centre.x + box.size.x / 2;
  const double y0 = box.centre.y - box.size.y / 2, y1 = box.centre.y + box.size.y / 2;
  const std::vector<Point2> rect = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  mesh.UseNewMaterial(Material{tint, 60.0, {1, 1, 1, 1}});
  AddFlatPolygon(mesh, rect, z, tint);
  if (!streaks) return;
  // Bands between lines x + 0.8 y = c, so they run from upper left to lower right of the pane.
  const Colour glare{0.85, 0.92, 1.0, 0.07};
  mesh.UseNewMaterial(Material{glare, 60.0, {1, 1, 1, 1}});
  const double c0 = box.centre.x + 0.8 * box.centre.y;
  const double bands[2][2] = {{c0 - 0.30 * box.size.x, c0 - 0.18 * box.size.x},
                              {c0 - 0.10 * box.size.x, c0 - 0.06 * box.size.x}};
  for (const auto& band : bands) {
    std::vector<Point2> poly = ClipHalfPlane(rect, 1.0, 0.8, band[1]);
    poly = ClipHalfPlane(poly, -1.0, -0.8, -band[0]);
    AddFlatPolygon(mesh, poly, z, glare);  // the glass is drawn without a depth test
  }
}

}  // namespace

Vec3 BallSurfacePoint(double u, double v) {
  const double theta = kPi * v;                // 0 at the top pole
  const double lambda = kTwoPi * u + kPi / 2;  // u = 0.5 faces the camera (-z), u grows to the right
  return {Sin(theta) * Cos(lambda), Cos(theta), Sin(theta) * Sin(lambda)};
}

const std::vector<FrameBox>& SolidFrameBoxes() {
  static const std::vector<FrameBox> boxes = {
      {{-5.5, 0, 0}, {3, 10, 2}},           // left wall
      {{5.5, 0, 0}, {3, 10, 2}},            // right wall
      {{0, -6, 0}, {14, 2, 2}},             // floor
      {{8, -2.5, 0.775}, {2, 15, 0.45}},    // tube back plate
      {{7.225, -2.5, 0}, {0.45, 15, 1.1}},  // tube inner side
      {{8.775, -2.5, 0}, {0.45, 15, 1.1}},  // tube outer side
      {{8, -4, 0}, {2, 0.5, 2}},            // stop 1
      {{8, -5.5, 0}, {2, 0.5, 2}},          // stop 2
      {{8, -6.8, 0}, {2, 0.5, 2}},          // launcher
  };
  return boxes;
}

const std::vector<FrameBox>& GlassFrameBoxes() {
  static const std::vector<FrameBox> boxes = {
      {{0, 0, -0.775}, {8, 10, 0.45}},     // front pane
      {{0, 0, 0.775}, {8, 10, 0.45}},      // back pane
      {{8, -2.5, -0.775}, {2, 15, 0.45}},  // tube front plate
  };
  return boxes;
}

Mesh MakeBallModel() {
  Mesh mesh;
  for (int i = 0; i <= kBallStacks; ++i) {
    for (int j = 0; j <= kBallSlices; ++j) {
      const double u = static_cast<double>(j) / kBallSlices, v = static_cast<double>(i) / kBallStacks;
      const Vec3 p = BallSurfacePoint(u, v);
      mesh.AddVertex({p, p, u, v, {1, 1, 1, 1}});
    }
  }
  const int row = kBallSlices + 1;
  const auto pos = [&](int idx) { return mesh.vertices[static_cast<std::size_t>(idx)].position; };
  for (int i = 0; i < kBallStacks; ++i) {
    for (int j = 0; j < kBallSlices; ++j) {
      const int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      const Vec3 centre = (pos(a) + pos(b) + pos(c) + pos(d)) * 0.25;
      if (i != 0) mesh.AddTriangle(a, b, d, centre);
      if (i != kBallStacks - 1) mesh.AddTriangle(a, d, c, centre);
    }
  }
  mesh.materials[0] = Material{{1, 1, 1, 1}, 40.0, {1, 1, 1, 1}};
  return mesh;
}

Mesh MakeFrameModel() {
  Mesh mesh;
  mesh.materials.clear();  // each box brings its own
  const Colour steel = Rgb255(92, 106, 140);
  const Colour tube = Rgb255(74, 86, 116);
  const Colour stop = Rgb255(176, 182, 196);
  const Colour launcher = Rgb255(236, 126, 40);
  const auto& boxes = SolidFrameBoxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Colour& c = i < 3 ? steel : (i < 6 ? tube : (i < 8 ? stop : launcher));
    std::vector<FrameBox> parts = {boxes[i]};
    if (i == 0) {
      // The side board's right-hand column stands just inside the left wall's front face. Balls never reach
      // the wall's outer part, so it is drawn set back from the front there; the lip beside the field stays
      // flush with the collision box.
      const FrameBox& w = boxes[i];
      const double left = w.centre.x - w.size.x / 2, right = w.centre.x + w.size.x / 2;
      const double back = w.centre.z + w.size.z / 2;
      parts = {{{(kWallLipX + right) / 2, w.centre.y, w.centre.z}, {right - kWallLipX, w.size.y, w.size.z}},
               {{(left + kWallLipX) / 2, w.centre.y, (kWallSetBackZ + back) / 2},
                {kWallLipX - left, w.size.y, back - kWallSetBackZ}}};
    }
    for (const FrameBox& part : parts) {
      Mesh box;
      box.materials[0] = Material{c, 30.0, {0.5, 0.5, 0.55, 1}};
      box.AddBox(part.centre, part.size, c);
      // A little light from above on every face: upper corners brighter, so the frame reads as solid metal.
      for (Vertex& v : box.vertices) {
        const double lift = v.position.y > part.centre.y ? 1.18 : 0.85;
        v.colour = {Clamp(c.r * lift, 0, 1), Clamp(c.g * lift, 0, 1), Clamp(c.b * lift, 0, 1), 1.0};
      }
      mesh.Append(box);
    }
  }
  return mesh;
}

Mesh MakeWindowModel() {
  Mesh mesh;
  mesh.materials.clear();  // each face brings its own
  const Colour tint{0.55, 0.72, 0.90, 0.10};
  const auto& glass = GlassFrameBoxes();
  // The camera sees the front pane's and the tube front's outer faces and the back pane's inner face.
  AddGlassFace(mesh, glass[0], glass[0].centre.z - glass[0].size.z / 2, tint, true);
  AddGlassFace(mesh, glass[1], glass[1].centre.z - glass[1].size.z / 2, Colour{0.40, 0.55, 0.75, 0.07}, false);
  AddGlassFace(mesh, glass[2], glass[2].centre.z - glass[2].size.z / 2, tint, true);
  return mesh;
}

Mesh MakeTubePieceModel() {
  // A quarter turn of a drum around the x axis. In the piece's own frame the arc runs from 45 to 135 degrees,
  // measured from +y toward +z; turned by -90, 0 and 90 degrees the three pieces cover -45..225, and as they
  // cycle, 45..225 is always covered: that is the part behind and below the field that the camera sees.
  constexpr int kArcSteps = 24;
  constexpr int kLengthSteps = 8;
  constexpr double kFrom = 45.0, kTo = 135.0;
  Mesh mesh;
  const int row = kLengthSteps + 1;
  for (int a = 0; a <= kArcSteps; ++a) {
    const double phi = (kFrom + (kTo - kFrom) * a / kArcSteps) * kPi / 180.0;
    const Vec3 radial{0, Cos(phi), Sin(phi)};
    for (int l = 0; l <= kLengthSteps; ++l) {
      const double x = -kDrumHalfLength + 2.0 * kDrumHalfLength * l / kLengthSteps;
      // u runs along the arc (the texture drifts that way and tiles across the pieces); v tiles twice along x.
      mesh.AddVertex({{x, radial.y * kDrumRadius, radial.z * kDrumRadius},
                      radial * -1.0,
                      static_cast<double>(a) / kArcSteps,
                      2.0 * l / kLengthSteps,
                      {1, 1, 1, 1}});
    }
  }
  for (int a = 0; a < kArcSteps; ++a) {
    for (int l = 0; l < kLengthSteps; ++l) {
      const int i = a * row + l;
      const Vec3 inward = mesh.vertices[static_cast<std::size_t>(i)].normal;
      mesh.AddTriangle(i, i + 1, i + row + 1, inward);
      mesh.AddTriangle(i, i + row + 1, i + row, inward);
    }
  }
  mesh.materials[0] = Material{{1, 1, 1, 1}, 1.0, {0, 0, 0, 1}};  // a dull backdrop: no glints
  return mesh;
}

Mesh MakeCursorRing() {
  Mesh mesh;
  const Colour white{1, 1, 1, 1};
  constexpr double kHalfDepth = 0.25;
  for (int q = 0; q < 4; ++q) {
    const double centre = 90.0 * q;
    AddArc(mesh, 2.5, 3.4, centre - 34.0, centre + 34.0, 6, kHalfDepth, white);
    // A tick from the ring toward the centre in the middle of each arc.
    const Point2 dir = Polar(1.0, centre);
    const Point2 side{-dir.y * 0.26, dir.x * 0.26};
    AddPlate(mesh,
             {{dir.x * 1.7 + side.x, dir.y * 1.7 + side.y},
              {dir.x * 2.6 + side.x * 1.6, dir.y * 2.6 + side.y * 1.6},
              {dir.x * 2.6 - side.x * 1.6, dir.y * 2.6 - side.y * 1.6},
              {dir.x * 1.7 - side.x, dir.y * 1.7 - side.y}},
             kHalfDepth, white);
  }
  return mesh;
}

Mesh MakeCursorBlades() {
  Mesh mesh;
  const Colour white{1, 1, 1, 1};
  constexpr double kHalfDepth = 0.3;
  for (int b = 0; b < 3; ++b) {
    const double a = 30.0 + 120.0 * b;
    // A blade whose point comes close to the centre, leaving the aim point itself open.
    AddPlate(mesh, {Polar(0.5, a), Polar(2.0, a - 24.0), Polar(2.3, a), Polar(2.0, a + 24.0)}, kHalfDepth, white);
  }
  AddArc(mesh, 1.95, 2.3, 0.0, 360.0, 36, kHalfDepth * 0.6, white);
  return mesh;
}

}  // namespace mediagen
