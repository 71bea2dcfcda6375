// crosshair.h -- the 3D aiming mark: two spinning red models at one point, kept inside a box.
#pragma once

#include "physics/maths.h"

#include <string>

class Crosshair {
 public:
  // Loads both models (bright red and dark red, 15 % scale) and places them at position, clamped into the
  // box from boxMinimum to boxMaximum (world units; only x, y, z are used).
  Crosshair(const std::string& modelFile1, const std::string& modelFile2, Vec4 position, Vec4 boxMinimum,
            Vec4 boxMaximum);
  ~Crosshair();  // deletes the first object, then the second
  Crosshair(const Crosshair&) = delete;
  Crosshair& operator=(const Crosshair&) = delete;

  Vec4 GetPosition() const;  // x, y, z of the first object's position; w is not set
  void SetPosition(Vec4 p);  // clamps into the box (lower bounds first, then upper) and moves both objects
  void Spin(float dt);       // dt in seconds: the first model rolls +25 deg/s, the second -15 deg/s

 private:
  int object1;  // bright red model, owned
  int object2;  // dark red model, owned
  Vec4 boxMin;
  Vec4 boxMax;
};
