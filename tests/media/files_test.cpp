// files_test.cpp -- every file the game names exists, the generator repeats itself byte for byte, and the
// pictures have the sizes the game's layout relies on
#include "tests/media/media_test_support.h"

#include "tools/mediagen/media_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

using namespace mediagen;
using media_test::MediaPath;

// Gathers the paths from the generator's catalogue, relative to the media directory. Both the
// check against the game's names and the comparison of two generator runs walk this list, so a new
// catalogue constant has to be added here before either test covers it.
std::vector<std::string> EveryFile() {
  std::vector<std::string> files;
  for (auto f : kModelFiles) files.emplace_back(f);
  for (auto f : kBallTextures) files.emplace_back(f);
  for (const ImageFile& f : {kSmoke, kBombSmoke, kBackdrop, kFont, kMenuCursor, kTitle, kGameOver})
    files.emplace_back(f.path);
  for (const auto& set : {kPlayButton, kHiScoreButton, kQuitButton})
    for (auto f : set) files.emplace_back(f);
  for (const AudioFile& f : kSounds) files.emplace_back(f.path);
  files.emplace_back(kMenuMusic.path);
  files.emplace_back(kGameMusic.path);
  return files;
}

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// vector and no error, so callers check for emptiness or size themselves.
std::vector<char> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MediaFiles, EveryFileTheGameNamesExists) {
  // The names as the game spells them (after '..\media\' and with '\' as '/').
  const std::vector<std::string> named = {"models/ball.x",
                                          "models/basic_frame.x",
                                          "models/frame_win.x",
                                          "models/tube_piece.x",
                                          "models/cursor1.x",
                                          "models/cursor2.x",
                                          "images/red.png",
                                          "images/green.png",
                                          "images/blue.png",
                                          "images/yellow.png",
                                          "images/magenta.png",
                                          "images/cyan.png",
                                          "images/white.png",
                                          "images/black.png",
                                          "images/brown.png",
                                          "images/wild.png",
                                          "images/bomb.png",
                                          "images/smoke1.png",
                                          "images/smoke2.png",
                                          "images/back2.png",
                                          "images/font.png",
                                          "images/menu/cursor.png",
                                          "images/menu/title.png",
                                          "images/menu/play1.png",
                                          "images/menu/play2.png",
                                          "images/menu/play3.png",
                                          "images/menu/hiscore1.png",
                                          "images/menu/hiscore2.png",
                                          "images/menu/hiscore3.png",
                                          "images/menu/quit1.png",
                                          "images/menu/quit2.png",
                                          "images/menu/quit3.png",
                                          "images/menu/game_over.png",
                                          "sounds/SHOOT2.wav",
                                          "sounds/HIT2.wav",
                                          "sounds/CLEAR.wav",
                                          "sounds/BOMB.wav",
                                          "sounds/WILD.wav",
                                          "sounds/MENU_LOOP.mp3",
                                          "sounds/MUSIC1.mp3"};
  const std::vector<std::string> catalog = EveryFile();
  // The names above are all different, so equal counts together with every name being found mean
  // that the catalogue holds exactly these files, with no extra and no duplicate.
  EXPECT_EQ(catalog.size(), named.size());
  for (const std::string& f : named) {
    EXPECT_NE(std::find(catalog.begin(), catalog.end(), f), catalog.end()) << f;
    // file_size throws for a missing file, which also fails the test but ends it there; the
    // comparison itself catches files that exist and are empty.
    EXPECT_GT(std::filesystem::file_size(MediaPath(f)), 0u) << f;
  }
}

TEST(MediaFiles, GeneratorWritesTheSameBytesOnEveryRun) {
  // The process id keeps test programs running at the same time out of each other's directory. Ids
  // are reused, so anything left under this name is removed before the generator runs.
  const auto dir = std::filesystem::temp_directory_path() / ("mediagen_rerun_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // Each argument is quoted because paths may contain spaces. The order is output directory, mono
  // font, sans font.
  const std::string command = std::string("\"") + TOLLIVANE_TEST_MEDIAGEN + "\" \"" + dir.string() + "\" \"" +
                              TOLLIVANE_TEST_FONT_MONO + "\" \"" + TOLLIVANE_TEST_FONT_SANS + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const std::string& f : EveryFile()) {
    const std::vector<char> built = ReadAll(MediaPath(f));
    const std::vector<char> again = ReadAll(dir / f);
    // Two unreadable files would both come back empty and compare equal, so the comparison below
    // only means something together with this check.
    EXPECT_FALSE(built.empty()) << f;
    // Comparing inside EXPECT_TRUE makes a failure print the file's name instead of the contents
    // of both vectors.
    EXPECT_TRUE(built == again) << f << " differs between runs";
  }
  std::filesystem::remove_all(dir);
}

// One picture and the size it must decode to. The path is only a view, so the characters behind it
// must outlive the registered tests, as the catalogue's constants do.
struct SizeCase {
  std::string_view path;
  int width;
  int height;
};

class PictureSize : public ::testing::TestWithParam<SizeCase> {
 protected:
  void SetUp() override { headless::Reset(); }
};

// Goes through the engine's own loader, so it checks the decoded picture and not just the numbers
// in the file's header. The null check has to stop the test, since the lines after it read through
// the pointer.
TEST_P(PictureSize, DecodesToTheSizeTheGameUses) {
  const engine::ImageState* image = media_test::LoadPicture(GetParam().path);
  ASSERT_NE(image, nullptr) << GetParam().path;
  EXPECT_EQ(image->width, GetParam().width);
  EXPECT_EQ(image->height, GetParam().height);
}

TEST_P(PictureSize, TakesLessSpaceThanItsBarePixels) {
  // The header's colour type (byte 25) gives the bytes a pixel; stored without compression a picture would
  // need all of them and a filter byte per row on top.
  const std::vector<char> png = ReadAll(MediaPath(GetParam().path));
  // Guarantees that byte 25 can be read. It follows the 8-byte signature, the chunk's length and
  // type (8 bytes), width and height (8 bytes) and the bit depth (1 byte).
  ASSERT_GT(png.size(), 26u) << GetParam().path;
  const int colourType = static_cast<unsigned char>(png[25]);
  // Type 0 is grey with one byte a pixel and type 2 is RGB with three; anything else is counted as
  // four. A 64 x 64 RGB picture, for example, must stay below 64 * 64 * 3 = 12288 bytes.
  const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : 4;
  EXPECT_LT(png.size(), static_cast<std::size_t>(GetParam().width * GetParam().height * channels)) << GetParam().path;
}

// Where width and height both come from the catalogue, the test shows that the file agrees with
// the catalogue. The literal widths also pin the catalogue's pictures to the menu layout, so
// changing one means changing the layout too.
std::vector<SizeCase> SizeCases() {
  std::vector<SizeCase> cases;
  for (auto f : kBallTextures) cases.push_back({f, kBallTextureWidth, kBallTextureHeight});
  for (const ImageFile& f : {kSmoke, kBombSmoke, kBackdrop, kMenuCursor}) cases.push_back({f.path, f.width, f.height});
  // The fixed widths follow from where the menu places the pictures on the 1024 x 768 screen.
  cases.push_back({kFont.path, kFont.width, kFont.height});
  cases.push_back({kTitle.path, 512, kTitle.height});
  cases.push_back({kGameOver.path, 704, kGameOver.height});
  for (auto f : kPlayButton) cases.push_back({f, 310, kButtonHeight});
  for (auto f : kHiScoreButton) cases.push_back({f, 310, kButtonHeight});
  for (auto f : kQuitButton) cases.push_back({f, 128, kButtonHeight});
  return cases;
}

// Runs both PictureSize tests once for each case.
INSTANTIATE_TEST_SUITE_P(MediaFiles, PictureSize, ::testing::ValuesIn(SizeCases()));

TEST(MediaFiles, MenuPicturesDoNotOverlapOnTheTitleScreen) {
  // Tops on the 1024 x 768 screen: title, play, high scores, quit.
  constexpr int kTitleTop = 134, kPlayTop = 364, kHiScoreTop = 434, kQuitTop = 514;
  EXPECT_LE(kTitleTop + kTitle.height, kPlayTop);
  EXPECT_LE(kPlayTop + kButtonHeight, kHiScoreTop);
  EXPECT_LE(kHiScoreTop + kButtonHeight, kQuitTop);
  EXPECT_LE(kQuitTop + kButtonHeight, 768);
  // The game-over picture is checked with its top at 100, which leaves it at most 668 rows.
  EXPECT_LE(100 + kGameOver.height, 768);
}

}  // namespace
