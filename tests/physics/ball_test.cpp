// Ball: construction, the neighbour set and its reset, flags, deletion and the references it drops.
#include "physics/ball.h"

#include "play_field.h"

#include "engine/engine.h"
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using playfield_test::PlayField;

TEST(Ball, BuildsATexturedSphereOfMassTenAtItsPosition) {
  // Without the frame the ball is the first to ask for an object number and the only body in the
  // world.
  PlayField field(false);
  // Four 32-bit words fill the 16 bytes: width, height, bits per pixel, then the single pixel.
  CreateMemoryBlock(1, 16);  // a 1 x 1 texture under image 42
  WriteMemoryBlockDword(1, 0, 1);
  WriteMemoryBlockDword(1, 4, 1);
  WriteMemoryBlockDword(1, 8, 32);
  WriteMemoryBlockDword(1, 12, 0xFF00FF00u);
  CreateImageFromMemoryBlock(42, 1);
  DeleteMemoryBlock(1);
  const BallColour colour{0xFF00FF00u, 42, BallType::Green};
  Ball* ball = field.Drop(1.0f, 2.0f, -0.5f, colour);

  EXPECT_EQ(ball->GetKind(), BodyKind::Ball);
  // The master sits at 29999, so the lowest free number is 1.
  EXPECT_EQ(ball->objectNumber, 1);
  EXPECT_EQ(ball->GetColour().rgb, colour.rgb);
  EXPECT_EQ(ball->GetColour().image, 42);
  EXPECT_EQ(ball->GetColour().type, BallType::Green);
  EXPECT_EQ(NewtonBodyGetUserData(ball->body), static_cast<PhysicsBody*>(ball));
  EXPECT_EQ(NewtonBodyGetMaterialGroupID(ball->body), field.ballGroup);
  EXPECT_FALSE(ball->IsInFlight());
  EXPECT_FALSE(ball->IsKnocked());
  EXPECT_FALSE(ball->PassesStop1());
  EXPECT_FALSE(ball->PassesStop2());
  EXPECT_FALSE(ball->IsShielded());

  float mass = 0;
  Vec4 inertia;
  ball->GetMassMatrix(mass, inertia);
  EXPECT_EQ(mass, 10.0f);
  // The inertia of a solid sphere is two fifths of mass times radius squared. 0.4 * 10 * 1 = 4
  // shows that it is worked out for radius 1, not for the collision radius of 0.51.
  EXPECT_EQ(inertia.x, 4.0f);
  EXPECT_EQ(inertia.y, 4.0f);
  EXPECT_EQ(inertia.z, 4.0f);

  const Vec4 position = ball->GetPosition();
  EXPECT_EQ(position.x, 1.0f);
  EXPECT_EQ(position.y, 2.0f);
  EXPECT_EQ(position.z, -0.5f);
  const Vec4 angles = ball->GetRotation();
  EXPECT_EQ(angles.x, 0.0f);
  EXPECT_EQ(angles.y, 0.0f);
  EXPECT_EQ(angles.z, 0.0f);

  const engine::ObjectState* object = engine::Object(ball->objectNumber);
  ASSERT_NE(object, nullptr);
  // 51 percent goes with the collision radius of 0.51, so a master of radius 1 is drawn at the
  // size that collides.
  EXPECT_EQ(object->scalePercent.x, 51.0f);
  EXPECT_EQ(object->scalePercent.y, 51.0f);
  EXPECT_EQ(object->scalePercent.z, 51.0f);
  EXPECT_EQ(object->position.y, 2.0f);
  EXPECT_FALSE(object->hidden);  // the master is hidden, the copy is not
  EXPECT_EQ(object->image,
            42);  // the image is set after the colour and replaces it
  EXPECT_FALSE(object->hasColour);
}

TEST(Ball, TakesTheLowestFreeObjectNumber) {
  PlayField field(false);
  CreateBoxObject(1, 1, 1, 1);
  CreateBoxObject(2, 1, 1, 1);
  CreateBoxObject(4, 1, 1, 1);
  // With 1, 2 and 4 taken, the first ball fills the gap at 3 and the second has to pass over 4 to
  // reach 5.
  EXPECT_EQ(field.Drop(0, 0, 0)->objectNumber, 3);
  EXPECT_EQ(field.Drop(2, 0, 0)->objectNumber, 5);
}

TEST(Ball, NeighbourSetGrowsByDistinctBallsAndAnswersItsSize) {
  PlayField field(false);
  Ball* a = field.Drop(-3, 0, 0);
  Ball* b = field.Drop(0, 0, 0);
  Ball* c = field.Drop(3, 0, 0);

  // A new ball's set is empty until the first reset.
  EXPECT_TRUE(a->GetNeighbours().empty());
  // The answer is the size after adding. It is 1 and not 2 because only a reset puts the ball into
  // its own set.
  EXPECT_EQ(a->AddNeighbour(b), 1);

  struct Case {
    Ball* added;
    int size;
  };
  // The reset throws out the b added above and leaves a alone in its set.
  NewtonWorldForEachBodyDo(field.world, ResetNeighbours);
  // Starting from {a}: a is already there, so 1; b makes 2 and a repeated b stays at 2; c makes 3,
  // and a again changes nothing.
  const std::vector<Case> additions = {{a, 1}, {b, 2}, {b, 2}, {c, 3}, {a, 3}};
  for (const Case& addition : additions) {
    EXPECT_EQ(a->AddNeighbour(addition.added), addition.size);
  }
  // Entries are keyed by object number. A missing key makes at() throw, which fails the test.
  const auto set = a->GetNeighbours();
  EXPECT_EQ(set.at(a->objectNumber), a);
  EXPECT_EQ(set.at(b->objectNumber), b);
  EXPECT_EQ(set.at(c->objectNumber), c);
}

TEST(Ball, ResetMakesEachSetTheBallItselfAndZeroesTheCountButSkipsTheFrame) {
  // This field has a frame, so the walk over all bodies also meets one that is not a Ball.
  // ResetNeighbours has to check the kind before it touches ball members.
  PlayField field;
  Ball* a = field.Drop(-3, 0, 0);
  Ball* b = field.Drop(3, 0, 0);
  a->AddNeighbour(b);
  // One count above zero and one below, so that both have to be changed to pass.
  a->contactCount = 5;
  b->contactCount = -2;

  NewtonWorldForEachBodyDo(field.world, ResetNeighbours);
  for (Ball* ball : {a, b}) {
    const auto set = ball->GetNeighbours();
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set.begin()->first, ball->objectNumber);
    EXPECT_EQ(set.begin()->second, ball);
    EXPECT_EQ(ball->contactCount, 0);
  }
  EXPECT_EQ(field.frame->GetKind(), BodyKind::Frame);
}

TEST(Ball, GetNeighboursAnswersACopy) {
  PlayField field(false);
  Ball* a = field.Drop(-3, 0, 0);
  Ball* b = field.Drop(3, 0, 0);
  NewtonWorldForEachBodyDo(field.world, ResetNeighbours);
  auto copy = a->GetNeighbours();
  copy.emplace(b->objectNumber, b);
  // One entry in and one out leaves the size at 1, so the size check alone would not reveal a
  // changed set; the look-up of a's own number does.
  copy.erase(a->objectNumber);
  EXPECT_EQ(a->GetNeighbours().size(), 1u);
  EXPECT_EQ(a->GetNeighbours().count(a->objectNumber), 1u);
}

TEST(Ball, FlagSettersStoreTrueAndFalse) {
  PlayField field(false);
  Ball* ball = field.Drop(0, 0, 0);
  // A setter paired with its getter, as member pointers, lets one loop test the flags against each
  // other.
  struct Flag {
    void (Ball::*set)(bool);
    bool (Ball::*get)() const;
  };
  const std::vector<Flag> flags = {{&Ball::SetInFlight, &Ball::IsInFlight},
                                   {&Ball::SetKnocked, &Ball::IsKnocked},
                                   {&Ball::SetPassStop1, &Ball::PassesStop1},
                                   {&Ball::SetPassStop2, &Ball::PassesStop2},
                                   {&Ball::SetShielded, &Ball::IsShielded}};
  for (size_t i = 0; i < flags.size(); ++i) {
    (ball->*flags[i].set)(true);
    // Every flag is read after a single one is set, so a setter that also wrote a neighbouring
    // flag, or a getter reading the wrong one, would show. Clearing the flag afterwards gives the
    // next round a clean start.
    for (size_t j = 0; j < flags.size(); ++j) {
      EXPECT_EQ((ball->*flags[j].get)(), j == i) << "after setting flag " << i << ", flag " << j;
    }
    (ball->*flags[i].set)(false);
    EXPECT_FALSE((ball->*flags[i].get)()) << "flag " << i;
  }
}

TEST(Ball, DeletingRemovesItsObjectAndBodyAtOnce) {
  PlayField field(false);
  Ball* ball = field.Drop(0, 0, 0);
  // Kept in a local because the ball no longer exists when the number is checked.
  const int object = ball->objectNumber;
  ASSERT_EQ(ObjectExists(object), 1);
  ASSERT_EQ(field.BodyCount(), 1);
  // No physics step follows before the checks: the destructor itself must remove the object and
  // the body.
  field.balls.clear();
  EXPECT_EQ(ObjectExists(object), 0);
  EXPECT_EQ(field.BodyCount(), 0);
}

TEST(Ball, DeletedBallIsGoneFromEveryOtherNeighbourSetAndTheListenerHearsIt) {
  PlayField field(false);
  Ball* a = field.Drop(-3, 0, 0);
  Ball* b = field.Drop(0, 0, 0);
  Ball* c = field.Drop(3, 0, 0);
  // After the reset and the three additions, a holds {a, b} and c holds {c, b, a}. Losing b must
  // therefore leave sizes 1 and 2.
  NewtonWorldForEachBodyDo(field.world, ResetNeighbours);
  a->AddNeighbour(b);
  c->AddNeighbour(b);
  c->AddNeighbour(a);
  const int bObject = b->objectNumber;

  std::vector<int> heard;  // object numbers, read while the ball is still whole
  Ball::SetDeletionListener([&heard](Ball* deleted) { heard.push_back(deleted->objectNumber); });
  // Index 1 is b, the second ball dropped. The vector moves only the owning pointers, so a and c
  // stay valid.
  field.balls.erase(field.balls.begin() + 1);
  // The listener is shared by all balls and refers to the local vector. Left in place, it would be
  // called for the remaining balls when the field is destroyed, after that vector is gone.
  Ball::SetDeletionListener(nullptr);

  EXPECT_EQ(heard, std::vector<int>{bObject});
  EXPECT_EQ(a->GetNeighbours().count(bObject), 0u);
  EXPECT_EQ(c->GetNeighbours().count(bObject), 0u);
  EXPECT_EQ(a->GetNeighbours().size(), 1u);
  EXPECT_EQ(c->GetNeighbours().size(), 2u);

  // A new ball may take the freed number; the old entries do not come back to point at it.
  Ball* d = field.Drop(0, 2, 0);
  EXPECT_EQ(d->objectNumber, bObject);
  // c holds itself and a, so the new ball under b's old number counts as the third entry.
  EXPECT_EQ(c->AddNeighbour(d), 3);
}

TEST(Ball, DeletingABallThatLeavesTheWorldInsideAStepKeepsOtherSetsSound) {
  PlayField field(false);
  // Newton's leave event is a plain function pointer without context, so the lambda cannot capture
  // the field and reaches the balls through this static pointer.
  static std::vector<std::unique_ptr<Ball>>* owned = nullptr;
  owned = &field.balls;
  NewtonSetBodyLeaveWorldEvent(field.world, [](const NewtonBody* body) {
    auto* leaving = static_cast<PhysicsBody*>(NewtonBodyGetUserData(body));
    for (auto& ball : *owned) {
      if (ball.get() == leaving) {
        // The slot is emptied, not erased, because erasing would shift the vector under the
        // running loop. The ball is destroyed here while NewtonUpdate is still at work.
        ball.reset();
      }
    }
  });
  Ball* stays = field.Drop(0, 0, 0);
  // The world ends at y = -20. Free fall over 60 steps covers about 0.5 * 15.3 * 0.67 * 0.67 = 3.4
  // units, so this ball is well past the edge by then.
  Ball* leaves = field.Drop(0, -19.0f, 0);
  NewtonWorldForEachBodyDo(field.world, ResetNeighbours);
  stays->AddNeighbour(leaves);
  // With mass 0 this ball does not fall, so only the other one can leave.
  stays->SetMassMatrix(0.0f, Vec4(0, 0, 0, 0));
  const int leftObject = leaves->objectNumber;

  field.Step(60);
  EXPECT_EQ(field.BodyCount(), 1);
  EXPECT_EQ(ObjectExists(leftObject), 0);
  // The set held both balls; only the ball itself may remain, with no pointer to the one destroyed
  // during the step.
  EXPECT_EQ(stays->GetNeighbours().size(), 1u);
  // The static pointer outlives this test's field, so it must not keep its address.
  owned = nullptr;
}

}  // namespace
