// scenes.cpp -- scene builders for the renderer's tests and benchmark, through the engine's own operations
#include "scenes.h"

#include "engine/engine.h"

#include <cmath>
#include <string>

namespace sdltest {

void PlaceCamera(engine::Vec3 from, engine::Vec3 at) {
  DisableAutoCamera();
  SetCameraPosition(from.x, from.y, from.z);
  AimCameraAt(at.x, at.y, at.z);
}

Pixel Project(engine::Vec3 world, int width, int height) {
  engine::Matrix4 viewProj = engine::Multiply(engine::CameraViewMatrix(), engine::CameraProjectionMatrix());
  const float(&m)[4][4] = viewProj.m;
  float x = world.x * m[0][0] + world.y * m[1][0] + world.z * m[2][0] + m[3][0];
  float y = world.x * m[0][1] + world.y * m[1][1] + world.z * m[2][1] + m[3][1];
  float w = world.x * m[0][3] + world.y * m[1][3] + world.z * m[2][3] + m[3][3];
  float ndcX = x / w;
  float ndcY = y / w;
  return {static_cast<int>(std::lround((ndcX + 1.0f) * 0.5f * static_cast<float>(width))),
          static_cast<int>(std::lround((1.0f - ndcY) * 0.5f * static_cast<float>(height)))};
}

void MakeImage(int image, int width, int height, const std::vector<std::uint32_t>& argb) {
  constexpr int kBlock = 257;  // the last block number, left to scene building
  constexpr int kHeaderBytes = 12;
  CreateMemoryBlock(kBlock, kHeaderBytes + width * height * 4);
  WriteMemoryBlockDword(kBlock, 0, static_cast<unsigned>(width));
  WriteMemoryBlockDword(kBlock, 4, static_cast<unsigned>(height));
  WriteMemoryBlockDword(kBlock, 8, 32);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    WriteMemoryBlockDword(kBlock, kHeaderBytes + static_cast<int>(i) * 4, argb[i]);
  }
  CreateImageFromMemoryBlock(image, kBlock);
  DeleteMemoryBlock(kBlock);
}

namespace {

// Object and image numbers of the full-field scene.
constexpr int kBallImage = 1;  // five of them: 1..5
constexpr int kSmokeImage = 10;
constexpr int kBackdropImage = 11;
constexpr int kFontImage = 12;
constexpr int kFirstObject = 100;

bool LoadModel(const char* mediaDir, const char* name, int object) {
  if (mediaDir == nullptr || *mediaDir == '\0') return false;
  LoadObjectFile(std::string(mediaDir) + "/models/" + name, object);
  return ObjectExists(object) != 0;
}

void LoadOrMakeImage(const char* mediaDir, const char* name, int image, std::uint32_t colour) {
  if (mediaDir != nullptr && *mediaDir != '\0') LoadImageFile(std::string(mediaDir) + "/images/" + name, image);
  if (ImageExists(image) == 0) MakeImage(image, 64, 64, std::vector<std::uint32_t>(64 * 64, colour));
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

  int next = kFirstObject;
  // The frame, the glass window over everything, and the backdrop's turning tube pieces.
  int frame = next++;
  if (!LoadModel(mediaDir, "basic_frame.x", frame)) CreateBoxObject(frame, 10.0f, 14.0f, 1.2f);
  int window = next++;
  if (!LoadModel(mediaDir, "frame_win.x", window)) CreatePlaneObject(window, 10.0f, 14.0f);
  SetObjectAlphaMode(window, 1);
  SetObjectTextureFilter(window, 0);
  DrawObjectOnTop(window);
  SetObjectLighting(window, 0);
  for (int i = 0; i < 8; ++i) {
    int piece = next++;
    if (!LoadModel(mediaDir, "tube_piece.x", piece)) CreateBoxObject(piece, 40.0f, 40.0f, 1.0f);
    SetObjectPosition(piece, 0.0f, 58.0f, 0.0f);
    SetObjectImage(piece, kBackdropImage);
    SetObjectAngles(piece, static_cast<float>(i) * 45.0f, 0.0f, 0.0f);
  }

  // 90 balls stacked in the glass, five colours.
  int ballMaster = next++;
  bool haveBall = LoadModel(mediaDir, "ball.x", ballMaster);
  if (!haveBall) CreateBoxObject(ballMaster, 6.0f, 6.0f, 6.0f);
  HideObject(ballMaster);
  for (int i = 0; i < 90; ++i) {
    int ball = next++;
    CopyObject(ball, ballMaster);
    SetObjectScale(ball, 15.0f, 15.0f, 15.0f);
    SetObjectImage(ball, kBallImage + i % 5);
    SetObjectPosition(ball, -4.0f + static_cast<float>(i % 9) * 0.9f, -6.0f + static_cast<float>(i / 9) * 0.9f, 0.0f);
    SetObjectAngles(ball, static_cast<float>(i * 37 % 360), static_cast<float>(i * 53 % 360), 0.0f);
  }

  // Two text boards: one quad per character cell, all sharing the font.
  const int boardCells[2][3] = {{4, 12, 0}, {1, 24, 1}};  // rows, columns, which board
  for (const auto& board : boardCells) {
    for (int r = 0; r < board[0]; ++r) {
      for (int c = 0; c < board[1]; ++c) {
        int cell = next++;
        CreatePlaneObject(cell, 0.45f, 0.6f);
        float x = board[2] == 0 ? 6.0f + static_cast<float>(c) * 0.5f : -6.0f + static_cast<float>(c) * 0.5f;
        float y = board[2] == 0 ? 5.0f - static_cast<float>(r) * 0.7f : 7.5f;
        SetObjectPosition(cell, x, y, -1.0f);
        SetObjectImage(cell, kFontImage);
        SetObjectLighting(cell, 0);
        ScrollObjectUV(cell, static_cast<float>((c * 7 + r) % 16) / 16.0f, static_cast<float>(3 + r % 4) / 16.0f);
      }
    }
  }

  // A burst of effects: additive smoke, shrinking ball copies, debris triangles.
  for (int i = 0; i < 60; ++i) {
    int smoke = next++;
    CreatePlaneObject(smoke, 1.0f, 1.0f);
    SetObjectImage(smoke, kSmokeImage);
    SetObjectBlendMode(smoke, 2);
    SetObjectLighting(smoke, 0);
    SetObjectPosition(smoke, -3.0f + static_cast<float>(i % 10) * 0.6f, -2.0f + static_cast<float>(i / 10) * 0.7f,
                      -1.5f - static_cast<float>(i % 3) * 0.2f);
    SetObjectScale(smoke, 150.0f + static_cast<float>(i % 5) * 40.0f, 150.0f + static_cast<float>(i % 5) * 40.0f,
                   100.0f);
    RollObjectByAngle(smoke, static_cast<float>(i * 29));
    SetObjectBrightness(smoke, 40.0f + static_cast<float>(i % 6) * 10.0f);
  }
  for (int i = 0; i < 6; ++i) {
    int shrink = next++;
    CopyObject(shrink, ballMaster);
    ShowObject(shrink);
    SetObjectColour(shrink, PackRgb(255, 255, 255));
    SetObjectBlendMode(shrink, 1);
    SetObjectScale(shrink, 12.0f, 12.0f, 12.0f);
    SetObjectPosition(shrink, -2.0f + static_cast<float>(i) * 0.8f, 1.0f, -0.5f);
  }
  for (int i = 0; i < 30; ++i) {
    int debris = next++;
    CreateTriangleObject(debris, 0.0f, 0.2f, 0.0f, 0.15f, -0.1f, 0.0f, -0.15f, -0.1f, 0.0f);
    SetObjectColour(debris, PackRgb(200, static_cast<int>(i * 5 % 155), 0));
    SetObjectPosition(debris, -3.0f + static_cast<float>(i % 6) * 1.1f, 2.0f + static_cast<float>(i / 6) * 0.5f, -1.0f);
    RollObjectByAngle(debris, static_cast<float>(i * 41));
  }
}

}  // namespace sdltest
