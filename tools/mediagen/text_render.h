// text_render.h -- FreeType glyphs as coverage masks, and the mask operations the pictures are drawn with
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mediagen {

/// Coverage 0..1 per pixel.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<double> cover;

  Mask() = default;
  Mask(int w, int h) : width(w), height(h), cover(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0) {}
  double At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.0;
    return cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  double& Ref(int x, int y) {
    return cover[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

/// Each pixel takes the largest coverage within `radius` pixels (a round brush), for outlines.
Mask Dilate(const Mask& mask, int radius);
/// Box blur of `radius` pixels run twice: a soft shadow or glow.
Mask Blur(const Mask& mask, int radius);

/// One TrueType face. Glyphs are drawn unhinted, so the result does not depend on hinting settings.
class Font {
 public:
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool Ok() const { return face_ != nullptr; }

  /// A glyph's coverage drawn into `target` with its origin (pen position on the baseline) at (penX, baseline),
  /// at `pixelSize` pixels per em, widened by `stretchX`. Answers the advance in pixels; 0 when missing.
  double DrawGlyph(Mask& target, std::uint32_t codePoint, double penX, int baseline, double pixelSize,
                   double stretchX) const;
  /// Width in pixels of a line of Latin-1 text at this size.
  double LineWidth(std::string_view text, double pixelSize, double stretchX) const;
  /// Draws a line of Latin-1 text with its left end at penX on the baseline.
  void DrawLine(Mask& target, std::string_view text, double penX, int baseline, double pixelSize,
                double stretchX) const;

 private:
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
};

}  // namespace mediagen
