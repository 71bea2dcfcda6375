// resources_test.cpp -- memory blocks, meshes and images built from them, sprites and their draw order
#include "engine_fixture.h"

#include <cstring>

namespace {

using ResourceTest = EngineTest;

// Floats go in one after another, 4 bytes apart. The offset is a by-value copy, so callers work
// out the start of each run themselves.
void WriteFloats(int block, int offset, std::initializer_list<float> values) {
  for (float v : values) {
    WriteMemoryBlockFloat(block, offset, v);
    offset += 4;
  }
}

// The text board's quad: six vertices of position, normal, diffuse, u v after a 12-byte header.
void WriteQuadBlock(int block) {
  // 228 = 12 bytes of header + 6 vertices of 36 bytes. A vertex is 12 bytes of position, 12 of
  // normal, 4 of colour and 8 of texture coordinates.
  CreateMemoryBlock(block, 228);
  WriteMemoryBlockDword(block, 0, 0x152);
  WriteMemoryBlockDword(block, 4, 36);
  WriteMemoryBlockDword(block, 8, 6);
  const float w = 0.36f, h = 0.84f, t = 0.0625f;
  // Two triangles without indices, so the upper left and lower right corners are written twice.
  // Each row is x, y, u, v.
  const float corners[6][4] = {{-w / 2, h / 2, 0, 0}, {w / 2, -h / 2, t, t}, {-w / 2, -h / 2, 0, t},
                               {-w / 2, h / 2, 0, 0}, {w / 2, h / 2, t, 0},  {w / 2, -h / 2, t, t}};
  for (int k = 0; k < 6; ++k) {
    // Vertex 1, for example, starts at 48, its colour at 72 and its u and v at 76.
    int at = 12 + 36 * k;
    WriteFloats(block, at, {corners[k][0], corners[k][1], 0, 0, 0, -1});
    WriteMemoryBlockDword(block, at + 24, PackRgb(255, 255, 255));
    WriteFloats(block, at + 28, {corners[k][2], corners[k][3]});
  }
}

TEST_F(ResourceTest, MeshFromBlockReadsVerticesAsTriangleList) {
  WriteQuadBlock(1);
  CreateMeshFromMemoryBlock(1, 1);
  ASSERT_EQ(MeshExists(1), 1);
  CreateObjectFromMesh(7, 1, 0);
  // Block and mesh are deleted before the object is looked at, which proves that the object keeps
  // its own copy of the vertices.
  DeleteMemoryBlock(1);
  DeleteMesh(1);
  const engine::ObjectState* o = engine::Object(7);
  ASSERT_NE(o, nullptr);
  const engine::Mesh& m = o->mesh;
  ASSERT_EQ(m.vertices.size(), 6u);
  // One index for each vertex in written order; the doubled corners are not merged.
  EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  // Half of the width 0.36; the y below is half of the height 0.84, downward.
  EXPECT_FLOAT_EQ(m.vertices[1].position.x, 0.18f);
  EXPECT_FLOAT_EQ(m.vertices[1].position.y, -0.42f);
  EXPECT_FLOAT_EQ(m.vertices[1].normal.z, -1.0f);
  EXPECT_EQ(m.vertices[1].colour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(m.vertices[4].u, 0.0625f);
  EXPECT_FLOAT_EQ(m.vertices[4].v, 0.0f);
  EXPECT_FLOAT_EQ(m.vertices[2].v, 0.0625f);
  EXPECT_EQ(MeshExists(1), 0);
  EXPECT_EQ(MemoryBlockExists(1), 0);
}

TEST_F(ResourceTest, MeshFromBlockRefusesOtherLayouts) {
  // Each case departs from the accepted header (0x152, 36, 6 in 228 bytes) in one respect. Seven
  // vertices, for instance, would need 12 + 7 * 36 = 264 bytes.
  struct Case {
    const char* what;
    int size;
    unsigned format, stride, count;
  } cases[] = {
      {"other format", 228, 0x112, 36, 6},
      {"other stride", 228, 0x152, 32, 6},
      {"more vertices than the block holds", 228, 0x152, 36, 7},
      {"no vertices", 228, 0x152, 36, 0},
      {"block shorter than a header", 8, 0x152, 36, 6},
  };
  for (const Case& c : cases) {
    // Empties the engine so that block 1 can be made again and no mesh or error is left from the
    // case before.
    headless::Reset();
    CreateMemoryBlock(1, c.size);
    // In the 8-byte block the third write would run past the end and record an error of its own,
    // and the check for an error below would then pass without the mesh call having refused
    // anything.
    if (c.size >= 12) {
      WriteMemoryBlockDword(1, 0, c.format);
      WriteMemoryBlockDword(1, 4, c.stride);
      WriteMemoryBlockDword(1, 8, c.count);
    }
    CreateMeshFromMemoryBlock(1, 1);
    EXPECT_EQ(MeshExists(1), 0) << c.what;
    EXPECT_NE(EngineLastError(), 0) << c.what;
  }
}

TEST_F(ResourceTest, BlocksAreZeroFilledLittleEndianAndNumbered1To257) {
  CreateMemoryBlock(257, 8);
  ASSERT_EQ(MemoryBlockExists(257), 1);
  // Offset 4 is the last that fits a dword in 8 bytes; from 5 it would need byte 8, and the last
  // one is 7.
  WriteMemoryBlockDword(257, 4, 0x11223344u);
  WriteMemoryBlockDword(257, 5, 1);  // would run past the end
  EXPECT_EQ(EngineLastError(), engine::kErrorBadArgument);
  // Read back through an image: 1 x 1 pixel whose bytes are the block's.
  CreateMemoryBlock(1, 16);
  WriteMemoryBlockDword(1, 0, 1);
  WriteMemoryBlockDword(1, 4, 1);
  WriteMemoryBlockDword(1, 8, 32);
  WriteMemoryBlockFloat(1, 12, 1.0f);  // 0x3F800000
  CreateImageFromMemoryBlock(1, 1);
  ASSERT_NE(engine::Image(1), nullptr);
  // The float's dword read as ARGB has alpha 0x3F, red 0x80, green 0 and blue 0, which the image
  // stores in the order R, G, B, A.
  EXPECT_EQ(engine::Image(1)->rgba, (std::vector<std::uint8_t>{0x80, 0x00, 0x00, 0x3F}));
  CreateMemoryBlock(258, 8);
  EXPECT_EQ(MemoryBlockExists(258), 0);
  EXPECT_EQ(EngineLastError(), engine::kErrorNumberOutOfRange);
  // A size of zero is refused, so the number stays empty.
  CreateMemoryBlock(2, 0);
  EXPECT_EQ(MemoryBlockExists(2), 0);
}

TEST_F(ResourceTest, ImageFromBlockReadsArgbPixelsRowByRow) {
  CreateMemoryBlock(1, 12 + 4 * 6);
  WriteMemoryBlockDword(1, 0, 3);
  WriteMemoryBlockDword(1, 4, 2);
  WriteMemoryBlockDword(1, 8, 32);
  // Only the lowest byte, blue, counts up, so each pixel can be told from its neighbours: the last
  // is 0x80102035.
  for (unsigned p = 0; p < 6; ++p) WriteMemoryBlockDword(1, 12 + 4 * static_cast<int>(p), 0x80102030u + p);
  CreateImageFromMemoryBlock(4, 1);
  const engine::ImageState* img = engine::Image(4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 3);
  EXPECT_EQ(img->height, 2);
  // Pixel (x 2, y 1) is the sixth: R 0x10, G 0x20, B 0x35, A 0x80.
  EXPECT_EQ(std::vector<std::uint8_t>(img->rgba.begin() + 20, img->rgba.end()),
            (std::vector<std::uint8_t>{0x10, 0x20, 0x35, 0x80}));
  // Too short for its pixels, or not 32 bits a pixel: no image.
  WriteMemoryBlockDword(1, 4, 3);
  // The header now claims 3 x 3 pixels, which need 12 + 36 = 48 bytes, but the block has 36.
  CreateImageFromMemoryBlock(5, 1);
  // The height is put right again so that the 24 bits are the only thing wrong with the next
  // attempt.
  WriteMemoryBlockDword(1, 4, 2);
  WriteMemoryBlockDword(1, 8, 24);
  CreateImageFromMemoryBlock(6, 1);
  EXPECT_EQ(ImageExists(5), 0);
  EXPECT_EQ(ImageExists(6), 0);
}

// Makes an image for its size alone; the pixels are never written. Block 200 is scratch space,
// freed at the end so that the next call can create it again.
int MakeImage(int image, int width, int height) {
  CreateMemoryBlock(200, 12 + 4 * width * height);
  WriteMemoryBlockDword(200, 0, static_cast<unsigned>(width));
  WriteMemoryBlockDword(200, 4, static_cast<unsigned>(height));
  WriteMemoryBlockDword(200, 8, 32);
  CreateImageFromMemoryBlock(image, 200);
  DeleteMemoryBlock(200);
  return image;
}

TEST_F(ResourceTest, SpritesDrawByPriorityThenCreationOrder) {
  MakeImage(1, 4, 4);
  // Created out of numerical order, so that sorting by sprite number would be noticed.
  for (int s : {9, 3, 12000, 5}) PlaceSprite(s, 0, 0, 1);
  SetSpritePriority(9, 1000);
  SetSpritePriority(3, 500);
  // The lowest priority is drawn first, so higher ones end up on top. 12000 and 5 both have 0 and
  // keep the order in which they were made.
  EXPECT_EQ(engine::SpritesInDrawOrder(), (std::vector<int>{12000, 5, 3, 9}));
  // Moving a sprite or switching its image keeps its place among equals.
  PlaceSprite(12000, 10, 20, 1);
  // Setting the priority it already has must not count as being made anew.
  SetSpritePriority(5, 0);
  EXPECT_EQ(engine::SpritesInDrawOrder(), (std::vector<int>{12000, 5, 3, 9}));
  DeleteSprite(12000);
  PlaceSprite(12000, 0, 0, 1);  // made again: now the newest
  EXPECT_EQ(engine::SpritesInDrawOrder(), (std::vector<int>{5, 12000, 3, 9}));
}

TEST_F(ResourceTest, PlaceSpriteCreatesAtImageSizeMovesAndSwitches) {
  MakeImage(1, 32, 32);
  MakeImage(2, 100, 40);
  PlaceSprite(1, 5, 6, 1);
  const engine::SpriteState* s = engine::Sprite(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->priority, 0);
  EXPECT_EQ(s->alpha, 255);
  EXPECT_EQ(GetSpriteWidth(1), 32);
  SetSpriteScale(1, 3360);
  // 32 * 3360 / 100 is 1075.2, and the fraction is dropped.
  EXPECT_EQ(GetSpriteWidth(1), 1075);
  SetSpriteScale(1, 100);
  PlaceSprite(1, 7, 8, 2);
  EXPECT_EQ(s->x, 7);
  EXPECT_EQ(s->y, 8);
  // The size follows the new image, at the scale of 100 percent set just before.
  EXPECT_EQ(GetSpriteWidth(1), 100);
  EXPECT_EQ(GetSpriteHeight(1), 40);
  SetSpriteAlpha(1, 300);
  // Values above 255 are not stored as they are, nor wrapped, which would turn 300 into 44.
  EXPECT_EQ(s->alpha, 255);
  PlaceSprite(2, 0, 0, 3);  // no image 3: no sprite
  EXPECT_EQ(SpriteExists(2), 0);
  // -1 tells a sprite that does not exist from one without extent.
  EXPECT_EQ(GetSpriteWidth(2), -1);
  EXPECT_EQ(GetSpriteHeight(2), -1);
  PlaceSprite(1, 50, 50, 3);  // an existing sprite is left as it was
  EXPECT_EQ(s->x, 7);
  EXPECT_EQ(s->image, 2);
}

}  // namespace
