// pictures_test.cpp -- the pictures show what the game relies on: glyphs in their cells, a pointer tip at the
// top-left pixel, smoke that is black where it must add nothing, textures that wrap without a seam
#include "tests/media/media_test_support.h"

#include "tools/mediagen/media_catalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace mediagen;
using media_test::Channel;

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

// Lit pixels (red above 64) of glyph cell c, and whether any of them touches the cell's border.
struct GlyphInk {
  int lit = 0;
  bool touchesBorder = false;
};

GlyphInk InkOf(const engine::ImageState& atlas, int code) {
  GlyphInk ink;
  const int x0 = (code % 16) * kGlyphCell, y0 = (code / 16) * kGlyphCell;
  for (int y = 0; y < kGlyphCell; ++y)
    for (int x = 0; x < kGlyphCell; ++x)
      if (Channel(atlas, x0 + x, y0 + y, 0) > 64) {
        ++ink.lit;
        if (x == 0 || y == 0 || x == kGlyphCell - 1 || y == kGlyphCell - 1) ink.touchesBorder = true;
      }
  return ink;
}

TEST_F(Pictures, FontAtlasHasEachGlyphInItsCell) {
  const engine::ImageState* atlas = media_test::LoadPicture(kFont.path);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(InkOf(*atlas, 0).lit, 0);
  EXPECT_EQ(InkOf(*atlas, 32).lit, 0);
  EXPECT_GT(InkOf(*atlas, 'A').lit, 100);  // column 1, row 4
  for (int c = 33; c < 127; ++c) {
    const GlyphInk ink = InkOf(*atlas, c);
    EXPECT_GT(ink.lit, 0) << "glyph " << c;
    EXPECT_FALSE(ink.touchesBorder) << "glyph " << c << " would bleed into its neighbour";
  }
  // Glyphs sit where the code says: 'W' is wider than 'i', '_' lies low, '^' high in the cell.
  const auto rowsLit = [&](int code, int fromRow, int toRow) {
    int lit = 0;
    for (int y = fromRow; y < toRow; ++y)
      for (int x = 0; x < kGlyphCell; ++x)
        lit += Channel(*atlas, (code % 16) * kGlyphCell + x, (code / 16) * kGlyphCell + y, 0) > 64;
    return lit;
  };
  EXPECT_EQ(rowsLit('_', 0, kGlyphCell / 2), 0);
  EXPECT_EQ(rowsLit('^', kGlyphCell / 2, kGlyphCell), 0);
  // The board shows glyphs unlit over black: the space between glyphs is black, glyph strokes white.
  EXPECT_EQ(Channel(*atlas, 0, 0, 0), 0);
  int brightest = 0;
  for (int y = 0; y < kGlyphCell; ++y)
    for (int x = 0; x < kGlyphCell; ++x)
      brightest = std::max(brightest, Channel(*atlas, kGlyphCell + x, 4 * kGlyphCell + y, 0));
  EXPECT_EQ(brightest, 255);
}

TEST_F(Pictures, PointerTipIsTheTopLeftPixel) {
  const engine::ImageState* cursor = media_test::LoadPicture(kMenuCursor.path);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(Channel(*cursor, 0, 0, 3), 255);
  EXPECT_EQ(Channel(*cursor, cursor->width - 1, 0, 3), 0);
  EXPECT_EQ(Channel(*cursor, 0, cursor->height - 1, 3), 0);
  EXPECT_EQ(Channel(*cursor, cursor->width - 1, cursor->height - 1, 3), 0);
}

struct Average {
  double r = 0, g = 0, b = 0;
};

Average AverageColour(const engine::ImageState& image) {
  Average a;
  const double n = static_cast<double>(image.width) * image.height;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      a.r += Channel(image, x, y, 0) / n;
      a.g += Channel(image, x, y, 1) / n;
      a.b += Channel(image, x, y, 2) / n;
    }
  return a;
}

TEST_F(Pictures, SmokeIsBlackAtTheEdgesAndTheBombsIsDarkerAndRedder) {
  const engine::ImageState* smoke = media_test::LoadPicture(kSmoke.path, 1);
  const engine::ImageState* bomb = media_test::LoadPicture(kBombSmoke.path, 2);
  ASSERT_NE(smoke, nullptr);
  ASSERT_NE(bomb, nullptr);
  for (const engine::ImageState* puff : {smoke, bomb}) {
    // An additive blend adds the colour: the square's border must add nothing, its middle must show.
    for (int i = 0; i < puff->width; ++i)
      for (int edge : {0, puff->height - 1}) {
        for (int ch = 0; ch < 3; ++ch) {
          EXPECT_EQ(Channel(*puff, i, edge, ch), 0);
          EXPECT_EQ(Channel(*puff, edge, i, ch), 0);
        }
      }
    EXPECT_GT(Channel(*puff, puff->width / 2, puff->height / 2, 0), 60);
  }
  const Average s = AverageColour(*smoke), b = AverageColour(*bomb);
  EXPECT_LT(b.r + b.g + b.b, s.r + s.g + s.b);
  EXPECT_GT(b.r / (b.g + 1.0), 1.5 * s.r / (s.g + 1.0));
}

// Largest colour step between neighbouring columns inside the picture, and the step across its u edge.
void ColumnSteps(const engine::ImageState& image, double& inside, double& acrossEdge) {
  const auto step = [&](int xa, int xb) {
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
      for (int ch = 0; ch < 3; ++ch) sum += std::abs(Channel(image, xa, y, ch) - Channel(image, xb, y, ch));
    return sum / image.height;
  };
  inside = 0;
  for (int x = 0; x + 1 < image.width; ++x) inside = std::max(inside, step(x, x + 1));
  acrossEdge = step(image.width - 1, 0);
}

TEST_F(Pictures, BackdropAndBallTexturesWrapInUWithoutASeam) {
  std::vector<std::string_view> wrapping(kBallTextures.begin(), kBallTextures.end());
  wrapping.push_back(kBackdrop.path);
  for (std::string_view path : wrapping) {
    const engine::ImageState* image = media_test::LoadPicture(path);
    ASSERT_NE(image, nullptr) << path;
    double inside = 0, edge = 0;
    ColumnSteps(*image, inside, edge);
    EXPECT_LE(edge, inside) << path;
  }
  // The backdrop also repeats along v (the drum shows it twice along its length).
  const engine::ImageState* back = media_test::LoadPicture(kBackdrop.path);
  double rowStep = 0, maxRowStep = 0;
  for (int y = 0; y + 1 <= back->height; ++y) {
    double sum = 0;
    const int next = (y + 1) % back->height;
    for (int x = 0; x < back->width; ++x)
      for (int ch = 0; ch < 3; ++ch) sum += std::abs(Channel(*back, x, y, ch) - Channel(*back, x, next, ch));
    if (next == 0)
      rowStep = sum / back->width;
    else
      maxRowStep = std::max(maxRowStep, sum / back->width);
  }
  EXPECT_LE(rowStep, maxRowStep);
}

TEST_F(Pictures, BallTexturesAreTellApartAndBrightExceptBlackAndBomb) {
  std::vector<Average> colours;
  for (std::size_t t = 0; t < kBallTextures.size(); ++t) {
    const engine::ImageState* image = media_test::LoadPicture(kBallTextures[t], static_cast<int>(t) + 1);
    ASSERT_NE(image, nullptr);
    colours.push_back(AverageColour(*image));
  }
  for (std::size_t a = 0; a < colours.size(); ++a)
    for (std::size_t b = a + 1; b < colours.size(); ++b) {
      const double d = std::fabs(colours[a].r - colours[b].r) + std::fabs(colours[a].g - colours[b].g) +
                       std::fabs(colours[a].b - colours[b].b);
      EXPECT_GT(d, 25.0) << kBallTextures[a] << " looks like " << kBallTextures[b];
    }
  constexpr std::size_t kBlack = 7, kBomb = 10;
  for (std::size_t t = 0; t < colours.size(); ++t) {
    const double brightest = std::max({colours[t].r, colours[t].g, colours[t].b});
    if (t == kBlack || t == kBomb)
      EXPECT_LT(brightest, 90.0) << kBallTextures[t];
    else
      EXPECT_GT(brightest, 120.0) << kBallTextures[t];
  }
}

TEST_F(Pictures, MenuButtonsAreOpaqueInTheMiddleAndClearAtTheCorners) {
  for (const auto& set : {kPlayButton, kHiScoreButton, kQuitButton}) {
    for (std::string_view path : set) {
      const engine::ImageState* button = media_test::LoadPicture(path);
      ASSERT_NE(button, nullptr) << path;
      EXPECT_EQ(Channel(*button, 0, 0, 3) < 128, true) << path;
      EXPECT_EQ(Channel(*button, button->width / 2, button->height / 2, 3), 255) << path;
    }
  }
}

}  // namespace
