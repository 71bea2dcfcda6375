// limit_line.h -- the danger line: a red beam and a ray cast that report bodies blocking it for a hold time
#pragma once

#include "newton/Newton.h"
#include "physics/maths.h"

// Made with new, deleted with delete; owns its beam object, not the world.
class LimitLine {
 public:
  // Builds the beam at start pointing at end; hold time in seconds.
  LimitLine(NewtonWorld* newWorld, Vec4 newStart, Vec4 newEnd, float newHoldTime);
  ~LimitLine();  // deletes the beam
  LimitLine(const LimitLine&) = delete;
  LimitLine& operator=(const LimitLine&) = delete;

  // Once per physics step (dt seconds): casts the ray, sizes the beam to the hit, and answers 1 when the
  // segment has now been blocked without a break for at least the hold time, else 0.
  int Update(float dt);

  // Ray filter: records the hit's fraction in the LimitLine given as user data and answers 1.1, so the ray
  // is never shortened and the last body reported wins.
  static dFloat RayFilter(const NewtonBody* hitBody, const dFloat* hitNormal, int collisionID, void* userData,
                          dFloat intersectParam);

  Vec4 start;          // segment start, as passed in
  Vec4 end;            // segment end, as passed in
  int objectNumber;    // the beam, owned
  float hitFraction;   // where the last reported hit lies, 0 at start, 1 at end or when nothing was hit
  float holdTime;      // seconds of blocking after which Update answers 1
  float blockedTime;   // seconds blocked without a break
  float length;        // start to end, world units
  NewtonWorld* world;  // not owned
};
