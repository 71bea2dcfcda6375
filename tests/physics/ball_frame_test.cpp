// Ball frame: its bodies and objects, and the user ID each of its twelve boxes reports to a contact.
#include "physics/ball_frame.h"

#include "play_field.h"

#include "engine/engine.h"
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using playfield_test::PlayField;

// The frame's two models under ..\media\models\ of a scratch working directory, for the tests that look at the frame's
// engine objects.
class FrameModels {
 public:
  // The old working directory is saved before anything else, because the destructor has to return
  // to it. The process ID in the folder name keeps test processes running side by side out of each
  // other's files.
  FrameModels() : previous(std::filesystem::current_path()) {
    root = std::filesystem::temp_directory_path() / ("playfield_frame_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "media" / "models");
    // The tests run from bin, so that a path starting with ..\media\models leads to the models
    // folder made just above.
    std::filesystem::create_directories(root / "bin");
    // Each file is a minimal text-format X model: three vertices and a single triangle joining
    // them.
    for (const char* name : {"basic_frame.x", "frame_win.x"}) {
      std::ofstream model(root / "media" / "models" / name);
      model << "xof 0303txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n "
               "1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n";
    }
    std::filesystem::current_path(root / "bin");
  }
  ~FrameModels() {
    // The process must step out of the scratch folder before it is deleted, since bin is the
    // current directory until here.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(root);
  }
  // A copy would restore the directory and delete the folder a second time.
  FrameModels(const FrameModels&) = delete;
  FrameModels& operator=(const FrameModels&) = delete;

 private:
  std::filesystem::path previous;
  std::filesystem::path root;
};

TEST(BallFrame, IsOneStaticFrameBodyWithTheFrameModelAndAGlassWindowOnTop) {
  // Declared before the field, so the model files exist when PlayField builds its frame and are
  // removed only after the frame is gone.
  FrameModels models;
  PlayField field;
  BallFrame& frame = *field.frame;

  EXPECT_EQ(frame.GetKind(), BodyKind::Frame);
  EXPECT_EQ(NewtonBodyGetUserData(frame.body), static_cast<PhysicsBody*>(&frame));
  EXPECT_EQ(NewtonBodyGetMaterialGroupID(frame.body), field.frameGroup);
  EXPECT_EQ(frame.GetMass(), 0.0f);
  // All the boxes belong to a single Newton body, so the world counts one.
  EXPECT_EQ(field.BodyCount(), 1);

  // PlayField resets the engine and puts its hidden master at 29999, which leaves 1 and 2 as the
  // lowest free numbers.
  ASSERT_EQ(frame.objectNumber, 1);
  ASSERT_EQ(frame.windowObject, 2);
  const engine::ObjectState* window = engine::Object(frame.windowObject);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->alphaMode, 1);
  EXPECT_EQ(window->textureFilter, 0);
  EXPECT_TRUE(window->drawOnTop);
  EXPECT_FALSE(window->lighting);
  EXPECT_FALSE(engine::Object(frame.objectNumber)->drawOnTop);

  // Thirty steps are a third of a second. With mass 0 gravity must not move the frame at all,
  // hence the exact comparisons.
  field.Step(30);
  const Vec4 position = frame.GetPosition();
  EXPECT_EQ(position.x, 0.0f);
  EXPECT_EQ(position.y, 0.0f);
  EXPECT_EQ(position.z, 0.0f);
}

TEST(BallFrame, DeletingItRemovesBothObjectsAndItsBody) {
  FrameModels models;
  PlayField field;
  // The numbers are read now because the frame is destroyed by the reset below.
  const int frameObject = field.frame->objectNumber;
  const int windowObject = field.frame->windowObject;
  ASSERT_EQ(ObjectExists(frameObject), 1);
  ASSERT_EQ(ObjectExists(windowObject), 1);
  field.frame.reset();
  EXPECT_EQ(ObjectExists(frameObject), 0);
  EXPECT_EQ(ObjectExists(windowObject), 0);
  EXPECT_EQ(field.BodyCount(), 0);
}

// Records, for each contact of a ball with the frame, the user ID of the frame box touched.
struct ContactLog {
  // Newton gives a collision ID per body, so LogProcess needs to know which body of the pair is
  // the frame.
  const NewtonBody* frameBody = nullptr;
  std::vector<unsigned> ids;
};

// A non-zero answer accepts the pair; with 0 its contacts would be dropped and LogProcess would
// not run.
int LogBegin(const NewtonMaterial*, const NewtonBody*, const NewtonBody*) { return 1; }

int LogProcess(const NewtonMaterial* material, const NewtonContact*) {
  // The log arrives as the user data registered with the material pair. Answering 1 below keeps
  // the contact, so the ball is really held by the box.
  auto* log = static_cast<ContactLog*>(NewtonMaterialGetMaterialPairUserData(material));
  log->ids.push_back(NewtonMaterialGetBodyCollisionID(material, log->frameBody));
  return 1;
}

void LogEnd(const NewtonMaterial*) {}

TEST(BallFrame, EachBoxReportsItsOwnUserIdToTheContactRules) {
  struct Case {
    const char* box;
    Vec4 position;
    Vec4 velocity;
    unsigned id;
  };
  // Each ball starts clear of its box and flies at it. For the left wall, the ball's surface
  // starts at -3.3 - 0.51 = -3.81, and 10 units per second is 0.11 per step, so it reaches the
  // wall face at -4 on the second step.
  const std::vector<Case> cases = {
      {"left wall", {-3.3f, 0, 0, 1}, {-10, 0, 0, 0}, FramePart::Wall},
      {"right wall", {3.3f, 0, 0, 1}, {10, 0, 0, 0}, FramePart::Wall},
      {"floor", {0, -4.3f, 0, 1}, {0, -10, 0, 0}, FramePart::Wall},
      {"front pane", {0, 0, 0, 1}, {0, 0, -10, 0}, FramePart::FrontPane},
      {"back pane", {0, 0, 0, 1}, {0, 0, 10, 0}, FramePart::BackPane},
      {"front pane from outside", {2, 0, -2.5f, 1}, {0, 0, 20, 0}, FramePart::FrontPane},
      {"tube back plate", {8, 0, 0, 1}, {0, 0, 10, 0}, FramePart::Wall},
      {"tube front plate", {8, 0, 0, 1}, {0, 0, -10, 0}, FramePart::Wall},
      {"tube inner side", {8, 0, 0, 1}, {-10, 0, 0, 0}, FramePart::Wall},
      {"tube outer side", {8, 0, 0, 1}, {10, 0, 0, 0}, FramePart::Wall},
      {"stop 1", {8, -3.0f, 0, 1}, {0, -10, 0, 0}, FramePart::Stop1},
      {"stop 2", {8, -4.7f, 0, 1}, {0, -10, 0, 0}, FramePart::Stop2},
      {"launcher", {8, -6.0f, 0, 1}, {0, -10, 0, 0}, FramePart::Launcher},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // A fresh world per case, so no ball or contact of an earlier case can reach this log.
    PlayField field;
    ContactLog log;
    log.frameBody = field.frame->body;
    // Registered for the ball and frame groups only, with the log's address as the pair's user
    // data.
    NewtonMaterialSetCollisionCallback(field.world, field.ballGroup, field.frameGroup, &log, LogBegin, LogProcess,
                                       LogEnd);
    Ball* ball = field.Drop(c.position.x, c.position.y, c.position.z);
    ball->SetVelocity(c.velocity);
    // Stepping ends with the first step that logs a contact, because a rebounding ball could go on
    // to touch other boxes. Twenty steps cover about 2.2 units at speed 10, enough for each start
    // position.
    for (int step = 0; step < 20 && log.ids.empty(); ++step) {
      field.Step(1);
    }
    // The contacts of the first step that has any. The stops and the launcher are closer together than a ball is wide,
    // so a ball held by one may touch the box above it too.
    EXPECT_NE(std::find(log.ids.begin(), log.ids.end(), c.id), log.ids.end());
    for (unsigned id : log.ids) {
      // The part one number lower is accepted only from stop 2 upward: a ball on stop 2 may also
      // touch stop 1, and one on the launcher may also touch stop 2. The walls, the panes and stop
      // 1 must report their own ID alone.
      EXPECT_TRUE(id == c.id || (c.id >= FramePart::Stop2 && id == c.id - 1)) << "also touched " << id;
    }
  }
}

}  // namespace
