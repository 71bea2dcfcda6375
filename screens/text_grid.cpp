// text_grid.cpp -- 3D text boards: one shared quad mesh, one object per cell, glyphs chosen by UV scroll.
#include "screens/text_grid.h"

#include "engine/engine.h"
#include "physics/free_numbers.h"

namespace {

// The quad's vertex layout: position, normal, diffuse colour, one texture coordinate pair.
constexpr unsigned int kQuadVertexFormat = 0x152;  // XYZ | NORMAL | DIFFUSE | TEX1
constexpr int kHeaderBytes = 12;
constexpr int kVertexBytes = 36;
constexpr int kQuadVertices = 6;
constexpr int kQuadBlockBytes = kHeaderBytes + kQuadVertices * kVertexBytes;  // 228
constexpr int kAtlasGlyphsPerSide = 16;
constexpr float kGlyphSize = 1.0f / 16.0f;  // one atlas cell, in texture coordinates (0.0625)

struct QuadVertex {
  float x, y;  // in the board's plane, z is 0
  float u, v;
};

// Writes one vertex of the quad at index k: position, normal toward -z, white, texture coordinates.
void WriteQuadVertex(int block, int k, const QuadVertex& vertex) {
  const int base = kHeaderBytes + k * kVertexBytes;
  WriteMemoryBlockFloat(block, base + 0, vertex.x);
  WriteMemoryBlockFloat(block, base + 4, vertex.y);
  WriteMemoryBlockFloat(block, base + 8, 0.0f);
  WriteMemoryBlockFloat(block, base + 12, 0.0f);
  WriteMemoryBlockFloat(block, base + 16, 0.0f);
  WriteMemoryBlockFloat(block, base + 20, -1.0f);
  WriteMemoryBlockDword(block, base + 24, PackRgb(255, 255, 255));
  WriteMemoryBlockFloat(block, base + 28, vertex.u);
  WriteMemoryBlockFloat(block, base + 32, vertex.v);
}

}  // namespace

TextCell::TextCell() : objectNumber(0), u(0.0f), v(0.0f) {}

TextGrid::TextGrid(int columnCount, int rowCount, float cellWidth, float cellHeight, float gap,
                   const std::string& fontFile, Vec4 position, Vec4 rotation)
    : columns(columnCount), rows(rowCount), fontImage(0) {
  fontImage = FreeImageNumber();
  LoadImageFile(fontFile, fontImage);

  // One quad centred on its origin, covering glyph 0 of the atlas; two clockwise triangles seen from -z.
  const int block = FreeMemoryBlockNumber();
  CreateMemoryBlock(block, kQuadBlockBytes);
  WriteMemoryBlockDword(block, 0, kQuadVertexFormat);
  WriteMemoryBlockDword(block, 4, kVertexBytes);
  WriteMemoryBlockDword(block, 8, kQuadVertices);
  const float halfW = cellWidth / 2.0f;
  const float halfH = cellHeight / 2.0f;
  const QuadVertex quad[kQuadVertices] = {
      {-halfW, +halfH, 0.0f, 0.0f}, {+halfW, -halfH, kGlyphSize, kGlyphSize}, {-halfW, -halfH, 0.0f, kGlyphSize},
      {-halfW, +halfH, 0.0f, 0.0f}, {+halfW, +halfH, kGlyphSize, 0.0f},       {+halfW, -halfH, kGlyphSize, kGlyphSize},
  };
  for (int k = 0; k < kQuadVertices; ++k) {
    WriteQuadVertex(block, k, quad[k]);
  }
  const int mesh = FreeMeshNumber();
  CreateMeshFromMemoryBlock(mesh, block);

  cells.resize(static_cast<std::size_t>(columns > 0 && rows > 0 ? columns * rows : 0));

  const float stepX = cellWidth + gap;
  const float stepY = -(cellHeight + gap);
  const Transform4 board = MakeMatrixFromEuler(rotation, position);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      TextCell& cell = cells[static_cast<std::size_t>(i * columns + j)];
      cell.objectNumber = FreeObjectNumber();
      CreateObjectFromMesh(cell.objectNumber, mesh, 0);
      const Vec4 at =
          board.TransformPoint(Vec4(static_cast<float>(j) * stepX, static_cast<float>(i) * stepY, 0.0f, 1.0f));
      SetObjectPosition(cell.objectNumber, at.x, at.y, at.z);
      SetObjectAngles(cell.objectNumber, rotation.x, rotation.y, rotation.z);
      SetObjectImage(cell.objectNumber, fontImage);
      SetObjectLighting(cell.objectNumber, 0);
    }
  }

  DeleteMemoryBlock(block);
  DeleteMesh(mesh);
}

TextGrid::~TextGrid() {
  for (const TextCell& cell : cells) {
    Delete3DObject(cell.objectNumber);
  }
  DeleteImage(fontImage);
  cells.clear();
}

// Right alignment: column j takes the next character when n >= columns - j, so a short text fills the
// last n cells and a long one shows its first `columns` characters.
void TextGrid::SetRowText(int row, const std::string& text) {
  if (row < 0 || row >= rows) {
    return;
  }
  const int n = StringLength(text);
  int used = 0;
  for (int j = 0; j < columns; ++j) {
    TextCell& cell = cells[static_cast<std::size_t>(row * columns + j)];
    ScrollObjectUV(cell.objectNumber, -cell.u, -cell.v);
    int code = 0;
    if (n >= columns - j) {
      ++used;
      code = FirstCharCode(CharAtPosition(text, used));
    }
    cell.v = static_cast<float>(code / kAtlasGlyphsPerSide) / static_cast<float>(kAtlasGlyphsPerSide);
    cell.u = static_cast<float>(code % kAtlasGlyphsPerSide) / static_cast<float>(kAtlasGlyphsPerSide);
    ScrollObjectUV(cell.objectNumber, cell.u, cell.v);
  }
}
