// text_grid.h -- a 3D text board: a grid of textured quads that show glyphs of a 16 x 16 font atlas.
//
// Text is single-byte: a character's code is its byte 0..255, and glyph c sits in atlas column c % 16,
// row c / 16 (row 0 at the top). Rows are written whole and right-aligned.
#pragma once

#include "physics/maths.h"

#include <string>
#include <vector>

// One character cell of a board.
struct TextCell {
  TextCell();
  int objectNumber;  // engine object of the cell's quad; 0 until the board makes it
  float u;           // texture offset in u now applied to the quad (glyph column / 16)
  float v;           // texture offset in v now applied to the quad (glyph row / 16)
};

class TextGrid {
 public:
  // Builds columns x rows quads of cellWidth x cellHeight world units, gap apart, with the centre of the
  // top-left cell at position and the board turned by rotation (Euler degrees); only x, y, z are used.
  TextGrid(int columns, int rows, float cellWidth, float cellHeight, float gap, const std::string& fontFile,
           Vec4 position, Vec4 rotation);
  ~TextGrid();  // deletes every cell object row by row, then the font image
  TextGrid(const TextGrid&) = delete;
  TextGrid& operator=(const TextGrid&) = delete;

  // Shows the text right-aligned in the row (its first `columns` characters when longer); a row outside
  // 0..rows-1 is ignored.
  void SetRowText(int row, const std::string& text);

 private:
  int columns;
  int rows;
  std::vector<TextCell> cells;  // row by row: row i, column j is element i * columns + j
  int fontImage;                // the board's own copy of the font atlas, owned
};
