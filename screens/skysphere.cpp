// skysphere.cpp -- the backdrop's three turning pieces and their drifting shared texture.
#include "screens/skysphere.h"

#include "engine/engine.h"
#include "physics/free_numbers.h"

namespace {

constexpr float kPieceHeight = 58.0f;   // world units above the origin
constexpr float kFirstAngle = -90.0f;   // degrees; also where a piece restarts after passing kLastAngle
constexpr float kLastAngle = 180.0f;    // degrees
constexpr float kPieceSpacing = 90.0f;  // degrees between neighbouring pieces
constexpr int kPieceCount = 3;
constexpr float kScrollPerDegree = 0.01f;  // texture u per degree turned

}  // namespace

// ---- TubePiece -----------------------------------------------------------------------------------------

TubePiece::TubePiece(const std::string& modelFile, int image) : objectNumber(FreeObjectNumber()), angle(0.0f) {
  LoadObjectFile(modelFile, objectNumber);
  SetObjectPosition(objectNumber, 0.0f, kPieceHeight, 0.0f);
  SetObjectImage(objectNumber, image);
}

TubePiece::~TubePiece() { Delete3DObject(objectNumber); }

void TubePiece::SetAngle(float degrees) {
  angle = degrees;
  SetObjectAngles(objectNumber, angle, 0.0f, 0.0f);
}

// ---- Skysphere -----------------------------------------------------------------------------------------

Skysphere::Skysphere(const std::string& modelFile, const std::string& imageFile) : image(FreeImageNumber()) {
  LoadImageFile(imageFile, image);
  float angle = kFirstAngle;
  for (int k = 0; k < kPieceCount; ++k) {
    auto* piece = new TubePiece(modelFile, image);
    piece->SetAngle(angle);
    angle += kPieceSpacing;
    pieces.push_back(piece);
  }
}

Skysphere::~Skysphere() {
  DeleteImage(image);
  while (!pieces.empty()) {
    delete pieces.back();
    pieces.pop_back();
  }
}

// A piece that passes the last angle restarts at exactly the first: the overshoot is dropped.
void Skysphere::Update(float dt, float speed) {
  for (TubePiece* piece : pieces) {
    float a = piece->GetAngle() + dt * speed;
    if (a > kLastAngle) {
      a = kFirstAngle;
    }
    piece->SetAngle(a);
    ScrollObjectUV(piece->objectNumber, speed * kScrollPerDegree * dt, 0.0f);
  }
}
