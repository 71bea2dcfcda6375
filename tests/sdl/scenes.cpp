// scenes.cpp -- scene builders for the renderer's tests and benchmark, through the engine's own operations
#include "scenes.h"

#include "engine/engine.h"

#include <cmath>
#include <string>

namespace sdltest {

// Builds scenes through the engine's own calls and works out where a world point should land in
// the frame. Cameras, lights, images, meshes and objects are known by number, so what the
// functions share lives in the engine. The camera has to be placed before a point is projected,
// because the projection reads the camera's current matrices. The full scene fills its image
// numbers first, then creates objects under one running number, since the objects refer to those
// images and some copy an earlier master.
void PlaceCamera(engine::Vec3 from, engine::Vec3 at) {
  DisableAutoCamera();
  SetCameraPosition(from.x, from.y, from.z);
  AimCameraAt(at.x, at.y, at.z);
}

// Treats the point as a row vector: view comes first in the product, and the translation sits in
// the matrix's fourth row. Depth is not computed, as a pixel needs just x, y and w. The point must
// lie in front of the camera, because w is divided by without a check.
Pixel Project(engine::Vec3 world, int width, int height) {
  engine::Matrix4 viewProj = engine::Multiply(engine::CameraViewMatrix(), engine::CameraProjectionMatrix());
  const float(&m)[4][4] = viewProj.m;
  float x = world.x * m[0][0] + world.y * m[1][0] + world.z * m[2][0] + m[3][0];
  float y = world.x * m[0][1] + world.y * m[1][1] + world.z * m[2][1] + m[3][1];
  float w = world.x * m[0][3] + world.y * m[1][3] + world.z * m[2][3] + m[3][3];
  float ndcX = x / w;
  float ndcY = y / w;
  // Y is flipped because clip space grows upwards and pixel rows grow downwards. In a 1024 x 768
  // frame the centre (0, 0) gives pixel (512, 384), and ndcX = 1 gives 1024, one past the last
  // column.
  return {static_cast<int>(std::lround((ndcX + 1.0f) * 0.5f * static_cast<float>(width))),
          static_cast<int>(std::lround((1.0f - ndcY) * 0.5f * static_cast<float>(height)))};
}

void MakeImage(int image, int width, int height, const std::vector<std::uint32_t>& argb) {
  constexpr int kBlock = 257;  // the last block number, left to scene building
  constexpr int kHeaderBytes = 12;
  // Three header dwords, then four bytes a pixel: a 64 x 64 image takes 12 + 16384 = 16396 bytes.
  CreateMemoryBlock(kBlock, kHeaderBytes + width * height * 4);
  WriteMemoryBlockDword(kBlock, 0, static_cast<unsigned>(width));
  WriteMemoryBlockDword(kBlock, 4, static_cast<unsigned>(height));
  WriteMemoryBlockDword(kBlock, 8, 32);
  // The loop runs over the vector, not width * height, so the caller must pass exactly that many
  // pixels to match the block's size.
  for (std::size_t i = 0; i < argb.size(); ++i) {
    WriteMemoryBlockDword(kBlock, kHeaderBytes + static_cast<int>(i) * 4, argb[i]);
  }
  CreateImageFromMemoryBlock(image, kBlock);
  // Frees the number for the next call and for MakeCellMesh, which uses the same block.
  DeleteMemoryBlock(kBlock);
}

namespace {

// Object and image numbers of the full-field scene.
constexpr int kBallImage = 1;  // five of them: 1..5
constexpr int kSmokeImage = 10;
constexpr int kBackdropImage = 11;
constexpr int kFontImage = 12;
constexpr int kFirstObject = 100;

// Judges success by whether the object exists after loading. On false the callers create a simple
// shape under the same number, so the code after them need not know which one it got.
bool LoadModel(const char* mediaDir, const char* name, int object) {
  if (mediaDir == nullptr || *mediaDir == '\0') return false;
  LoadObjectFile(std::string(mediaDir) + "/models/" + name, object);
  return ObjectExists(object) != 0;
}

// The plain colour is used when the number still holds no image after the attempt. Without a media
// folder, an image already under that number is kept.
void LoadOrMakeImage(const char* mediaDir, const char* name, int image, std::uint32_t colour) {
  if (mediaDir != nullptr && *mediaDir != '\0') LoadImageFile(std::string(mediaDir) + "/images/" + name, image);
  if (ImageExists(image) == 0) MakeImage(image, 64, 64, std::vector<std::uint32_t>(64 * 64, colour));
}

// A text-board cell as a mesh from a memory block: a w x h quad below and right of its corner, showing one
// glyph's sixteenth of the font in each direction.
void MakeCellMesh(int mesh, float w, float h) {
  constexpr int kBlock = 257;
  constexpr int kHeaderBytes = 12;
  constexpr int kVertexBytes = 36;
  // Each row is x, y, u, v, and the six rows form two triangles sharing the diagonal. Y falls
  // while v grows, so the glyph stands upright.
  const float corners[6][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {w, -h, 1, 1}, {0, 0, 0, 0}, {w, -h, 1, 1}, {0, -h, 0, 1}};
  CreateMemoryBlock(kBlock, kHeaderBytes + 6 * kVertexBytes);
  WriteMemoryBlockDword(kBlock, 0, 0x152);
  WriteMemoryBlockDword(kBlock, 4, kVertexBytes);
  WriteMemoryBlockDword(kBlock, 8, 6);
  for (int k = 0; k < 6; ++k) {
    // Vertex k starts at 12 + 36k: the last one starts at byte 192 and ends at 228, the size of
    // the block.
    int at = kHeaderBytes + k * kVertexBytes;
    WriteMemoryBlockFloat(kBlock, at, corners[k][0]);
    WriteMemoryBlockFloat(kBlock, at + 4, corners[k][1]);
    WriteMemoryBlockFloat(kBlock, at + 20, -1.0f);
    WriteMemoryBlockDword(kBlock, at + 24, PackRgb(255, 255, 255));
    WriteMemoryBlockFloat(kBlock, at + 28, corners[k][2] / 16.0f);
    WriteMemoryBlockFloat(kBlock, at + 32, corners[k][3] / 16.0f);
  }
  CreateMeshFromMemoryBlock(mesh, kBlock);
  DeleteMemoryBlock(kBlock);
}

}  // namespace

void BuildFullFieldScene(const char* mediaDir) {
  PlaceCamera({-0.7f, 0.0f, -14.1f}, {-0.84f, -0.2f, 0.0f});
  DisableLight(0);
  CreateLight(1);
  SetDirectionalLight(1, 0.0f, -1.0f, 0.3f);
  CreateLight(2);
  SetPointLight(2, 0.0f, 0.0f, 0.0f);
  SetLightRange(2, 5.0f);
  SetAmbientLightPercent(20);

  const char* ballImages[5] = {"red.png", "green.png", "blue.png", "yellow.png", "magenta.png"};
  const std::uint32_t ballColours[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu};
  for (int i = 0; i < 5; ++i) LoadOrMakeImage(mediaDir, ballImages[i], kBallImage + i, ballColours[i]);
  LoadOrMakeImage(mediaDir, "smoke1.png", kSmokeImage, 0xFF808080u);
  LoadOrMakeImage(mediaDir, "back2.png", kBackdropImage, 0xFF203040u);
  LoadOrMakeImage(mediaDir, "font.png", kFontImage, 0xFFFFFFFFu);

  // Numbers run without gaps from 100 to 401, 302 objects in all, so that range must be free
  // before the call.
  int next = kFirstObject;
  // The frame, the glass window over everything, and the backdrop's three turning tube pieces.
  int frame = next++;
  if (!LoadModel(mediaDir, "basic_frame.x", frame)) CreateBoxObject(frame, 16.0f, 15.0f, 2.0f);
  int window = next++;
  if (!LoadModel(mediaDir, "frame_win.x", window)) CreatePlaneObject(window, 13.0f, 15.0f);
  SetObjectAlphaMode(window, 1);
  SetObjectTextureFilter(window, 0);
  DrawObjectOnTop(window);
  SetObjectLighting(window, 0);
  for (int i = 0; i < 3; ++i) {
    int piece = next++;
    if (!LoadModel(mediaDir, "tube_piece.x", piece)) CreateBoxObject(piece, 260.0f, 106.0f, 22.0f);
    SetObjectPosition(piece, 0.0f, 58.0f, 0.0f);
    SetObjectImage(piece, kBackdropImage);
    // The pieces share one position and differ in their x angle alone: -90, 0 and 90 degrees.
    SetObjectAngles(piece, -90.0f + static_cast<float>(i) * 90.0f, 0.0f, 0.0f);
  }

  // 90 balls of radius 0.51 stacked in the glass, nine to a row, five colours.
  int ballMaster = next++;
  if (!LoadModel(mediaDir, "ball.x", ballMaster)) CreateBoxObject(ballMaster, 1.6f, 1.6f, 1.6f);
  // The master serves only as a source for copies, here and for the shrinking balls further down,
  // so it must stay in place until then. Each copy is shown explicitly.
  HideObject(ballMaster);
  for (int i = 0; i < 90; ++i) {
    int ball = next++;
    CopyObject(ball, ballMaster);
    ShowObject(ball);
    SetObjectScale(ball, 51.0f, 51.0f, 51.0f);
    SetObjectImage(ball, kBallImage + i % 5);
    // Odd rows move 0.3 to the right. Ball 13 is in row 1, column 4, so it sits at x = -4.1 + 0.3
    // + 4 = 0.2 and y = -4.4 + 0.9 = -3.5.
    float shift = (i / 9) % 2 == 0 ? 0.0f : 0.3f;
    SetObjectPosition(ball, -4.1f + shift + static_cast<float>(i % 9) * 1.0f, -4.4f + static_cast<float>(i / 9) * 0.9f,
                      0.0f);
    // Neither 37 nor 53 shares a factor with 360, so no two of the 90 balls have the same angle
    // about either axis.
    SetObjectAngles(ball, static_cast<float>(i * 37 % 360), static_cast<float>(i * 53 % 360), 0.0f);
  }

  // The two text boards as the game builds them: one quad per character cell, all sharing the font.
  struct Board {
    int columns, rows;
    float cellWidth, cellHeight, gap;
    // Rotation is in degrees. The offsets below use its x and y parts but not z, so z must stay 0
    // for the cells to line up with the board.
    engine::Vec3 position, rotation;
  };
  const Board boards[2] = {{10, 10, 0.36f, 0.84f, 0.1f, {-8.2f, 4.2f, -3.9f}, {0.0f, -50.0f, 0.0f}},
                           {10, 1, 0.8f, 1.6f, 0.1f, {-4.0f, -5.8f, -2.5f}, {65.0f, 0.0f, 0.0f}}};
  constexpr float kRadians = 0.01745329f;
  int cellMesh = 1;
  for (const Board& b : boards) {
    MakeCellMesh(cellMesh, b.cellWidth, b.cellHeight);
    float cy = std::cos(b.rotation.y * kRadians), sy = std::sin(b.rotation.y * kRadians);
    float cx = std::cos(b.rotation.x * kRadians), sx = std::sin(b.rotation.x * kRadians);
    for (int r = 0; r < b.rows; ++r) {
      for (int c = 0; c < b.columns; ++c) {
        int cell = next++;
        CreateObjectFromMesh(cell, cellMesh, 0);
        // The cell's corner in the board, turned about x and then y as the engine turns objects.
        float lx = static_cast<float>(c) * (b.cellWidth + b.gap);
        float ly = -static_cast<float>(r) * (b.cellHeight + b.gap);
        float y = ly * cx;
        float z = ly * sx;
        // X needs the z from the first turn, so it comes before z is overwritten. On the first
        // board, column 1 of row 0 has lx = 0.46; turned by -50 degrees, it moves about 0.30 in x
        // and 0.35 in z.
        float x = lx * cy + z * sy;
        z = -lx * sy + z * cy;
        SetObjectPosition(cell, b.position.x + x, b.position.y + y, b.position.z + z);
        SetObjectAngles(cell, b.rotation.x, b.rotation.y, b.rotation.z);
        SetObjectImage(cell, kFontImage);
        SetObjectLighting(cell, 0);
        // Scrolling in whole sixteenths picks a glyph: column 3, row 2 gives 23 % 16 = 7 across
        // and 5 down. A step of 7 keeps the ten cells of a row on different glyphs.
        ScrollObjectUV(cell, static_cast<float>((c * 7 + r) % 16) / 16.0f, static_cast<float>(3 + r % 4) / 16.0f);
      }
    }
    // The next board makes a mesh of another size under the same number.
    DeleteMesh(cellMesh);
  }

  // A burst of effects: additive smoke, shrinking ball copies, debris triangles.
  for (int i = 0; i < 60; ++i) {
    int smoke = next++;
    CreatePlaneObject(smoke, 1.0f, 1.0f);
    SetObjectImage(smoke, kSmokeImage);
    SetObjectBlendMode(smoke, 2);
    SetObjectLighting(smoke, 0);
    // A grid of ten across and six up, spread over three depths. The last plane, i = 59, lands at
    // (2.4, 1.5, -1.9).
    SetObjectPosition(smoke, -3.0f + static_cast<float>(i % 10) * 0.6f, -2.0f + static_cast<float>(i / 10) * 0.7f,
                      -1.5f - static_cast<float>(i % 3) * 0.2f);
    SetObjectScale(smoke, 60.0f + static_cast<float>(i % 5) * 20.0f, 60.0f + static_cast<float>(i % 5) * 20.0f, 100.0f);
    RollObjectByAngle(smoke, static_cast<float>(i * 29));
    SetObjectBrightness(smoke, 40.0f + static_cast<float>(i % 6) * 10.0f);
  }
  for (int i = 0; i < 6; ++i) {
    int shrink = next++;
    CopyObject(shrink, ballMaster);
    ShowObject(shrink);
    SetObjectColour(shrink, PackRgb(255, 255, 255));
    SetObjectBlendMode(shrink, 1);
    SetObjectScale(shrink, 40.0f, 40.0f, 40.0f);
    SetObjectPosition(shrink, -2.0f + static_cast<float>(i) * 0.8f, 1.0f, -0.5f);
  }
  for (int i = 0; i < 30; ++i) {
    int debris = next++;
    // The corners average to zero, so the triangle is centred on its own origin.
    CreateTriangleObject(debris, 0.0f, 0.2f, 0.0f, 0.15f, -0.1f, 0.0f, -0.15f, -0.1f, 0.0f);
    SetObjectColour(debris, PackRgb(200, static_cast<int>(i * 5 % 155), 0));
    SetObjectPosition(debris, -3.0f + static_cast<float>(i % 6) * 1.1f, 2.0f + static_cast<float>(i / 6) * 0.5f, -1.0f);
    RollObjectByAngle(debris, static_cast<float>(i * 41));
  }
}

}  // namespace sdltest
