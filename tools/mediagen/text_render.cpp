// text_render.cpp -- FreeType glyph rendering into coverage masks; dilation and blur of masks
#include "tools/mediagen/text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace mediagen {

namespace {

FT_Face AsFace(void* p) { return static_cast<FT_Face>(p); }

// The size and matrix stay on the face and FT_Load_Glyph applies them, so they must be set before
// each load. The advance is transformed too and already includes the stretch.
void SetSize(FT_Face face, double pixelSize, double stretchX) {
  // FreeType takes 1/64 points, and at 72 dpi a point is a pixel: 20.5 becomes 1312.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.0)), 72, 72);
  FT_Matrix m;
  m.xx = static_cast<FT_Fixed>(std::lround(stretchX * 65536.0));
  m.xy = 0;
  m.yx = 0;
  m.yy = 0x10000;
  FT_Set_Transform(face, &m, nullptr);
}

}  // namespace

Mask Dilate(const Mask& mask, int radius) {
  Mask out(mask.width, mask.height);
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x) {
      double best = 0.0;
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
          const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
          if (d > radius + 0.5) continue;
          // Soft rim: the outermost half pixel counts in part.
          const double weight = std::min(1.0, radius + 0.5 - d + 0.5);
          // Reads only the source mask, so growth never feeds on itself. With radius 2, a pixel at
          // distance 2 counts fully, one at 2.24 counts 0.76, and one at 2.83 is skipped.
          best = std::max(best, mask.At(x + dx, y + dy) * weight);
        }
      out.Ref(x, y) = best;
    }
  return out;
}

Mask Blur(const Mask& mask, int radius) {
  Mask a = mask;
  // Pixels outside the mask read as 0 but still count in n, so coverage fades at the borders.
  const double n = 2.0 * radius + 1.0;
  // Rows then columns equal a square box at far fewer reads. The second pass turns the flat box
  // into a slope reaching 2 * radius: for radius 1, weights 1 2 3 2 1 over 9 along each axis.
  for (int pass = 0; pass < 2; ++pass) {
    Mask h(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        double s = 0.0;
        for (int d = -radius; d <= radius; ++d) s += a.At(x + d, y);
        h.Ref(x, y) = s / n;
      }
    Mask v(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        double s = 0.0;
        for (int d = -radius; d <= radius; ++d) s += h.At(x, y + d);
        v.Ref(x, y) = s / n;
      }
    a = v;
  }
  return a;
}

Font::Font(const std::string& path) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return;
  // Stored before the face is opened, so the destructor frees the library even if that fails.
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return;
  face_ = face;
}

Font::~Font() {
  // The face goes first, because closing the library also destroys its faces.
  if (face_) FT_Done_Face(AsFace(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

double Font::DrawGlyph(Mask& target, std::uint32_t codePoint, double penX, int baseline, double pixelSize,
                       double stretchX) const {
  if (!face_) return 0.0;
  FT_Face face = AsFace(face_);
  SetSize(face, pixelSize, stretchX);
  const FT_UInt index = FT_Get_Char_Index(face, codePoint);
  // Index 0 means the font lacks the character: nothing is drawn and the pen stays put.
  if (index == 0) return 0.0;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) return 0.0;
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  const int originX = static_cast<int>(std::lround(penX));
  for (unsigned row = 0; row < bm.rows; ++row)
    for (unsigned col = 0; col < bm.width; ++col) {
      const int x = originX + g->bitmap_left + static_cast<int>(col);
      // bitmap_top counts upwards from the baseline while mask rows grow downwards.
      const int y = baseline - g->bitmap_top + static_cast<int>(row);
      // Ref does no bounds check, so clipping must happen here.
      if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
      const double c = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col] / 255.0;
      // The maximum keeps overlapping glyphs from adding up past full coverage.
      target.Ref(x, y) = std::max(target.At(x, y), c);
    }
  return static_cast<double>(g->advance.x) / 64.0;
}

double Font::LineWidth(std::string_view text, double pixelSize, double stretchX) const {
  Mask scratch(1, 1);
  double pen = 0.0;
  for (char ch : text)
    pen += DrawGlyph(scratch, static_cast<unsigned char>(ch), -100000.0, -100000, pixelSize, stretchX);
  return pen;
}

void Font::DrawLine(Mask& target, std::string_view text, double penX, int baseline, double pixelSize,
                    double stretchX) const {
  // Kept fractional; only DrawGlyph rounds, so rounding errors don't build up along the line.
  double pen = penX;
  for (char ch : text) pen += DrawGlyph(target, static_cast<unsigned char>(ch), pen, baseline, pixelSize, stretchX);
}

}  // namespace mediagen
