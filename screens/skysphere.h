// skysphere.h -- the turning backdrop: three copies of one model sharing a drifting texture.
#pragma once

#include <string>
#include <vector>

// One copy of the backdrop model, turned about x.
class TubePiece {
 public:
  TubePiece(const std::string& modelFile, int image);  // loads the model at (0, 58, 0), textured by image
  ~TubePiece();                                        // deletes the object
  TubePiece(const TubePiece&) = delete;
  TubePiece& operator=(const TubePiece&) = delete;

  void SetAngle(float degrees);             // the piece's rotation about x
  float GetAngle() const { return angle; }  // degrees about x, as last set

 private:
  friend class Skysphere;  // scrolls the piece's texture
  int objectNumber;        // owned
  float angle;             // degrees about x, as last set
};

class Skysphere {
 public:
  // Loads the texture, then three pieces standing at -90, 0 and 90 degrees.
  Skysphere(const std::string& modelFile, const std::string& imageFile);
  ~Skysphere();  // deletes the image, then the pieces from the last to the first
  Skysphere(const Skysphere&) = delete;
  Skysphere& operator=(const Skysphere&) = delete;

  // Turns every piece by dt (seconds) x speed (degrees per second), a piece passing 180 restarting at
  // exactly -90, and drifts the texture by speed / 100 per second in u.
  void Update(float dt, float speed);

 private:
  std::vector<TubePiece*> pieces;  // owned, in creation order
  int image;                       // owned, shared by the pieces
};
