// generate_images.cpp -- writes the models and the painted textures
#include "tools/mediagen/generators.h"
#include "tools/mediagen/media_catalog.h"
#include "tools/mediagen/models.h"
#include "tools/mediagen/textures.h"

#include <fstream>

namespace mediagen {

namespace {

// Builds the models and textures in memory and writes them to their catalogue paths, models as
// text through WriteText and pictures through Canvas::Save. Results are gathered with &=, which
// does not short-circuit, so one failed write still lets the remaining files be tried and only
// turns the answer false.
bool WriteText(const std::string& path, const std::string& text) {
  return WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

bool GenerateModels(const std::string& mediaDir) {
  const std::string dir = mediaDir + "/";
  bool ok = true;
  // Models are paired with kModelFiles by position, so reordering that array would put a model
  // under another's name.
  ok &= WriteText(dir + std::string(kModelFiles[0]), WriteXFile(MakeBallModel(), "ball"));
  ok &= WriteText(dir + std::string(kModelFiles[1]), WriteXFile(MakeFrameModel(), "basic_frame"));
  ok &= WriteText(dir + std::string(kModelFiles[2]), WriteXFile(MakeWindowModel(), "frame_win"));
  ok &= WriteText(dir + std::string(kModelFiles[3]), WriteXFile(MakeTubePieceModel(), "tube_piece"));
  ok &= WriteText(dir + std::string(kModelFiles[4]), WriteXFile(MakeCursorRing(), "cursor1"));
  ok &= WriteText(dir + std::string(kModelFiles[5]), WriteXFile(MakeCursorBlades(), "cursor2"));
  return ok;
}

bool GenerateTextures(const std::string& mediaDir) {
  const std::string dir = mediaDir + "/";
  bool ok = true;
  // t is both the texture number and the path index, so PaintBallTexture must follow the order of
  // kBallTextures.
  for (std::size_t t = 0; t < kBallTextures.size(); ++t)
    ok &= PaintBallTexture(static_cast<int>(t)).Save(dir + std::string(kBallTextures[t]), PngColour::Rgb);
  ok &= PaintSmoke(false).Save(dir + std::string(kSmoke.path), PngColour::Rgba);
  ok &= PaintSmoke(true).Save(dir + std::string(kBombSmoke.path), PngColour::Rgba);
  ok &= PaintBackdrop().Save(dir + std::string(kBackdrop.path), PngColour::Rgb);
  return ok;
}

}  // namespace mediagen
