// limit_line.cpp -- the danger line's beam, its per-step ray cast and its blocked-time count
#include "physics/limit_line.h"

#include "engine/engine.h"
#include "physics/free_numbers.h"

namespace {

// Above every parameter of the segment, so the cast never shortens the ray and reports every body on it.
constexpr float kKeepReporting = 1.1f;

}  // namespace

LimitLine::LimitLine(NewtonWorld* newWorld, Vec4 newStart, Vec4 newEnd, float newHoldTime)
    : start(newStart),
      end(newEnd),
      objectNumber(-1),
      hitFraction(1.0f),
      holdTime(newHoldTime),
      blockedTime(0.0f),
      length(0.0f),
      world(newWorld) {
  length = VectorLength(end.Sub(start));

  objectNumber = FreeObjectNumber();
  CreateBoxObject(objectNumber, 1.0f, 0.1f, 0.1f);
  SetObjectColour(objectNumber, PackRgb(255, 0, 0));
  // One end face on the object's origin, the length turned from +x onto +z, so scaling x sets the length and turning +z
  // toward the end aims the beam.
  SetLimbOffset(objectNumber, 0, 0.5f, 0.0f, 0.0f);
  SetObjectAngles(objectNumber, 0.0f, -90.0f, 0.0f);
  BakeObjectRotation(objectNumber);
  SetObjectPosition(objectNumber, start.x, start.y, start.z);
  TurnObjectToward(objectNumber, end.x, end.y, end.z);
}

LimitLine::~LimitLine() { Delete3DObject(objectNumber); }

int LimitLine::Update(float dt) {
  hitFraction = 1.0f;
  NewtonWorldRayCast(world, &start.x, &end.x, RayFilter, this);
  SetObjectScale(objectNumber, length * hitFraction * 100.0f, 100.0f, 100.0f);
  if (hitFraction < 1.0f) {
    blockedTime += dt;
    return blockedTime >= holdTime ? 1 : 0;
  }
  blockedTime = 0.0f;
  return 0;
}

dFloat LimitLine::RayFilter(const NewtonBody* /*hitBody*/, const dFloat* /*hitNormal*/, int /*collisionID*/,
                            void* userData, dFloat intersectParam) {
  static_cast<LimitLine*>(userData)->hitFraction = intersectParam;
  return kKeepReporting;
}
