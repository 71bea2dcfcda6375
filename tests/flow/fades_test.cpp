// fades_test.cpp -- the fade sprite, fades out and in frame by frame, and the leak report
#include "game/fades.h"

#include "tests/flow/flow_test_support.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"
#include "game/game_record.h"
#include "game/run_game.h"

#include <gtest/gtest.h>

namespace {

class Fades : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    // The game record holds these numbers apart from the engine's own state, so they are zeroed
    // along with the reset and MakeFadeSprite starts with neither image nor sprite on record.
    GetGame()->fadeImage = 0;
    GetGame()->fadeSprite = 0;
  }
  void TearDown() override { headless::Reset(); }

  // The fade sprite's alpha as each frame showed it.
  std::vector<int> RecordFrames() {
    // Starts a new recording. The hook fills the member while a fade draws its frames, so the
    // tests read frames after the fade has returned.
    frames.clear();
    // The sprite is looked up at every frame without a null check, so MakeFadeSprite has to come
    // before any frame drawn with this hook in place.
    headless::SetFrameHook([this] { frames.push_back(engine::Sprite(GetGame()->fadeSprite)->alpha); });
    return frames;
  }
  std::vector<int> frames;
  flowtest::ScratchRun run;
};

TEST_F(Fades, FadeSpriteCoversTheWindowAboveTheMenus) {
  MakeFadeSprite(PackRgb(10, 20, 30));
  const Game* game = GetGame();
  const engine::SpriteState* sprite = engine::Sprite(game->fadeSprite);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->image, game->fadeImage);
  EXPECT_EQ(sprite->x, 0);
  EXPECT_EQ(sprite->y, 0);
  // 32 pixels at 3360 percent are about 1075 on screen.
  EXPECT_FLOAT_EQ(sprite->scalePercent, 3360.0f);
  EXPECT_EQ(sprite->priority, 500);
  // A new fade sprite is fully transparent and hides nothing until a fade raises its alpha.
  EXPECT_EQ(sprite->alpha, 0);
  const engine::ImageState* image = engine::Image(game->fadeImage);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width, 32);
  ASSERT_EQ(image->height, 32);
  for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
    ASSERT_EQ(image->rgba[i], 10);
    ASSERT_EQ(image->rgba[i + 1], 20);
    ASSERT_EQ(image->rgba[i + 2], 30);
    // The image itself is opaque, so how much shows through depends on the sprite's alpha alone.
    ASSERT_EQ(image->rgba[i + 3], 255);
  }
  EXPECT_EQ(MemoryBlockExists(1), 0) << "the block is freed";
}

TEST_F(Fades, SecondFadeSpriteReplacesTheImageOnly) {
  MakeFadeSprite(PackRgb(255, 255, 255));
  Game* game = GetGame();
  const int firstImage = game->fadeImage;
  const int sprite = game->fadeSprite;
  // 77 is neither end of a fade, so a sprite that was made again or reset would be noticed below.
  SetSpriteAlpha(sprite, 77);
  MakeFadeSprite(PackRgb(0, 0, 0));
  EXPECT_EQ(game->fadeSprite, sprite);
  ASSERT_NE(engine::Image(game->fadeImage), nullptr);
  EXPECT_EQ(engine::Image(game->fadeImage)->rgba[0], 0);
  // The old number must be either empty or in use again for the new image.
  EXPECT_EQ(ImageExists(firstImage) == 1 && firstImage != game->fadeImage, false) << "old image deleted";
  EXPECT_EQ(engine::Sprite(sprite)->alpha, 77);
  EXPECT_EQ(engine::Sprite(sprite)->priority, 500);
  EXPECT_FLOAT_EQ(engine::Sprite(sprite)->scalePercent, 3360.0f);
}

TEST_F(Fades, FadeOutAndInStepOneFramePerAlphaChange) {
  MakeFadeSprite(PackRgb(255, 255, 255));
  // At 10 ms a frame, half a second takes 50 frames of 255 / 50 = 5.1 alpha each. Hence the bounds
  // of 50 to 53 frames and a change of at most 6.
  headless::SetClockStep(10);
  struct Case {
    const char* label;
    void (*fade)(float);
    int start;
    int end;
  };
  const Case cases[] = {{"out", FadeOut, 0, 255}, {"in", FadeIn, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordFrames();
    c.fade(0.5f);
    ASSERT_GE(frames.size(), 50u);
    EXPECT_LE(frames.size(), 53u);
    EXPECT_EQ(frames.front(), c.start) << "the first interval is empty";
    EXPECT_EQ(frames.back(), c.end);
    for (std::size_t i = 1; i < frames.size(); ++i) {
      const int change = std::abs(frames[i] - frames[i - 1]);
      EXPECT_LE(change, 6) << "frame " << i;
      // The product is negative only when alpha moves against the fade. From 250 to 245 while
      // fading in gives -5 * -255, which passes, and so does a frame without change.
      EXPECT_EQ((frames[i] - frames[i - 1]) * (c.end - c.start) >= 0, true) << "frame " << i;
    }
  }
}

TEST_F(Fades, OneLongFrameEndsTheFade) {
  MakeFadeSprite(PackRgb(255, 255, 255));
  // One frame lasts four times the whole fade. Without a limit alpha would reach 1020; instead the
  // second frame shows exactly the end value.
  headless::SetClockStep(2000);
  RecordFrames();
  FadeOut(0.5f);
  EXPECT_EQ(frames, (std::vector<int>{0, 255}));
  RecordFrames();
  FadeIn(0.5f);
  EXPECT_EQ(frames, (std::vector<int>{255, 0}));
}

TEST_F(Fades, FadeWithoutSpriteOnlyDrawsFrames) {
  headless::SetClockStep(100);
  // No frames are recorded here: without a sprite the hook would dereference a null pointer.
  FadeIn(0.5f);
  EXPECT_GT(headless::FrameCount(), 1);
}

// A 1 x 1 image from a scratch block, which is freed at once so that several images can be made in
// a row.
void MakeImage(int image) {
  CreateMemoryBlock(1, 16);
  WriteMemoryBlockDword(1, 0, 1);
  WriteMemoryBlockDword(1, 4, 1);
  WriteMemoryBlockDword(1, 8, 32);
  CreateImageFromMemoryBlock(image, 1);
  DeleteMemoryBlock(1);
}

TEST_F(Fades, LeakReportDeletesAndCountsObjectsAndImages) {
  // What is left undeleted, then the counts expected in the report. 29999 is the highest number
  // looked at; 30000 and 30001 are neither counted nor deleted.
  struct Case {
    std::vector<int> objects;
    std::vector<int> images;
    int countedObjects;
    int countedImages;
  };
  const Case cases[] = {
      {{}, {}, 0, 0}, {{1, 5, 29999}, {5, 7}, 3, 2}, {{30000}, {30001}, 0, 0},  // beyond the numbers the game takes
  };
  for (const Case& c : cases) {
    // Also clears away what the report leaves standing, such as object 30000.
    headless::Reset();
    for (int n : c.objects) CreateBoxObject(n, 1.0f, 1.0f, 1.0f);
    for (int n : c.images) MakeImage(n);
    debugLog = std::fopen("report.txt", "w");
    ReportLeaks();
    // Closed before reading, so that buffered text has reached the file.
    std::fclose(debugLog);
    debugLog = nullptr;
    EXPECT_EQ(run.Read("bin/report.txt"), "LEAK REPORT:\nundeleted objects: " + std::to_string(c.countedObjects) +
                                              "\nundeleted images:  " + std::to_string(c.countedImages) + "\n\n");
    for (int n : c.objects) EXPECT_EQ(ObjectExists(n), n < 30000 ? 0 : 1);
    for (int n : c.images) EXPECT_EQ(ImageExists(n), n < 30000 ? 0 : 1);
  }
}

TEST_F(Fades, LeakReportWithoutLogStillDeletes) {
  CreateBoxObject(3, 1.0f, 1.0f, 1.0f);
  // With no log open nothing can be written, but the objects still have to go.
  debugLog = nullptr;
  ReportLeaks();
  EXPECT_EQ(ObjectExists(3), 0);
}

}  // namespace
