// crosshair.cpp -- the two-part spinning aiming mark, clamped into its box.
#include "screens/crosshair.h"

#include "engine/engine.h"
#include "physics/free_numbers.h"

namespace {

constexpr float kModelScalePercent = 15.0f;
constexpr float kSpinRate1 = 25.0f;  // degrees per second, positive roll
constexpr float kSpinRate2 = 15.0f;  // degrees per second, negative roll

}  // namespace

Crosshair::Crosshair(const std::string& modelFile1, const std::string& modelFile2, Vec4 position, Vec4 boxMinimum,
                     Vec4 boxMaximum)
    : object1(0), object2(0), boxMin(boxMinimum), boxMax(boxMaximum) {
  object1 = FreeObjectNumber();
  LoadObjectFile(modelFile1, object1);
  SetObjectColour(object1, PackRgb(255, 0, 0));
  SetObjectScale(object1, kModelScalePercent, kModelScalePercent, kModelScalePercent);

  object2 = FreeObjectNumber();
  LoadObjectFile(modelFile2, object2);
  SetObjectColour(object2, PackRgb(196, 0, 0));
  SetObjectScale(object2, kModelScalePercent, kModelScalePercent, kModelScalePercent);

  SetPosition(position);
}

Crosshair::~Crosshair() {
  Delete3DObject(object1);
  Delete3DObject(object2);
}

Vec4 Crosshair::GetPosition() const {
  Vec4 position;
  position.x = GetObjectPositionX(object1);
  position.y = GetObjectPositionY(object1);
  position.z = GetObjectPositionZ(object1);
  return position;
}

// Every lower test runs before any upper one, so on an axis whose minimum exceeds its maximum the
// maximum wins.
void Crosshair::SetPosition(Vec4 p) {
  if (p.x < boxMin.x) p.x = boxMin.x;
  if (p.y < boxMin.y) p.y = boxMin.y;
  if (p.z < boxMin.z) p.z = boxMin.z;
  if (p.x > boxMax.x) p.x = boxMax.x;
  if (p.y > boxMax.y) p.y = boxMax.y;
  if (p.z > boxMax.z) p.z = boxMax.z;
  SetObjectPosition(object1, p.x, p.y, p.z);
  SetObjectPosition(object2, p.x, p.y, p.z);
}

void Crosshair::Spin(float dt) {
  RollObjectByAngle(object1, dt * kSpinRate1);
  RollObjectByNegativeAngle(object2, dt * kSpinRate2);
}
