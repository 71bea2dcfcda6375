// generate_text.cpp -- the glyph atlas and the menu pictures (title, buttons, game over, pointer)
#include "tools/mediagen/canvas.h"
#include "tools/mediagen/det_math.h"
#include "tools/mediagen/generators.h"
#include "tools/mediagen/media_catalog.h"
#include "tools/mediagen/text_render.h"

#include <cmath>

namespace mediagen {

namespace {

// Glyph cells are square in the atlas but the text boards show them about 0.45 times as wide as high, so the
// glyphs are drawn 1.8 times wider than normal; the board squeezes them back to slightly condensed letters.
constexpr double kGlyphStretch = 1.8;
constexpr double kGlyphPixels = 50.0;  // em size in the 64-pixel cell
constexpr int kGlyphBaseline = 48;     // from the cell's top; room above for accents, below for descenders
constexpr int kGlyphMargin = 2;        // kept clear at each cell edge so filtering never bleeds into a neighbour

// Latin-1 glyphs with a visible shape; the control codes, space and no-break space stay blank.
bool HasGlyph(int code) { return (code > 32 && code < 127) || code > 160; }

// Signed distance (pixels, negative inside) from (x, y) to a rounded rectangle.
double RoundedRectDistance(double x, double y, double x0, double y0, double x1, double y1, double radius) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

double CoverageFromDistance(double d) { return Clamp(0.5 - d, 0.0, 1.0); }

// Paints a mask onto the canvas with a vertical gradient from `top` to `bottom` over rows y0..y1.
void FillMask(Canvas& canvas, const Mask& mask, const Colour& top, const Colour& bottom, double y0, double y1,
              double opacity = 1.0) {
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const double m = mask.At(x, y);
      if (m <= 0.0) continue;
      canvas.Blend(x, y, Mix(top, bottom, Clamp((y - y0) / (y1 - y0), 0.0, 1.0)), m * opacity);
    }
}

// Text with a dark outline and a soft drop shadow, centred horizontally in the canvas.
void DrawTitleText(Canvas& canvas, const Font& font, std::string_view text, double pixelSize, int baseline,
                   const Colour& top, const Colour& bottom, int outline, double xOffset = 0.0, int yOffset = 0) {
  Mask glyphs(canvas.Width(), canvas.Height());
  const double width = font.LineWidth(text, pixelSize, 1.0);
  font.DrawLine(glyphs, text, (canvas.Width() - width) / 2.0 + xOffset, baseline + yOffset, pixelSize, 1.0);
  const Mask rim = Dilate(glyphs, outline);
  const Mask shadow = Blur(Dilate(glyphs, outline + 1), 3);
  Mask shifted(canvas.Width(), canvas.Height());
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) shifted.Ref(x, y) = shadow.At(x - 3, y - 4);
  FillMask(canvas, shifted, Colour{0, 0, 0, 0.75}, Colour{0, 0, 0, 0.75}, 0, 1);
  FillMask(canvas, rim, Rgb255(20, 16, 40), Rgb255(10, 8, 24), 0, 1);
  const double capTop = baseline + yOffset - pixelSize * 0.73;
  FillMask(canvas, glyphs, top, bottom, capTop, baseline + yOffset);
  // A gloss line across the upper half of the letters.
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const double t = (y - capTop) / (baseline + yOffset - capTop);
      if (t < 0.0 || t > 0.45) continue;
      canvas.Blend(x, y, Colour{1, 1, 1, 1}, glyphs.At(x, y) * (0.45 - t) * 0.9);
    }
}

// A small glossy ball as a picture decoration, in one of the game's colours.
void DrawBall(Canvas& canvas, double cx, double cy, double radius, const Colour& body) {
  for (int y = static_cast<int>(cy - radius - 2); y <= static_cast<int>(cy + radius + 2); ++y)
    for (int x = static_cast<int>(cx - radius - 2); x <= static_cast<int>(cx + radius + 2); ++x) {
      const double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double cover = CoverageFromDistance((r - 1.0) * radius);
      if (cover <= 0.0) continue;
      const double shade =
          0.55 + 0.45 * Clamp(1.0 - std::sqrt((dx + 0.35) * (dx + 0.35) + (dy + 0.4) * (dy + 0.4)) * 0.8, 0.0, 1.0);
      Colour c{body.r * shade, body.g * shade, body.b * shade, 1.0};
      const double hl = 1.0 - SmoothStep(0.0, 0.3, std::sqrt((dx + 0.35) * (dx + 0.35) + (dy + 0.45) * (dy + 0.45)));
      c = Mix(c, Colour{1, 1, 1, 1}, hl * 0.9);
      canvas.Blend(x, y, c, cover);
    }
}

struct ButtonLook {
  Colour top, bottom, border, text;
  double glow;    // 0..1 light around the panel
  int pressDrop;  // pixels the face sinks when pressed
};

Canvas MakeButton(const Font& font, int width, std::string_view label, const ButtonLook& look) {
  Canvas canvas(width, kButtonHeight);
  const double inset = 4.0;
  const double x0 = inset, y0 = inset + look.pressDrop * 0.5, x1 = width - inset,
               y1 = kButtonHeight - inset + look.pressDrop * 0.5;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double d = RoundedRectDistance(px, py, x0, y0, x1, y1, 16.0);
      // Glow outside the panel for the hover look.
      if (look.glow > 0.0 && d > 0.0) canvas.Blend(x, y, Rgb255(120, 220, 255), look.glow * Exp(-d * 0.9));
      const double cover = CoverageFromDistance(d);
      if (cover <= 0.0) continue;
      const double t = Clamp((py - y0) / (y1 - y0), 0.0, 1.0);
      Colour c = Mix(look.top, look.bottom, t);
      if (t < 0.48) c = Mix(c, Colour{1, 1, 1, 1}, (0.48 - t) * 0.35);  // glassy upper half
      c = Mix(look.border, c, CoverageFromDistance(d + 3.0));           // a light rim 3 pixels wide
      canvas.Blend(x, y, c, cover);
    }
  Mask glyphs(width, kButtonHeight);
  const double size = 34.0;
  const double textWidth = font.LineWidth(label, size, 1.0);
  const int baseline = kButtonHeight / 2 + 12 + look.pressDrop;
  font.DrawLine(glyphs, label, (width - textWidth) / 2.0, baseline, size, 1.0);
  Mask shadow(width, kButtonHeight);
  const Mask soft = Blur(glyphs, 1);
  for (int y = 0; y < kButtonHeight; ++y)
    for (int x = 0; x < width; ++x) shadow.Ref(x, y) = soft.At(x - 2, y - 2);
  FillMask(canvas, shadow, Colour{0, 0, 0, 0.8}, Colour{0, 0, 0, 0.8}, 0, 1);
  FillMask(canvas, glyphs, look.text, look.text, 0, 1);
  return canvas;
}

bool SaveButtonSet(const std::string& dir, const Font& font, const std::array<std::string_view, 3>& files, int width,
                   std::string_view label) {
  const ButtonLook normal{
      Rgb255(52, 96, 190), Rgb255(18, 34, 96), Rgb255(150, 190, 255), Rgb255(255, 255, 255), 0.0, 0};
  const ButtonLook hover{
      Rgb255(80, 150, 245), Rgb255(30, 64, 160), Rgb255(220, 245, 255), Rgb255(255, 236, 120), 0.55, 0};
  const ButtonLook pressed{
      Rgb255(24, 48, 120), Rgb255(40, 80, 170), Rgb255(120, 160, 230), Rgb255(230, 230, 240), 0.0, 3};
  bool ok = true;
  ok &= MakeButton(font, width, label, normal).Save(dir + std::string(files[0]), PngColour::Rgba);
  ok &= MakeButton(font, width, label, hover).Save(dir + std::string(files[1]), PngColour::Rgba);
  ok &= MakeButton(font, width, label, pressed).Save(dir + std::string(files[2]), PngColour::Rgba);
  return ok;
}

Canvas MakeTitle(const Font& font) {
  Canvas canvas(kTitle.width, kTitle.height);
  // A row of the game's balls behind the lower edge of the name.
  const Colour balls[] = {Rgb255(232, 32, 28),  Rgb255(255, 222, 24), Rgb255(40, 214, 52),
                          Rgb255(24, 226, 238), Rgb255(36, 92, 255),  Rgb255(238, 50, 226),
                          Rgb255(232, 32, 28),  Rgb255(255, 222, 24), Rgb255(40, 214, 52)};
  for (int i = 0; i < 9; ++i) DrawBall(canvas, 48.0 + i * 52.0, 190.0 + (i % 2) * 6.0, 22.0, balls[i]);
  DrawTitleText(canvas, font, "Tollivane", 100.0, 140, Rgb255(255, 236, 120), Rgb255(255, 120, 24), 6);
  return canvas;
}

Canvas MakeGameOver(const Font& font) {
  Canvas canvas(kGameOver.width, kGameOver.height);
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      const double d = RoundedRectDistance(x + 0.5, y + 0.5, 8, 8, kGameOver.width - 8, kGameOver.height - 8, 28.0);
      const double cover = CoverageFromDistance(d);
      if (cover <= 0.0) continue;
      const Colour panel =
          CoverageFromDistance(d + 3.0) > 0.5 ? Colour{0.04, 0.03, 0.10, 0.72} : Colour{0.9, 0.4, 0.2, 0.9};
      canvas.Blend(x, y, panel, cover);
    }
  DrawTitleText(canvas, font, "Game over", 100.0, 150, Rgb255(255, 214, 90), Rgb255(230, 40, 24), 6);
  return canvas;
}

// The pointer: an arrow whose tip is the top-left pixel, white with a black rim, transparent around it.
Canvas MakePointer() {
  Canvas canvas(kMenuCursor.width, kMenuCursor.height);
  const double pts[][2] = {{0, 0}, {0, 23}, {6, 17.5}, {10.5, 27}, {14, 25.5}, {9.8, 16.5}, {17, 16.5}};
  const int n = 7;
  const auto inside = [&](double px, double py) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      if ((pts[i][1] > py) != (pts[j][1] > py) &&
          px < (pts[j][0] - pts[i][0]) * (py - pts[i][1]) / (pts[j][1] - pts[i][1]) + pts[i][0])
        in = !in;
    }
    return in;
  };
  Mask fill(canvas.Width(), canvas.Height());
  constexpr int kSamples = 4;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
      fill.Ref(x, y) = static_cast<double>(hits) / (kSamples * kSamples);
    }
  // The rim grows outward only to the right and below, so the tip pixel stays the arrow's own.
  Mask rim(canvas.Width(), canvas.Height());
  const Mask grown = Dilate(fill, 1);
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) rim.Ref(x, y) = grown.At(x, y);
  FillMask(canvas, rim, Colour{0, 0, 0, 1}, Colour{0, 0, 0, 1}, 0, 1);
  // Shrunk white body inside the black rim.
  Mask body(canvas.Width(), canvas.Height());
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      double m = fill.At(x, y);
      for (int d = 0; d < 4; ++d) {
        static constexpr int kDx[] = {1, -1, 0, 0}, kDy[] = {0, 0, 1, -1};
        m = std::min(m, x + kDx[d] < 0 || y + kDy[d] < 0 ? m : fill.At(x + kDx[d], y + kDy[d]));
      }
      body.Ref(x, y) = m;
    }
  FillMask(canvas, body, Rgb255(255, 255, 255), Rgb255(200, 214, 240), 0, 28);
  // Make the tip pixel fully opaque: the game places the picture with this pixel at the pointer.
  canvas.At(0, 0) = Colour{1, 1, 1, 1};
  return canvas;
}

}  // namespace

bool GenerateFont(const std::string& mediaDir, const FontFiles& fonts) {
  const Font font(fonts.mono);
  if (!font.Ok()) return false;
  Mask atlas(kFont.width, kFont.height);
  for (int code = 0; code < 256; ++code) {
    if (!HasGlyph(code)) continue;
    Mask cell(kGlyphCell, kGlyphCell);
    const double advance = font.LineWidth(std::string(1, static_cast<char>(code)), kGlyphPixels, kGlyphStretch);
    font.DrawGlyph(cell, static_cast<std::uint32_t>(code), (kGlyphCell - advance) / 2.0, kGlyphBaseline, kGlyphPixels,
                   kGlyphStretch);
    const int cx = (code % 16) * kGlyphCell, cy = (code / 16) * kGlyphCell;
    for (int y = kGlyphMargin; y < kGlyphCell - kGlyphMargin; ++y)
      for (int x = kGlyphMargin; x < kGlyphCell - kGlyphMargin; ++x) atlas.Ref(cx + x, cy + y) = cell.At(x, y);
  }
  Canvas canvas(kFont.width, kFont.height, Colour{0, 0, 0, 1});
  for (int y = 0; y < kFont.height; ++y)
    for (int x = 0; x < kFont.width; ++x) {
      const double a = atlas.At(x, y);
      canvas.At(x, y) = Colour{a, a, a, 1.0};
    }
  return canvas.Save(mediaDir + "/" + std::string(kFont.path), PngColour::Grey);
}

bool GenerateMenuPictures(const std::string& mediaDir, const FontFiles& fonts) {
  const Font font(fonts.sans);
  if (!font.Ok()) return false;
  const std::string dir = mediaDir + "/";
  bool ok = true;
  ok &= MakePointer().Save(dir + std::string(kMenuCursor.path), PngColour::Rgba);
  ok &= MakeTitle(font).Save(dir + std::string(kTitle.path), PngColour::Rgba);
  ok &= SaveButtonSet(dir, font, kPlayButton, kWideButtonWidth, "Play");
  ok &= SaveButtonSet(dir, font, kHiScoreButton, kWideButtonWidth, "High scores");
  ok &= SaveButtonSet(dir, font, kQuitButton, kQuitButtonWidth, "Quit");
  ok &= MakeGameOver(font).Save(dir + std::string(kGameOver.path), PngColour::Rgba);
  return ok;
}

}  // namespace mediagen
