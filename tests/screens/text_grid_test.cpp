// text_grid_test.cpp -- text boards: quad geometry, cell layout, right-aligned glyph scrolls, clean-up.
#include "screens/text_grid.h"

#include "media_fixtures.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"

#include <cmath>
#include <memory>
#include <vector>

namespace screens_test {
namespace {

// Builds text boards on a headless engine and reads the engine's objects back to check quad
// geometry, cell layout, row text and clean-up. The tests make a board through the fixture or
// directly, write rows with SetRowText, and turn each cell's texture scroll back into a glyph code
// to compare with the expected characters. Object and image numbers are written out literally, so
// they hold only on an engine that starts empty. Tests that build boards in a loop therefore reset
// the engine before each one.
class TextGridTest : public ScreensTest {
 protected:
  // A board on an empty engine: its font is image 1 and its cells are objects 1, 2, ... row by row.
  std::unique_ptr<TextGrid> MakeBoard(int columns, int rows, Vec4 position = Vec4(0, 0, 0, 1),
                                      Vec4 rotation = Vec4(0, 0, 0, 1), float width = 0.5f, float height = 1.0f,
                                      float gap = 0.2f) {
    return std::make_unique<TextGrid>(columns, rows, width, height, gap, media.Png("font.png", 256, 256), position,
                                      rotation);
  }
  // The glyph code a cell now shows, read from its texture scroll (u = column / 16, v = row / 16).
  static int Glyph(int object) {
    const engine::ObjectState* state = engine::Object(object);
    // No glyph code is negative, so a missing cell fails the comparison instead of passing as the
    // blank glyph 0.
    if (state == nullptr) return -1;
    // Rounding absorbs float error in the sixteenths. For 'b' (98) the scrolls are v = 0.375 and u
    // = 0.125, giving 6 * 16 + 2.
    return static_cast<int>(std::lround(state->uvScrollV * 16.0f)) * 16 +
           static_cast<int>(std::lround(state->uvScrollU * 16.0f));
  }
  static std::vector<int> RowGlyphs(int columns, int row) {
    std::vector<int> glyphs;
    // Objects count from 1, so row 7 of a 3-column board starts at object 22. This holds only for
    // the first board on the engine.
    for (int j = 0; j < columns; ++j) glyphs.push_back(Glyph(row * columns + j + 1));
    return glyphs;
  }
  static std::vector<int> Codes(const std::string& text) {
    std::vector<int> codes;
    // Plain char may be signed: without the cast byte 0xC8 could become -56 instead of 200 and
    // never match Glyph.
    for (char c : text) codes.push_back(static_cast<unsigned char>(c));
    return codes;
  }
};

TEST_F(TextGridTest, QuadCoversGlyphZeroAndFacesMinusZ) {
  const auto board = MakeBoard(2, 1, Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1), 0.4f, 1.0f, 0.2f);
  // The quad was built in block 1 as mesh 1; both are gone once the cells hold their copies.
  EXPECT_EQ(MemoryBlockExists(1), 0);
  EXPECT_EQ(MeshExists(1), 0);
  const engine::ObjectState* cell = engine::Object(1);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->mesh.indices.size(), 6u);
  struct Corner {
    float x, y, u, v;
  };
  // Corners lie at half the width and height (0.2 and 0.5) around the centre, and the gap adds
  // nothing to the quad. One atlas cell spans 1/16 = 0.0625, with v growing downwards. Both
  // triangles run clockwise with x to the right and y up.
  const Corner expected[6] = {{-0.2f, 0.5f, 0, 0}, {0.2f, -0.5f, 0.0625f, 0.0625f}, {-0.2f, -0.5f, 0, 0.0625f},
                              {-0.2f, 0.5f, 0, 0}, {0.2f, 0.5f, 0.0625f, 0},        {0.2f, -0.5f, 0.0625f, 0.0625f}};
  for (int k = 0; k < 6; ++k) {
    // Going through the indices checks the drawn triangles however the vertices are shared, and
    // at() throws on an index out of range.
    const engine::Vertex& vertex = cell->mesh.vertices.at(cell->mesh.indices[static_cast<std::size_t>(k)]);
    EXPECT_FLOAT_EQ(vertex.position.x, expected[k].x) << k;
    EXPECT_FLOAT_EQ(vertex.position.y, expected[k].y) << k;
    EXPECT_FLOAT_EQ(vertex.position.z, 0.0f) << k;
    EXPECT_FLOAT_EQ(vertex.u, expected[k].u) << k;
    EXPECT_FLOAT_EQ(vertex.v, expected[k].v) << k;
    EXPECT_FLOAT_EQ(vertex.normal.z, -1.0f) << k;
    EXPECT_EQ(vertex.colour, 0xFFFFFFFFu) << k;
  }
  EXPECT_EQ(cell->image, 1);
  EXPECT_FALSE(cell->lighting);
  EXPECT_FLOAT_EQ(cell->uvScrollU, 0.0f);
  EXPECT_FLOAT_EQ(cell->uvScrollV, 0.0f);
}

TEST_F(TextGridTest, CellsRunAlongXAndDownYFromTheTopLeftCentre) {
  const auto board = MakeBoard(3, 2, Vec4(-3.8f, 6.2f, -1.5f, 1), Vec4(0, 0, 0, 1), 0.5f, 1.0f, 0.2f);
  EXPECT_EQ(engine::ObjectNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int object = i * 3 + j + 1;
      // The step is size plus gap: 0.5 + 0.2 across and 1.0 + 0.2 down, so object 6 sits at x =
      // -2.4, y = 5.0.
      EXPECT_NEAR(GetObjectPositionX(object), -3.8f + 0.7f * static_cast<float>(j), 1e-5f) << object;
      EXPECT_NEAR(GetObjectPositionY(object), 6.2f - 1.2f * static_cast<float>(i), 1e-5f) << object;
      EXPECT_NEAR(GetObjectPositionZ(object), -1.5f, 1e-5f) << object;
    }
  }
}

// A turned board keeps every quad in its plane: the next cell along a row or down a column lies where the
// cell's own transform carries the step.
TEST_F(TextGridTest, TurnedBoardKeepsItsCellsInThePlaneOfTheirQuads) {
  const Vec4 rotations[] = {Vec4(0, -50, 0, 1), Vec4(65, 0, 0, 1)};
  for (const Vec4& rotation : rotations) {
    // The previous board is destroyed at the end of its pass, before this reset, so its clean-up
    // never touches the new board's objects.
    headless::Reset();
    const auto board = MakeBoard(2, 2, Vec4(-8.2f, 4.2f, -3.9f, 1), rotation, 0.36f, 0.84f, 0.1f);
    const engine::ObjectState* first = engine::Object(1);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->anglesDegrees.x, rotation.x);
    EXPECT_FLOAT_EQ(first->anglesDegrees.y, rotation.y);
    EXPECT_FLOAT_EQ(first->anglesDegrees.z, 0.0f);
    const engine::Matrix4 world = engine::ObjectWorldMatrix(1);
    // The steps are 0.36 + 0.1 and 0.84 + 0.1 in the first cell's own space. With two columns,
    // object 2 is its neighbour in the row and object 3 the cell below.
    const engine::Vec3 along = engine::TransformPoint({0.46f, 0, 0}, world);
    const engine::Vec3 down = engine::TransformPoint({0, -0.94f, 0}, world);
    EXPECT_NEAR(along.x, GetObjectPositionX(2), 1e-4f);
    EXPECT_NEAR(along.y, GetObjectPositionY(2), 1e-4f);
    EXPECT_NEAR(along.z, GetObjectPositionZ(2), 1e-4f);
    EXPECT_NEAR(down.x, GetObjectPositionX(3), 1e-4f);
    EXPECT_NEAR(down.y, GetObjectPositionY(3), 1e-4f);
    EXPECT_NEAR(down.z, GetObjectPositionZ(3), 1e-4f);
  }
}

TEST_F(TextGridTest, RowTextIsRightAlignedAndCutToTheRow) {
  struct Case {
    int columns;
    std::string before;  // written first, to show that every cell is rewritten
    std::string text;
    std::vector<int> glyphs;
  };
  // Unused cells hold glyph 0, not a space, so a written space is told apart from padding by its
  // code 32.
  std::vector<int> spaceLast(10, 0);
  spaceLast[9] = 32;
  const std::vector<int> highScores = Codes("HIGH  SCORES");
  const std::vector<int> cut = Codes("ABCDEFGHIJKL");
  // Short text is padded on the left: "42" in four columns fills the last two. Text that is too
  // long keeps its beginning, so sixteen letters in twelve columns end at L. Writing "GO!" twice
  // shows that scrolls do not add up.
  const Case cases[] = {
      {10, "1234567890", "", std::vector<int>(10, 0)},
      {10, "", " ", spaceLast},
      {4, "", "42", {0, 0, '4', '2'}},
      {4, "WXYZ", "7", {0, 0, 0, '7'}},
      {12, "", "HIGH  SCORES", highScores},
      {12, "", "ABCDEFGHIJKLMNOP", cut},
      {3, "", "GO!", {'G', 'O', '!'}},
      {3, "GO!", "GO!", {'G', 'O', '!'}},
      {2, "", std::string("\xC8\xFF", 2), {200, 255}},
  };
  for (const Case& c : cases) {
    headless::Reset();
    const auto board = MakeBoard(c.columns, 1);
    board->SetRowText(0, c.before);
    board->SetRowText(0, c.text);
    EXPECT_EQ(RowGlyphs(c.columns, 0), c.glyphs) << '"' << c.text << '"';
  }
}

TEST_F(TextGridTest, GlyphCodeSelectsAtlasColumnAndRow) {
  const auto board = MakeBoard(1, 1);
  board->SetRowText(0, std::string(1, static_cast<char>(200)));
  // 200 = 12 * 16 + 8, hence column 8 and row 12.
  EXPECT_FLOAT_EQ(engine::Object(1)->uvScrollU, 8.0f / 16.0f);
  EXPECT_FLOAT_EQ(engine::Object(1)->uvScrollV, 12.0f / 16.0f);
  board->SetRowText(0, "!");  // 33: column 1, row 2; the old offset is taken off first
  EXPECT_FLOAT_EQ(engine::Object(1)->uvScrollU, 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(engine::Object(1)->uvScrollV, 2.0f / 16.0f);
}

TEST_F(TextGridTest, RowsOutsideTheBoardAreIgnored) {
  const auto board = MakeBoard(3, 8);
  board->SetRowText(7, "abc");
  // Covers a negative row, the first row past the end and one far beyond. Row 7 is written
  // beforehand, so a call clamped to the last row would show up as "XYZ" there.
  for (int row : {-1, 8, 100}) board->SetRowText(row, "XYZ");
  for (int row = 0; row < 7; ++row) EXPECT_EQ(RowGlyphs(3, row), std::vector<int>(3, 0)) << row;
  EXPECT_EQ(RowGlyphs(3, 7), Codes("abc"));
}

TEST_F(TextGridTest, EachBoardLoadsItsOwnFontAndDeletesEverythingItMade) {
  auto first = MakeBoard(10, 10);
  auto second = MakeBoard(10, 1);
  // The first board takes objects 1 to 100, so 101 is the second board's first cell. Its image is
  // 2 because the font is not shared between boards.
  EXPECT_EQ(engine::Object(101)->image, 2);
  EXPECT_EQ(engine::ObjectNumbers().size(), 110u);
  // Deleting one board must leave the other's ten cells and font in place.
  first.reset();
  EXPECT_EQ(ImageExists(1), 0);
  EXPECT_EQ(ImageExists(2), 1);
  EXPECT_EQ(engine::ObjectNumbers().size(), 10u);
  second.reset();
  EXPECT_TRUE(engine::ObjectNumbers().empty());
  EXPECT_EQ(ImageExists(2), 0);
}

TEST_F(TextGridTest, MissingFontLeavesWhiteUntexturedCells) {
  TextGrid board(2, 1, 1, 1, 0, media.Missing("font.png"), Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1));
  board.SetRowText(0, "ab");
  // Image 0 means no texture. The text is still written, as the scroll of the second cell shows
  // below.
  EXPECT_EQ(engine::Object(1)->image, 0);
  EXPECT_EQ(ImageExists(1), 0);
  EXPECT_EQ(Glyph(2), 'b');
}

}  // namespace
}  // namespace screens_test
