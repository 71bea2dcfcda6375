// free_numbers_test.cpp -- the seven searches for the lowest free engine number
#include "physics/free_numbers.h"

#include "engine_fixture.h"

namespace {

using FreeNumberTest = EngineTest;

TEST_F(FreeNumberTest, LowestFreeNumberWinsAndNothingIsReserved) {
  EXPECT_EQ(FreeObjectNumber(), 1);
  for (int n : {1, 2, 4}) CreateBoxObject(n, 1, 1, 1);
  EXPECT_EQ(FreeObjectNumber(), 3);
  EXPECT_EQ(FreeObjectNumber(), 3);
  CreateBoxObject(3, 1, 1, 1);
  EXPECT_EQ(FreeObjectNumber(), 5);
  Delete3DObject(1);
  EXPECT_EQ(FreeObjectNumber(), 1);
}

TEST_F(FreeNumberTest, EachKindStartsAtOne) {
  for (auto search : {FreeObjectNumber, FreeImageNumber, FreeSoundNumber, FreeMusicNumber, FreeMemoryBlockNumber,
                      FreeMeshNumber, FreeSpriteNumber})
    EXPECT_EQ(search(), 1);
}

TEST_F(FreeNumberTest, SearchesStopAtTheirLimits) {
  CreateMemoryBlock(1, 4 * 4 + 12);
  WriteMemoryBlockDword(1, 0, 2);
  WriteMemoryBlockDword(1, 4, 2);
  WriteMemoryBlockDword(1, 8, 32);
  CreateImageFromMemoryBlock(1, 1);
  for (int s = 1; s <= 9998; ++s) PlaceSprite(s, 0, 0, 1);
  EXPECT_EQ(FreeSpriteNumber(), 9999);
  PlaceSprite(9999, 0, 0, 1);
  EXPECT_EQ(FreeSpriteNumber(), -1);  // although the engine takes sprite 10000
  PlaceSprite(10000, 0, 0, 1);
  EXPECT_EQ(SpriteExists(10000), 1);

  for (int o = 1; o <= 29999; ++o) CreatePlaneObject(o, 1, 1);
  EXPECT_EQ(FreeObjectNumber(), -1);

  // Meshes stop at 511.
  CreateMemoryBlock(2, 12 + 36 * 3);
  WriteMemoryBlockDword(2, 0, 0x152);
  WriteMemoryBlockDword(2, 4, 36);
  WriteMemoryBlockDword(2, 8, 3);
  for (int m = 1; m <= 510; ++m) CreateMeshFromMemoryBlock(m, 2);
  EXPECT_EQ(FreeMeshNumber(), 511);
  CreateMeshFromMemoryBlock(511, 2);
  EXPECT_EQ(FreeMeshNumber(), -1);

  // Memory blocks end at 257 in the engine, so a full table answers 258, where nothing can be made.
  for (int b = 3; b <= 257; ++b) CreateMemoryBlock(b, 4);
  EXPECT_EQ(FreeMemoryBlockNumber(), 258);
  CreateMemoryBlock(258, 4);
  EXPECT_EQ(MemoryBlockExists(258), 0);
}

}  // namespace
