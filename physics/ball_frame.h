// ball_frame.h -- the static play field and ball tube: twelve boxes in one compound body, plus the glass
#pragma once

#include "newton/Newton.h"
#include "physics/physics_body.h"

// The collision user ID of each frame box, read by the contact rules.
struct FramePart {
  enum Value : int {
    Wall = 0,       // side walls, floor and the four tube walls
    FrontPane = 1,  // glass on the camera side
    BackPane = 2,   // glass at the back
    Stop1 = 3,      // upper tube stop
    Stop2 = 4,      // lower tube stop
    Launcher = 5,   // foot of the tube
  };
};

// One axis-aligned box of the frame: centre and full edge lengths in world units.
struct FrameBox {
  float centre[3];
  float size[3];
  int part;  // a FramePart
};

// The boxes in the order they enter the compound. The field is x -4..4, y -5..5, z -0.55..0.55; the tube is
// x 7.45..8.55, z -0.55..0.55, its walls running from y -10 to 5.
inline constexpr int kFrameBoxCount = 12;
inline constexpr FrameBox kFrameBoxes[kFrameBoxCount] = {
    {{-5.5f, 0.0f, 0.0f}, {3.0f, 10.0f, 2.0f}, FramePart::Wall},  // left wall
    {{5.5f, 0.0f, 0.0f}, {3.0f, 10.0f, 2.0f}, FramePart::Wall},   // right wall
    {{0.0f, -6.0f, 0.0f}, {14.0f, 2.0f, 2.0f}, FramePart::Wall},  // floor
    {{0.0f, 0.0f, -0.775f}, {8.0f, 10.0f, 0.45f}, FramePart::FrontPane},
    {{0.0f, 0.0f, 0.775f}, {8.0f, 10.0f, 0.45f}, FramePart::BackPane},
    {{8.0f, -2.5f, 0.775f}, {2.0f, 15.0f, 0.45f}, FramePart::Wall},   // tube back plate
    {{8.0f, -2.5f, -0.775f}, {2.0f, 15.0f, 0.45f}, FramePart::Wall},  // tube front plate
    {{7.225f, -2.5f, 0.0f}, {0.45f, 15.0f, 1.1f}, FramePart::Wall},   // tube inner side
    {{8.775f, -2.5f, 0.0f}, {0.45f, 15.0f, 1.1f}, FramePart::Wall},   // tube outer side
    {{8.0f, -4.0f, 0.0f}, {2.0f, 0.5f, 2.0f}, FramePart::Stop1},
    {{8.0f, -5.5f, 0.0f}, {2.0f, 0.5f, 2.0f}, FramePart::Stop2},
    {{8.0f, -6.8f, 0.0f}, {2.0f, 0.5f, 2.0f}, FramePart::Launcher},
};

// The frame: a massless body at the origin (the PhysicsBody object is the frame model) and the glass window
// model drawn over everything else. Made with new, deleted with delete.
class BallFrame : public PhysicsBody {
 public:
  BallFrame(NewtonWorld* newWorld, int materialGroup);
  ~BallFrame();  // the window object, then the frame object and the body
  BallFrame(const BallFrame&) = delete;
  BallFrame& operator=(const BallFrame&) = delete;

  int windowObject;  // engine object of the glass window, owned
};
