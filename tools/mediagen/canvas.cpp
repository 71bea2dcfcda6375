// canvas.cpp -- compositing and quantisation of the generator's pictures
#include "tools/mediagen/canvas.h"

#include "tools/mediagen/det_math.h"

#include <cmath>

namespace mediagen {

// Composites floating-point colours into a pixel buffer and turns the result into PNG bytes.
// Colours are stored with straight alpha, not multiplied in. Drawing one canvas onto another goes
// through Blend pixel by pixel, and points outside are skipped, so a source may hang over an edge.
// Colour channels may pass 1 while drawing; they are clamped when Save has them quantised for the
// encoder.
Colour Mix(const Colour& a, const Colour& b, double t) {
  return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour Rgb255(int r, int g, int b, int a) { return Colour{r / 255.0, g / 255.0, b / 255.0, a / 255.0}; }

Colour Hsv(double hue, double saturation, double value) {
  // Hue counts in turns and wraps. Hue 0.25 at full saturation and value gives h = 1.5, sector 1,
  // f = 0.5, and so (0.5, 1, 0).
  const double h = Fract(hue) * 6.0;
  const int sector = static_cast<int>(std::floor(h));
  const double f = h - sector;
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - saturation * f);
  const double t = value * (1.0 - saturation * (1.0 - f));
  switch (sector) {
    case 0:
      return {value, t, p, 1.0};
    case 1:
      return {q, value, p, 1.0};
    case 2:
      return {p, value, t, 1.0};
    case 3:
      return {p, q, value, 1.0};
    case 4:
      return {t, p, value, 1.0};
    default:
      return {value, p, q, 1.0};
  }
}

Canvas::Canvas(int width, int height, const Colour& fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Canvas::Blend(int x, int y, const Colour& c, double coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Colour& d = pixels_[Index(x, y)];
  const double sa = Clamp(c.a * coverage, 0.0, 1.0);
  if (sa <= 0.0) return;
  // Dividing by the combined alpha keeps colours straight: over a fully transparent pixel the
  // result is exactly the source colour, with no dark fringe.
  const double outA = sa + d.a * (1.0 - sa);
  if (outA <= 0.0) return;
  d.r = (c.r * sa + d.r * d.a * (1.0 - sa)) / outA;
  d.g = (c.g * sa + d.g * d.a * (1.0 - sa)) / outA;
  d.b = (c.b * sa + d.b * d.a * (1.0 - sa)) / outA;
  d.a = outA;
}

// Leaves alpha alone, so light added to a transparent pixel stays transparent.
void Canvas::Add(int x, int y, const Colour& c, double amount) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Colour& d = pixels_[Index(x, y)];
  d.r += c.r * amount;
  d.g += c.g * amount;
  d.b += c.b * amount;
}

void Canvas::Draw(const Canvas& source, int x, int y, double opacity) {
  for (int sy = 0; sy < source.Height(); ++sy)
    for (int sx = 0; sx < source.Width(); ++sx) Blend(x + sx, y + sy, source.At(sx, sy), opacity);
}

std::vector<std::uint8_t> Canvas::Quantise(PngColour colour) const {
  const int channels = PngChannels(colour);
  std::vector<std::uint8_t> out;
  out.reserve(pixels_.size() * static_cast<std::size_t>(channels));
  // Rounds to the nearest step: 0.5 becomes 128.
  const auto q = [](double v) { return static_cast<std::uint8_t>(std::floor(Clamp(v, 0.0, 1.0) * 255.0 + 0.5)); };
  for (const Colour& c : pixels_) {
    out.push_back(q(c.r));
    // A single-channel picture takes its value from red alone.
    if (channels >= 3) {
      out.push_back(q(c.g));
      out.push_back(q(c.b));
    }
    if (channels == 4) out.push_back(q(c.a));
  }
  return out;
}

bool Canvas::Save(const std::string& path, PngColour colour) const {
  const std::vector<std::uint8_t> png = EncodePng(width_, height_, colour, Quantise(colour));
  return !png.empty() && WriteFileBytes(path, png);
}

}  // namespace mediagen
