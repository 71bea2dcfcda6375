// canvas.h -- a floating-point RGBA picture that the generator paints into before it is quantised to PNG
#pragma once

#include "tools/mediagen/png_writer.h"

#include <string>
#include <vector>

namespace mediagen {

/// Linear 0..1 colour with straight (not premultiplied) alpha.
struct Colour {
  double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
};

/// Mixes a and b: t = 0 gives a, t = 1 gives b (alpha included).
Colour Mix(const Colour& a, const Colour& b, double t);
/// Colour from 0..255 components.
Colour Rgb255(int r, int g, int b, int a = 255);
/// Colour from hue (0..1 around the wheel), saturation and value.
Colour Hsv(double hue, double saturation, double value);

class Canvas {
 public:
  Canvas(int width, int height, const Colour& fill = Colour{0, 0, 0, 0});

  int Width() const { return width_; }
  int Height() const { return height_; }
  const Colour& At(int x, int y) const { return pixels_[Index(x, y)]; }
  Colour& At(int x, int y) { return pixels_[Index(x, y)]; }

  /// Paints c over pixel (x, y) with coverage 0..1 times c's alpha ("over" compositing); ignores pixels outside.
  void Blend(int x, int y, const Colour& c, double coverage);
  /// Adds c x amount to the colour channels of pixel (x, y), alpha unchanged.
  void Add(int x, int y, const Colour& c, double amount);
  /// Paints a canvas over this one with its top-left corner at (x, y).
  void Draw(const Canvas& source, int x, int y, double opacity = 1.0);

  /// Quantises to 8 bits per channel in the given PNG layout (grey takes the red channel).
  std::vector<std::uint8_t> Quantise(PngColour colour) const;
  /// Encodes and writes the picture; answers false when the file cannot be written.
  bool Save(const std::string& path, PngColour colour) const;

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int width_;
  int height_;
  std::vector<Colour> pixels_;
};

}  // namespace mediagen
