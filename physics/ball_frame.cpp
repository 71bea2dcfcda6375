// ball_frame.cpp -- builds the frame's models and its compound collision of twelve boxes
#include "physics/ball_frame.h"

#include "engine/engine.h"
#include "physics/free_numbers.h"
#include "physics/maths.h"

BallFrame::BallFrame(NewtonWorld* newWorld, int materialGroup) : windowObject(-1) {
  world = newWorld;

  objectNumber = FreeObjectNumber();
  LoadObjectFile("..\\media\\models\\basic_frame.x", objectNumber);

  windowObject = FreeObjectNumber();
  LoadObjectFile("..\\media\\models\\frame_win.x", windowObject);
  SetObjectAlphaMode(windowObject, 1);
  SetObjectTextureFilter(windowObject, 0);
  DrawObjectOnTop(windowObject);
  SetObjectLighting(windowObject, 0);

  NewtonCollision* boxes[kFrameBoxCount];
  for (int i = 0; i < kFrameBoxCount; ++i) {
    const FrameBox& box = kFrameBoxes[i];
    float offset[16];
    SetMatrixFromEuler(Vec4(0.0f, 0.0f, 0.0f, 0.0f), Vec4(box.centre[0], box.centre[1], box.centre[2], 1.0f), offset);
    boxes[i] = NewtonCreateBox(world, box.size[0], box.size[1], box.size[2], offset);
    NewtonConvexCollisionSetUserID(boxes[i], static_cast<unsigned>(box.part));
  }
  NewtonCollision* compound = NewtonCreateCompoundCollision(world, kFrameBoxCount, boxes);

  body = NewtonCreateBody(world, compound);
  NewtonBodySetMaterialGroupID(body, materialGroup);
  SetKind(BodyKind::Frame);
  // The compound holds the boxes; only the caller's hold on the compound itself is given up.
  NewtonReleaseCollision(world, compound);
  InstallCallbacks();
}

BallFrame::~BallFrame() { Delete3DObject(windowObject); }
