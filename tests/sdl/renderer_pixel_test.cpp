// renderer_pixel_test.cpp -- the OpenGL renderer's frames read back and checked at chosen pixels
#include "scenes.h"
#include "sdl_fixture.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace sdltest {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Allowed difference per colour channel, out of 255. Expected values are rounded by hand from the
// lighting and blending sums, so an exact match is not asked for.
constexpr int kTolerance = 6;  // software rasterisation and 8-bit rounding

struct Rgb {
  int r, g, b;
};

// A probe is a world point (projected through camera 0) or, for sprites, a window pixel.
struct Probe {
  // Used when isPixel is false; otherwise pixel is used and this stays zero.
  engine::Vec3 world;
  bool isPixel;
  Pixel pixel;
  Rgb expected;
};

Probe At(engine::Vec3 w, Rgb c) { return {w, false, {}, c}; }
Probe AtPixel(int x, int y, Rgb c) { return {{}, true, {x, y}, c}; }

// The build function runs on a freshly reset core, so cases may reuse object, image, light and
// sprite numbers freely. The probes are then read from a single captured frame.
struct SceneCase {
  const char* name;
  std::function<void()> build;
  std::vector<Probe> probes;
};

// Every scene looks from (0, 0, -10) at the origin with the default light off and no ambient light, so a
// colour seen is the one the case puts there.
void Darkness() {
  // CheckCases sets the same state before each build, so within a case this only restates it. The
  // last test does not go through CheckCases and needs the call.
  PlaceCamera({0, 0, -10}, {0, 0, 0});
  DisableLight(0);
  SetAmbientLightPercent(0);
}

// The plane is centred on the given point and, unrotated, faces the camera on the negative z side.
// It has to face that way to be seen, since back faces are culled.
void FlatPlane(int object, float size, engine::Vec3 at, unsigned colour, bool lit) {
  CreatePlaneObject(object, size, size);
  SetObjectPosition(object, at.x, at.y, at.z);
  SetObjectColour(object, colour);
  SetObjectLighting(object, lit ? 1 : 0);
}

// Pixels are 0xAARRGGBB, row by row from the top: red and green above, blue and white below.
void FourColourTexture(int image) { MakeImage(image, 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}); }

void TexturedQuad(int object, int image) {
  // At 4 by 4 units each texel of the 2 by 2 image covers 2 by 2 units, so probes at plus and
  // minus 1 hit texel centres, well away from the edges.
  CreatePlaneObject(object, 4, 4);
  SetObjectImage(object, image);
  SetObjectLighting(object, 0);
  SetObjectTextureFilter(object, 0);
}

constexpr Rgb kBlack{0, 0, 0};

std::vector<SceneCase> SceneCases() {
  return {
      {"lit box under full ambient light shows its flat colour",
       [] {
         Darkness();
         SetAmbientLightPercent(100);
         // The near face lies at z = -1, where the first probe is; the second, at y = 3, passes
         // above the box.
         CreateBoxObject(1, 2, 2, 2);
         SetObjectColour(1, PackRgb(255, 0, 0));
       },
       {At({0, 0, -1}, {255, 0, 0}), At({0, 3, -1}, kBlack)}},
      {"directional light at 45 degrees to the face gives cos 45 of its colour",
       [] {
         Darkness();
         CreateLight(1);
         // The light travels at 45 degrees to the face normal, so 255 * 0.707 gives 180.
         SetDirectionalLight(1, 0, -1, 1);
         CreateBoxObject(1, 2, 2, 2);
         SetObjectColour(1, PackRgb(255, 0, 0));
       },
       {At({0, 0, -1}, {180, 0, 0})}},
      {"ambient light adds to the directional light",
       [] {
         Darkness();
         // Ambient adds 20 percent of 255, which is 51, to the 180 of the directional light: 231.
         SetAmbientLightPercent(20);
         CreateLight(1);
         SetDirectionalLight(1, 0, -1, 1);
         FlatPlane(1, 2, {0, 0, 0}, PackRgb(255, 255, 255), true);
       },
       {At({0, 0, 0}, {231, 231, 231})}},
      {"point light of range 5 falls off as 1 / (1 + 9 d^2 / 25)",
       [] {
         Darkness();
         CreateLight(1);
         // Distance 2.5 gives 1 + 9 * 6.25 / 25 = 3.25, and 255 / 3.25 is 78. The plane is tiny so
         // that its corners are at nearly the same distance and angle as its centre.
         SetPointLight(1, 0, 0, -2.5f);
         SetLightRange(1, 5);
         FlatPlane(1, 0.2f, {0, 0, 0}, PackRgb(255, 255, 255), true);
       },
       {At({0, 0, 0}, {78, 78, 78})}},
      {"point light beyond its range lights nothing",
       [] {
         Darkness();
         CreateLight(1);
         SetPointLight(1, 0, 0, -6);
         SetLightRange(1, 5);
         FlatPlane(1, 0.2f, {0, 0, 0}, PackRgb(255, 255, 255), true);
       },
       {At({0, 0, 0}, kBlack)}},
      {"disabled light lights nothing",
       [] {
         Darkness();
         CreateLight(1);
         // Shining straight at the plane, this light would turn it full white if it still counted.
         SetDirectionalLight(1, 0, 0, 1);
         DisableLight(1);
         FlatPlane(1, 2, {0, 0, 0}, PackRgb(255, 255, 255), true);
       },
       {At({0, 0, 0}, kBlack)}},
      {"unlit object shows its colour in the dark",
       [] {
         // Relies on CheckCases for the darkness.
         FlatPlane(1, 2, {0, 0, 0}, PackRgb(0, 255, 0), false);
       },
       {At({0, 0, 0}, {0, 255, 0})}},
      {"textured quad shows the image upright, point filtered",
       [] {
         Darkness();
         FourColourTexture(1);
         TexturedQuad(1, 1);
       },
       {At({-1, 1, 0}, {255, 0, 0}), At({1, 1, 0}, {0, 255, 0}), At({-1, -1, 0}, {0, 0, 255}),
        At({1, -1, 0}, {255, 255, 255})}},
      {"texture scroll by half a repeat swaps the columns",
       [] {
         Darkness();
         FourColourTexture(1);
         TexturedQuad(1, 1);
         ScrollObjectUV(1, 0.25f, 0);
         // Whole repeats drop out of 2.5 and leave 0.5, one column of the two. Had the second call
         // replaced the first, the 0.25 left over would not swap them cleanly.
         ScrollObjectUV(1, 2.25f, 0);  // cumulative: 2.5 in all
       },
       {At({-1, 1, 0}, {0, 255, 0}), At({1, -1, 0}, {0, 0, 255})}},
      {"textured object modulated by its lit vertex colour",
       [] {
         Darkness();
         SetAmbientLightPercent(50);
         FourColourTexture(1);
         TexturedQuad(1, 1);
         SetObjectLighting(1, 1);
       },
       {At({1, -1, 0}, {128, 128, 128}), At({-1, 1, 0}, {128, 0, 0})}},
      {"flat colour replaces the texture",
       [] {
         Darkness();
         FourColourTexture(1);
         TexturedQuad(1, 1);
         // The probed corners were red and white in the image, so one colour at both shows that no
         // texel comes through.
         SetObjectColour(1, PackRgb(10, 20, 200));
       },
       {At({-1, 1, 0}, {10, 20, 200}), At({1, -1, 0}, {10, 20, 200})}},
      {"brightness scales the drawn colour, above 100 too",
       [] {
         Darkness();
         FlatPlane(1, 1, {-2, 0, 0}, PackRgb(255, 255, 255), false);
         SetObjectBrightness(1, 50);
         FlatPlane(2, 1, {2, 0, 0}, PackRgb(100, 100, 100), false);
         // 100 * 2 stays below 255, so the doubling is visible and not cut off by clamping.
         SetObjectBrightness(2, 200);
       },
       {At({-2, 0, 0}, {128, 128, 128}), At({2, 0, 0}, {200, 200, 200})}},
      {"additive blend adds source times source colour to a dark background",
       [] {
         Darkness();
         FlatPlane(1, 6, {0, 0, 1}, PackRgb(40, 40, 40), false);
         FlatPlane(2, 1, {-1, 0, 0}, PackRgb(128, 128, 128), false);
         // Mode 2 squares the source before adding: 128 * 128 / 255 is 64, plus the background's
         // 40 makes 104. Brightness 0 on the third plane leaves nothing to add.
         SetObjectBlendMode(2, 2);
         FlatPlane(3, 1, {1, 0, 0}, PackRgb(255, 255, 255), false);
         SetObjectBlendMode(3, 2);
         SetObjectBrightness(3, 0);
       },
       {At({-1, 0, 0}, {104, 104, 104}), At({1, 0, 0}, {40, 40, 40}), At({0, 2, 1}, {40, 40, 40})}},
      {"modulate-2x blend doubles source times destination",
       [] {
         Darkness();
         FlatPlane(1, 6, {0, 0, 1}, PackRgb(40, 80, 100), false);
         FlatPlane(2, 1, {0, 0, 0}, PackRgb(255, 192, 128), false);
         // Per channel 2 * source * destination / 255: green is 2 * 192 * 80 / 255 = 121, blue 2 *
         // 128 * 100 / 255 = 100.
         SetObjectBlendMode(2, 1);
       },
       {At({0, 0, 0}, {80, 121, 100})}},
      {"alpha mode blends by the texture's alpha",
       [] {
         Darkness();
         FlatPlane(1, 6, {0, 0, 1}, PackRgb(0, 0, 255), false);
         // Alpha 0x80 is 128 of 255, about half: red keeps 128 and the blue behind it 127.
         MakeImage(1, 1, 1, {0x80FF0000u});
         CreatePlaneObject(2, 1, 1);
         SetObjectImage(2, 1);
         SetObjectLighting(2, 0);
         SetObjectAlphaMode(2, 1);
       },
       {At({0, 0, 0}, {128, 0, 127})}},
      {"nearer opaque object hides a farther one whatever the creation order",
       [] {
         Darkness();
         // The near plane is created first, so drawing in creation order without a depth test
         // would cover it with green.
         FlatPlane(1, 1, {0, 0, 0}, PackRgb(255, 0, 0), false);
         FlatPlane(2, 3, {0, 0, 2}, PackRgb(0, 255, 0), false);
       },
       {At({0, 0, 0}, {255, 0, 0}), At({1, 1, 2}, {0, 255, 0})}},
      {"object drawn on top shows through a nearer one",
       [] {
         Darkness();
         FlatPlane(1, 3, {0, 0, 0}, PackRgb(255, 0, 0), false);
         FlatPlane(2, 1, {0, 0, 2}, PackRgb(0, 255, 0), false);
         DrawObjectOnTop(2);
       },
       {At({0, 0, 2}, {0, 255, 0}), At({1, 1, 0}, {255, 0, 0})}},
      {"hidden object is skipped and shown again",
       [] {
         Darkness();
         FlatPlane(1, 1, {-1, 0, 0}, PackRgb(255, 0, 0), false);
         HideObject(1);
         FlatPlane(2, 1, {1, 0, 0}, PackRgb(255, 0, 0), false);
         HideObject(2);
         ShowObject(2);
       },
       {At({-1, 0, 0}, kBlack), At({1, 0, 0}, {255, 0, 0})}},
      {"back faces are culled: a plane turned away is invisible",
       [] {
         Darkness();
         FlatPlane(1, 2, {0, 0, 0}, PackRgb(255, 0, 0), false);
         SetObjectAngles(1, 0, 180, 0);
       },
       {At({0, 0, 0}, kBlack)}},
      {"position, scale and roll place the mesh",
       [] {
         Darkness();
         FlatPlane(1, 1, {0, 0, 0}, PackRgb(255, 255, 0), false);
         // Scales are percentages: 4 wide and 0.5 high before the roll. Without the roll the plane
         // would reach the probe at (3, 0, 0), and without the move the one at the origin.
         SetObjectScale(1, 400, 50, 100);
         RollObjectByAngle(1, 90);  // now 0.5 wide and 4 high
         SetObjectPosition(1, 2, 0, 0);
       },
       {At({2, 1.5f, 0}, {255, 255, 0}), At({3, 0, 0}, kBlack), At({0, 0, 0}, kBlack)}},
  };
}

std::vector<SceneCase> SpriteCases() {
  // The build functions run after SpriteCases has returned, so they capture this helper by copy; a
  // reference would dangle.
  auto square = [](int image, unsigned colour) {
    MakeImage(image, 16, 16, std::vector<std::uint32_t>(16 * 16, colour));
  };
  return {
      {"sprite at half alpha over black",
       [=] {
         square(1, 0xFFFFFFFFu);
         // Covers pixels 100 to 115 both ways, so the probes at 99 and 116 lie just outside.
         PlaceSprite(1, 100, 100, 1);
         SetSpriteAlpha(1, 128);
       },
       {AtPixel(108, 108, {128, 128, 128}), AtPixel(100, 100, {128, 128, 128}), AtPixel(99, 108, kBlack),
        AtPixel(116, 108, kBlack)}},
      {"higher priority sprite is drawn above one created later",
       [=] {
         square(1, 0xFFFF0000u);
         square(2, 0xFF0000FFu);
         PlaceSprite(1, 200, 200, 1);
         // The squares overlap from 208 to 215. The probe at 212 shows who wins there, and the one
         // at 220 that the second sprite is drawn at all.
         SetSpritePriority(1, 1);
         PlaceSprite(2, 208, 208, 2);
       },
       {AtPixel(212, 212, {255, 0, 0}), AtPixel(220, 220, {0, 0, 255})}},
      {"equal priorities draw in creation order",
       [=] {
         square(1, 0xFFFF0000u);
         square(2, 0xFF0000FFu);
         // Sprite 5 is created before sprite 3, so the red of sprite 3 on top shows that the
         // sprite number does not decide the order.
         PlaceSprite(5, 300, 300, 2);
         PlaceSprite(3, 308, 308, 1);
       },
       {AtPixel(312, 312, {255, 0, 0}), AtPixel(302, 302, {0, 0, 255})}},
      {"sprite scale stretches the image from the top-left corner",
       [=] {
         square(1, 0xFF00FF00u);
         PlaceSprite(1, 400, 400, 1);
         // 16 pixels become 32, from 400 to 431. Growth about the centre would end at 423 and miss
         // the probe at 430.
         SetSpriteScale(1, 200);
       },
       {AtPixel(430, 430, {0, 255, 0}), AtPixel(433, 400, kBlack)}},
      {"sprites are drawn over the 3D scene, with the texture's alpha",
       [=] {
         Darkness();
         FlatPlane(1, 20, {0, 0, 0}, PackRgb(0, 0, 200), false);
         MakeImage(2, 2, 1, {0xFFFFFFFFu, 0x00FFFFFFu});
         PlaceSprite(1, 500, 500, 2);
         // Ten times 2 by 1 is 20 by 10 pixels: white up to 509, then fully transparent up to 519,
         // where the plane's blue shows.
         SetSpriteScale(1, 1000);
       },
       {AtPixel(502, 505, {255, 255, 255}), AtPixel(517, 505, {0, 0, 200})}},
      {"invisible sprite at alpha 0 and a sprite whose image was deleted draw nothing",
       [=] {
         square(1, 0xFFFFFFFFu);
         square(2, 0xFFFFFFFFu);
         PlaceSprite(1, 600, 100, 1);
         SetSpriteAlpha(1, 0);
         PlaceSprite(2, 650, 100, 2);
         DeleteImage(2);
       },
       {AtPixel(608, 108, kBlack), AtPixel(658, 108, kBlack)}},
  };
}

void CheckCases(const std::vector<SceneCase>& cases) {
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case built; the display mode, camera and lights are then set again
    // before the build.
    engine::ResetCore();
    ChangeDisplayMode(kWidth, kHeight, 32);
    PlaceCamera({0, 0, -10}, {0, 0, 0});
    DisableLight(0);
    SetAmbientLightPercent(0);
    c.build();
    engine_sdl::Frame frame;
    // A failed ASSERT returns from this function, so the remaining cases are not run.
    ASSERT_TRUE(engine_sdl::CaptureFrame(&frame));
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    for (const Probe& p : c.probes) {
      Pixel at = p.isPixel ? p.pixel : Project(p.world, kWidth, kHeight);
      // Keeps the index below inside the frame if a probe projects off the window.
      ASSERT_TRUE(at.x >= 0 && at.x < kWidth && at.y >= 0 && at.y < kHeight);
      // Rows are stored one after another, four bytes a pixel in the order red, green, blue,
      // alpha.
      const std::uint8_t* px =
          frame.rgba.data() +
          (static_cast<std::size_t>(at.y) * static_cast<std::size_t>(kWidth) + static_cast<std::size_t>(at.x)) * 4;
      Rgb seen{px[0], px[1], px[2]};
      EXPECT_LE(std::abs(seen.r - p.expected.r), kTolerance) << "at " << at.x << "," << at.y << " red " << seen.r;
      EXPECT_LE(std::abs(seen.g - p.expected.g), kTolerance) << "at " << at.x << "," << at.y << " green " << seen.g;
      EXPECT_LE(std::abs(seen.b - p.expected.b), kTolerance) << "at " << at.x << "," << at.y << " blue " << seen.b;
    }
  }
}

using RendererPixels = SdlTest;

TEST_F(RendererPixels, SceneObjectsLightsAndBlendsLandAtTheirPixels) { CheckCases(SceneCases()); }

TEST_F(RendererPixels, SpritesDrawByPriorityAlphaAndScaleOverTheScene) { CheckCases(SpriteCases()); }

TEST_F(RendererPixels, ReplacedImagePixelsAndDeletedObjectsShowInTheNextFrame) {
  Darkness();
  MakeImage(1, 1, 1, {0xFFFF0000u});
  CreatePlaneObject(1, 2, 2);
  SetObjectImage(1, 1);
  SetObjectLighting(1, 0);
  CreatePlaneObject(2, 1, 1);
  SetObjectPosition(2, 3, 0, 0);
  SetObjectColour(2, PackRgb(0, 255, 0));
  SetObjectLighting(2, 0);
  engine_sdl::Frame frame;
  ASSERT_TRUE(engine_sdl::CaptureFrame(&frame));
  // Captures frame by reference, so after the second CaptureFrame the same lambda reads the new
  // picture.
  auto at = [&](engine::Vec3 w) {
    Pixel p = Project(w, kWidth, kHeight);
    const std::uint8_t* px = frame.rgba.data() + (static_cast<std::size_t>(p.y) * kWidth + p.x) * 4;
    return Rgb{px[0], px[1], px[2]};
  };
  EXPECT_EQ(at({0, 0, 0}).r, 255);
  EXPECT_EQ(at({3, 0, 0}).g, 255);

  // A new image under the same number, and a new object under a deleted one's number with another mesh.
  DeleteImage(1);
  // Object 1 is not given its image again: it still refers to number 1 and must pick up the new
  // pixels. Red falling to 0 below shows that the old texture is gone.
  MakeImage(1, 1, 1, {0xFF0000FFu});
  Delete3DObject(2);
  CreateBoxObject(2, 0.5f, 0.5f, 0.5f);
  // Placed on the other side, so the old spot at x = 3 must turn dark while the new mesh shows at
  // x = -3. Its near face is half the box's depth forward, at z = -0.25.
  SetObjectPosition(2, -3, 0, 0);
  SetObjectColour(2, PackRgb(255, 255, 255));
  SetObjectLighting(2, 0);
  ASSERT_TRUE(engine_sdl::CaptureFrame(&frame));
  EXPECT_EQ(at({0, 0, 0}).b, 255);
  EXPECT_EQ(at({0, 0, 0}).r, 0);
  EXPECT_EQ(at({3, 0, 0}).g, 0);
  EXPECT_EQ(at({-3, 0, -0.25f}).r, 255);
}

}  // namespace
}  // namespace sdltest
