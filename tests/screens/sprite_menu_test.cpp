// sprite_menu_test.cpp -- widgets, buttons and menus, read back through the engine's sprite state.
#include "screens/sprite_menu.h"

#include "media_fixtures.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"

#include <vector>

namespace screens_test {
namespace {

// Feeds mouse positions and button masks to widgets, buttons and menus, then reads images,
// positions and existence from the engine's sprite state. A button remembers a press from one call
// to the next, so clicks are tested as sequences of calls. A menu collects the clicks of its
// widgets in ascending id order and deletes the widgets it accepted, which is why they are made
// with new; one refused for a taken id stays with the caller. The literal sprite and image numbers
// rely on a reset engine and on the order of creation.
class SpriteMenuTest : public ScreensTest {
 protected:
  // A button at (10, 20): normal 100 x 40, hover 150 x 60 (a bigger picture must not grow the hit area),
  // pressed 100 x 40. Its images are 1 (normal), 2 (hover) and 3 (pressed) on an empty engine.
  SpriteButton* MakeButton(int id, int x = 10, int y = 20) {
    // The caller owns the button until a menu accepts it. C++ leaves the order of these argument
    // calls open, but they just write files, so the image numbers do not depend on it.
    return new SpriteButton(id, x, y, media.Png("normal.png", 100, 40), media.Png("hover.png", 150, 60),
                            media.Png("pressed.png", 100, 40));
  }
  static int ShownImage(int sprite) {
    const engine::SpriteState* state = engine::Sprite(sprite);
    // A missing sprite answers -1, which matches no expected image, so the check fails without
    // reading through null.
    return state == nullptr ? -1 : state->image;
  }
};

// A widget that notes, when it is deleted, its id and whether the sprite of a watched widget still exists.
std::vector<int> deletedIds;
// Grows in step with deletedIds, so equal indexes describe the same deletion. Both lists are
// global because they must outlive the widgets, and the test that uses them clears them first.
std::vector<bool> watchedAliveAtDeletion;
int watchedSprite = 0;

class RecordingWidget : public SpriteWidget {
 public:
  RecordingWidget(int widgetId, const std::string& file) : SpriteWidget(widgetId, 0, 0, file) {}
  ~RecordingWidget() override {
    // The base part is destroyed after this body, so the id can still be read here.
    deletedIds.push_back(GetId());
    watchedAliveAtDeletion.push_back(SpriteExists(watchedSprite) != 0);
  }
};

TEST_F(SpriteMenuTest, WidgetShowsItsPictureAndReleasesBothNumbers) {
  {
    SpriteWidget widget(7, 30, 40, media.Png("title.png", 64, 32));
    EXPECT_EQ(widget.GetId(), 7);
    EXPECT_EQ(widget.GetImage(), 1);
    EXPECT_EQ(widget.GetSprite(), 1);
    const engine::SpriteState* sprite = engine::Sprite(1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->image, 1);
    EXPECT_EQ(sprite->x, 30);
    EXPECT_EQ(sprite->y, 40);
    EXPECT_EQ(GetSpriteWidth(1), 64);
    // The point lies inside the 64 x 32 picture with the left button down, yet a plain widget
    // answers 0.
    EXPECT_EQ(widget.HandleMouse(40, 50, 1), 0);

    widget.MoveTo(5, 6);
    EXPECT_EQ(widget.GetX(), 5);
    EXPECT_EQ(widget.GetY(), 6);
    EXPECT_EQ(engine::Sprite(1)->x, 5);
    EXPECT_EQ(engine::Sprite(1)->y, 6);
  }
  EXPECT_EQ(SpriteExists(1), 0);
  EXPECT_EQ(ImageExists(1), 0);
}

TEST_F(SpriteMenuTest, HitRectangleIncludesAllFourEdges) {
  SpriteWidget widget(0, 10, 20, media.Png("w.png", 100, 40));
  struct Case {
    int x, y;
    bool hit;
  };
  // The far edges 10 + 100 = 110 and 20 + 40 = 60 still count, so the area spans 101 x 41
  // positions; 111 and 61 are the first misses.
  const Case cases[] = {{10, 20, true}, {110, 60, true},  {110, 20, true}, {10, 60, true}, {60, 40, true},
                        {9, 40, false}, {111, 40, false}, {60, 19, false}, {60, 61, false}};
  for (const Case& c : cases) EXPECT_EQ(widget.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST_F(SpriteMenuTest, PictureThatFailsToLoadMakesNoSpriteAndIsNeverHit) {
  SpriteButton button(1, 0, 0, media.Missing("a.png"), media.Missing("b.png"), media.Missing("c.png"));
  EXPECT_EQ(SpriteExists(button.GetSprite()), 0);
  // With inclusive edges an empty rectangle at (0, 0) would still contain its own corner, so the
  // miss at x = 0 must come from the missing sprite, not from a zero size.
  for (int x : {-1, 0, 1}) EXPECT_FALSE(button.HitTest(x, 0));
  EXPECT_EQ(button.HandleMouse(0, 0, 1), 0);
  EXPECT_EQ(button.HandleMouse(0, 0, 0), 0);
}

// Each step is one HandleMouse call; a position of (0, 0) lies outside the button at (10, 20).
struct ButtonStep {
  // buttons is a bit mask: 1 is left, 2 is right, 3 is both.
  int x, y, buttons;
  int answer;
  int image;  // 1 normal, 2 hover, 3 pressed
};
struct ButtonScript {
  const char* name;
  std::vector<ButtonStep> steps;
};

// Outside, the button shows image 1. Inside with a mask of exactly 1 it shows 3 and a click
// becomes pending. Inside with another mask it shows 2 and answers 1 if a click was pending, and 0
// on the next call. Adding the right button therefore completes a click, since 3 is not 1, and so
// does entering with the left button already held and then releasing.
TEST_F(SpriteMenuTest, ButtonReportsOneClickByTheThreeBranchRule) {
  // In the last script (115, 65) is outside the normal picture, which ends at (110, 60), but
  // inside the hover picture, which would reach (160, 80). The hit area must keep the normal size
  // even while the hover image is shown.
  const ButtonScript scripts[] = {
      {"press, leave and come back held, release",
       {{50, 30, 1, 0, 3}, {0, 0, 1, 0, 1}, {50, 30, 1, 0, 3}, {50, 30, 0, 1, 2}, {50, 30, 0, 0, 2}}},
      {"press, leave, release outside", {{50, 30, 1, 0, 3}, {0, 0, 1, 0, 1}, {0, 0, 0, 0, 1}, {50, 30, 0, 0, 2}}},
      {"held elsewhere, moved on, released", {{0, 0, 1, 0, 1}, {50, 30, 1, 0, 3}, {50, 30, 0, 1, 2}}},
      {"right button added to a press", {{50, 30, 1, 0, 3}, {50, 30, 3, 1, 2}, {50, 30, 3, 0, 2}}},
      {"left held for many calls", {{50, 30, 1, 0, 3}, {51, 31, 1, 0, 3}, {52, 32, 1, 0, 3}, {53, 33, 1, 0, 3}}},
      {"hover without a press", {{50, 30, 0, 0, 2}, {50, 30, 2, 0, 2}, {0, 0, 0, 0, 1}}},
      {"beyond the normal picture but inside the hover one",
       {{50, 30, 0, 0, 2}, {115, 65, 1, 0, 1}, {115, 65, 0, 0, 1}}},
  };
  for (const ButtonScript& script : scripts) {
    headless::Reset();
    // The pointer deletes each script's button at the end of the pass, before the next reset.
    std::unique_ptr<SpriteButton> button(MakeButton(1));
    int call = 0;
    for (const ButtonStep& step : script.steps) {
      EXPECT_EQ(button->HandleMouse(step.x, step.y, step.buttons), step.answer) << script.name << ", call " << call;
      EXPECT_EQ(ShownImage(button->GetSprite()), step.image) << script.name << ", call " << call;
      // Swapping the image must not move the sprite.
      EXPECT_EQ(engine::Sprite(button->GetSprite())->x, 10);
      EXPECT_EQ(engine::Sprite(button->GetSprite())->y, 20);
      ++call;
    }
  }
}

TEST_F(SpriteMenuTest, ButtonDeletesAllThreePictures) {
  const std::unique_ptr<SpriteButton> kept(MakeButton(1));  // images 1..3, sprite 1
  // This second button takes images 4 to 6 and sprite 2, so the sums below show that it frees its
  // own four numbers and none of the first button's.
  delete MakeButton(2);
  EXPECT_EQ(ImageExists(4) + ImageExists(5) + ImageExists(6) + SpriteExists(2), 0);
  EXPECT_EQ(ImageExists(1) + ImageExists(2) + ImageExists(3) + SpriteExists(1), 4);
}

TEST_F(SpriteMenuTest, CursorIsClampedToTheBoundsUpperTestsFirst) {
  struct Case {
    int maxX, maxY, x, y, cursorX, cursorY;
  };
  // In the last case the maximum is -10: 50 is lowered to -10 and then raised to 0. With the lower
  // test first it would stay at -10. A position equal to the maximum, such as 1024, is kept.
  const Case cases[] = {
      {1024, 768, 500, 400, 500, 400}, {1024, 768, 2000, 900, 1024, 768}, {1024, 768, -5, -7, 0, 0},
      {1024, 768, 1024, 0, 1024, 0},   {-10, -10, 50, 50, 0, 0},
  };
  for (const Case& c : cases) {
    headless::Reset();
    SpriteMenu menu;
    menu.SetBounds(c.maxX, c.maxY);
    menu.SetCursor(media.Png("cursor.png", 16, 16));
    EXPECT_TRUE(menu.ProcessMouse(c.x, c.y, 0).empty());
    const engine::SpriteState* cursor = engine::Sprite(1);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->x, c.cursorX) << c.x << ", " << c.y;
    EXPECT_EQ(cursor->y, c.cursorY) << c.x << ", " << c.y;
    EXPECT_EQ(cursor->priority, 1000);
  }
}

TEST_F(SpriteMenuTest, SecondCursorIsIgnored) {
  SpriteMenu menu;
  menu.SetCursor(media.Png("cursor.png", 16, 16));
  menu.SetCursor(media.Png("other.png", 16, 16));
  EXPECT_EQ(SpriteExists(2), 0);
  EXPECT_EQ(ImageExists(2), 0);
}

TEST_F(SpriteMenuTest, CursorRefusedByATakenIdIsStillDeletedWithTheMenu) {
  auto* menu = new SpriteMenu;
  // Id -1 is the one the cursor would be entered under, so the cursor set below finds it taken.
  menu->AddWidget(new SpriteWidget(-1, 0, 0, media.Png("mine.png", 8, 8)));
  menu->SetBounds(100, 100);
  menu->SetCursor(media.Png("cursor.png", 16, 16));
  menu->ProcessMouse(500, 50, 0);
  EXPECT_EQ(engine::Sprite(2)->x, 100);  // the cursor moves although the map holds the other widget
  EXPECT_EQ(engine::Sprite(1)->x, 0);
  // The cursor is not among the widgets here, so the menu has to delete it separately.
  delete menu;
  EXPECT_TRUE(engine::SpritesInDrawOrder().empty());
  EXPECT_EQ(ImageExists(1) + ImageExists(2), 0);
}

TEST_F(SpriteMenuTest, MenuWithoutCursorPassesPositionsThrough) {
  SpriteMenu menu;
  menu.SetBounds(100, 100);
  // The button lies far outside the 100 x 100 bounds. A position clamped to (100, 0) would miss
  // it, so the click shows that the raw position reached the widget.
  menu.AddWidget(MakeButton(1, 2000, -300));
  menu.ProcessMouse(2050, -280, 1);
  const std::list<MenuClick> clicks = menu.ProcessMouse(2050, -280, 0);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks.front().id, 1);
}

TEST_F(SpriteMenuTest, ClicksComeInAscendingIdOrderAndPlainWidgetsNeverReport) {
  SpriteMenu menu;
  menu.SetBounds(1024, 768);
  menu.SetCursor(media.Png("cursor.png", 16, 16));
  SpriteButton* five = MakeButton(5);
  SpriteButton* two = MakeButton(2);
  menu.AddWidget(five);
  // The title covers the whole area and has the lowest id, yet it must not keep the mouse from the
  // buttons, which lie on the same spot and so are both clicked.
  menu.AddWidget(new SpriteWidget(0, 0, 0, media.Png("title.png", 1024, 768)));
  menu.AddWidget(two);
  EXPECT_TRUE(menu.ProcessMouse(50, 30, 1).empty());
  const std::list<MenuClick> clicks = menu.ProcessMouse(50, 30, 0);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks.front().id, 2);
  EXPECT_EQ(clicks.front().result, 1);
  EXPECT_EQ(clicks.front().widget, two);
  EXPECT_EQ(clicks.back().id, 5);
  EXPECT_EQ(clicks.back().widget, five);
  // The mouse is still over both buttons, but the click was already reported and no new press
  // came.
  EXPECT_TRUE(menu.ProcessMouse(50, 30, 0).empty());
}

TEST_F(SpriteMenuTest, TakenIdRefusesTheWidgetAndTheCallerKeepsIt) {
  auto* menu = new SpriteMenu;
  menu->AddWidget(MakeButton(1));
  SpriteButton* refused = MakeButton(1, 300, 300);
  menu->AddWidget(refused);
  delete menu;
  // The refused button must outlive the menu, and x = 300 shows that it is this one and not the
  // accepted button at 10.
  EXPECT_EQ(SpriteExists(refused->GetSprite()), 1);
  EXPECT_EQ(engine::Sprite(refused->GetSprite())->x, 300);
  delete refused;
  EXPECT_TRUE(engine::SpritesInDrawOrder().empty());
}

TEST_F(SpriteMenuTest, DeletionGoesCursorFirstThenAscendingIds) {
  deletedIds.clear();
  watchedAliveAtDeletion.clear();
  auto* menu = new SpriteMenu;
  menu->SetCursor(media.Png("cursor.png", 16, 16));
  // The cursor is created first on an empty engine, so its sprite is number 1.
  watchedSprite = 1;  // the cursor's sprite
  const std::string file = media.Png("w.png", 8, 8);
  for (int id : {3, 0, 2}) menu->AddWidget(new RecordingWidget(id, file));
  delete menu;
  // The widgets went in as 3, 0, 2 and must go in sorted order. The three false values mean that
  // the cursor's sprite was gone before the first of them was deleted.
  EXPECT_EQ(deletedIds, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(watchedAliveAtDeletion, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(engine::SpritesInDrawOrder().empty());
  // The cursor has image 1, and the three widgets load their own images 2 to 4 although they share
  // a file.
  for (int image = 1; image <= 4; ++image) EXPECT_EQ(ImageExists(image), 0) << image;
}

TEST_F(SpriteMenuTest, UpdateMovesTheCursorByTheMouseMovement) {
  SpriteMenu menu;
  menu.SetBounds(1024, 768);
  menu.SetCursor(media.Png("cursor.png", 16, 16));
  menu.AddWidget(MakeButton(1));
  // Update works from movement, not from a position: from its start at (0, 0) the cursor goes to
  // (40, 25), inside the button at (10, 20), where the left button is down.
  headless::SetMouseMove(40, 25);
  headless::SetMouseButtons(1);
  EXPECT_TRUE(menu.Update().empty());
  EXPECT_EQ(engine::Sprite(1)->x, 40);
  EXPECT_EQ(engine::Sprite(1)->y, 25);
  // The movement adds up to (45, 30), still within the button, so the release completes the click.
  headless::SetMouseMove(5, 5);
  headless::SetMouseButtons(0);
  const std::list<MenuClick> clicks = menu.Update();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks.front().id, 1);
  EXPECT_EQ(engine::Sprite(1)->x, 45);
}

}  // namespace
}  // namespace screens_test
