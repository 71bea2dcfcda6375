// textures.cpp -- ball, smoke and backdrop textures
#include "tools/mediagen/textures.h"

#include "tools/mediagen/det_math.h"
#include "tools/mediagen/media_catalog.h"
#include "tools/mediagen/models.h"

#include <cmath>
#include <vector>

namespace mediagen {

namespace {

constexpr int kWildType = 9;
constexpr int kBombType = 10;

// Body colours of the nine plain balls, brighter and a touch softer than the pure values the game matches on.
const Colour kBallBody[9] = {
    Rgb255(232, 32, 28),  Rgb255(40, 214, 52),   Rgb255(36, 92, 255), Rgb255(255, 222, 24), Rgb255(238, 50, 226),
    Rgb255(24, 226, 238), Rgb255(236, 238, 244), Rgb255(34, 50, 36),  Rgb255(150, 96, 54),
};

// Where the gloss sits on the ball in its own frame: the main glint faces the camera's upper left as a new
// ball stands, the smaller one sits opposite, so a ball rolled over still shows one.
const Vec3 kGlint = Normalised({-0.45, 0.55, -0.7});

// Angle in radians between unit vectors.
double AngleBetween(const Vec3& a, const Vec3& b) {
  const double d = Clamp(Dot(a, b), -1.0, 1.0);
  // acos from atan2 keeps to the deterministic functions.
  return Atan2(std::sqrt(1.0 - d * d), d);
}

// Coordinates of p in the tangent plane at direction c (for drawing marks centred there).
void TangentCoords(const Vec3& p, const Vec3& c, double& x, double& y) {
  const Vec3 helper = std::fabs(c.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  const Vec3 t1 = Normalised(Cross(helper, c));
  const Vec3 t2 = Cross(c, t1);
  x = Dot(p, t1);
  y = Dot(p, t2);
}

// 1 inside a five-pointed star of outer radius r (in tangent units) centred on c, soft-edged.
double Star(const Vec3& p, const Vec3& c, double r, double turn) {
  if (Dot(p, c) <= 0.0) return 0.0;
  double x, y;
  TangentCoords(p, c, x, y);
  const double rho = std::sqrt(x * x + y * y);
  const double alpha = Atan2(y, x) + turn;
  const double spike = std::fabs(Cos(alpha * 2.5));
  const double edge = r * (0.42 + 0.58 * spike * spike * spike);
  return 1.0 - SmoothStep(edge * 0.85, edge, rho);
}

Colour Gloss(const Colour& body, const Vec3& p, double strength) {
  // Soft shading toward the glint side keeps the ball round-looking even unlit.
  const double facing = Dot(p, kGlint);
  const double shade = 0.80 + 0.20 * facing;
  Colour c{body.r * shade, body.g * shade, body.b * shade, 1.0};
  const double a = AngleBetween(p, kGlint);
  const double core = 1.0 - SmoothStep(0.10, 0.22, a);
  const double halo = (1.0 - SmoothStep(0.18, 0.55, a)) * 0.35;
  const double back = (1.0 - SmoothStep(0.06, 0.16, AngleBetween(p, kGlint * -1.0))) * 0.55;
  const double g = Clamp((core + halo + back) * strength, 0.0, 1.0);
  return Mix(c, Colour{1, 1, 1, 1}, g);
}

Colour WildSurface(const Vec3& p, double u, double v) {
  // Rainbow bands around the ball with a slight twist, and white stars.
  Colour c = Hsv(u * 2.0 + v * 0.35, 0.85, 1.0);
  static const Vec3 stars[] = {Normalised({0, 0, -1}),        Normalised({0.8, 0.5, 0.3}),
                               Normalised({-0.7, -0.4, 0.5}), Normalised({0.2, -0.8, -0.5}),
                               Normalised({-0.5, 0.8, -0.2}), Normalised({0.6, -0.2, 0.8})};
  double s = 0.0;
  for (int i = 0; i < 6; ++i) s = std::max(s, Star(p, stars[i], 0.36, i * 0.7));
  c = Mix(c, Colour{1, 1, 1, 1}, s);
  return Gloss(c, p, 0.8);
}

Colour BombSurface(const Vec3& p) {
  Colour c = Rgb255(16, 16, 20);
  // A red band round the middle with orange flashes on it: the ball reads as a bomb from any side.
  const double band = 1.0 - SmoothStep(0.16, 0.20, std::fabs(p.y));
  c = Mix(c, Rgb255(220, 24, 16), band);
  for (int i = 0; i < 4; ++i) {
    const double a = kTwoPi * i / 4.0 + kPi / 4.0;
    const Vec3 centre{Cos(a), 0.0, Sin(a)};
    c = Mix(c, Rgb255(255, 190, 30), Star(p, centre, 0.26, 0.3));
  }
  // The fuse at the top: a grey cap with a bright spark, and the same on the bottom.
  for (double pole : {1.0, -1.0}) {
    const Vec3 top{0, pole, 0};
    const double a = AngleBetween(p, top);
    c = Mix(c, Rgb255(120, 124, 132), 1.0 - SmoothStep(0.30, 0.34, a));
    c = Mix(c, Rgb255(255, 150, 20), Star(p, top, 0.30, 0.0));
    c = Mix(c, Rgb255(255, 250, 200), 1.0 - SmoothStep(0.06, 0.11, a));
  }
  return Gloss(c, p, 0.9);
}

}  // namespace

Canvas PaintBallTexture(int type) {
  Canvas canvas(kBallTextureWidth, kBallTextureHeight);
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const double u = (x + 0.5) / canvas.Width();
      const double v = (y + 0.5) / canvas.Height();
      const Vec3 p = BallSurfacePoint(u, v);
      Colour c;
      if (type == kWildType) {
        c = WildSurface(p, u, v);
      } else if (type == kBombType) {
        c = BombSurface(p);
      } else {
        const Colour& body = kBallBody[type >= 0 && type < 9 ? type : 0];
        // A faint band round the middle gives the rolling a visible texture.
        const double ring = (1.0 - SmoothStep(0.03, 0.06, std::fabs(p.y - 0.05))) * 0.12;
        c = Gloss(Mix(body, Colour{1, 1, 1, 1}, ring), p, type == 7 ? 0.75 : 1.0);
      }
      c.a = 1.0;
      canvas.At(x, y) = c;
    }
  }
  return canvas;
}

Canvas PaintSmoke(bool bomb) {
  const ImageFile& smokeFile = bomb ? kBombSmoke : kSmoke;
  Canvas canvas(smokeFile.width, smokeFile.height, Colour{0, 0, 0, 1});
  const Colour tint = bomb ? Colour{0.62, 0.22, 0.10, 1} : Colour{0.88, 0.88, 0.92, 1};
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const double dx = (x + 0.5) / canvas.Width() * 2.0 - 1.0;
      const double dy = (y + 0.5) / canvas.Height() * 2.0 - 1.0;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Billowy edge: the radius is pushed in and out by noise around the puff.
      const double n =
          PeriodicFbm((x + 0.5) / canvas.Width() * 6.0, (y + 0.5) / canvas.Height() * 6.0, 6, 4, bomb ? 17u : 5u);
      const double edge = r + (n - 0.5) * 0.35;
      const double falloff = Exp(-edge * edge * 4.5) * (1.0 - SmoothStep(0.8, 1.0, r));
      const double level = Clamp(falloff * (0.35 + 0.95 * n), 0.0, 1.0);
      canvas.At(x, y) = Colour{tint.r * level, tint.g * level, tint.b * level, Clamp(level * 1.4, 0.0, 1.0)};
    }
  }
  return canvas;
}

Canvas PaintBackdrop() {
  Canvas canvas(kBackdrop.width, kBackdrop.height);
  const Colour deep = Rgb255(8, 10, 26);
  const Colour mist = Rgb255(34, 44, 92);
  const Colour glow = Rgb255(70, 46, 110);
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const double u = (x + 0.5) / canvas.Width();
      const double v = (y + 0.5) / canvas.Height();
      // Slow clouds that repeat exactly at the texture's edges.
      const double cloud = PeriodicFbm(u * 4.0, v * 4.0, 4, 5, 31u);
      const double wisp = PeriodicFbm(u * 8.0 + 3.0, v * 8.0, 8, 3, 77u);
      Colour c = Mix(deep, mist, SmoothStep(0.35, 0.75, cloud));
      c = Mix(c, glow, SmoothStep(0.55, 0.85, wisp) * 0.45);
      // A faint lattice of hexagon-like cells, 8 across, for a sense of motion as the drum turns.
      const double gx = Fract(u * 8.0) - 0.5, gy = Fract(v * 8.0 + (std::floor(u * 8.0) * 0.5)) - 0.5;
      const double cell = std::max(std::fabs(gx) * 1.15 + std::fabs(gy) * 0.6, std::fabs(gy) * 1.2);
      const double line = SmoothStep(0.50, 0.57, cell) * (1.0 - SmoothStep(0.57, 0.64, cell));
      c = Mix(c, Rgb255(90, 120, 200), line * 0.18);
      // Sparse small stars.
      const double s = PeriodicNoise(u * 128.0, v * 128.0, 128, 901u);
      c = Mix(c, Rgb255(200, 210, 255), SmoothStep(0.93, 0.99, s) * 0.6);
      c.a = 1.0;
      canvas.At(x, y) = c;
    }
  }
  return canvas;
}

}  // namespace mediagen
