// main.cpp -- mediagen: writes every model, picture, font, sound and music file the game reads
//
// Usage: mediagen <media folder> <monospaced bold .ttf> <proportional bold .ttf>
// The output depends only on this program and the two fonts: every run writes the same bytes.
#include "tools/mediagen/generators.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mediagen <media folder> <monospaced bold font> <proportional bold font>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const mediagen::FontFiles fonts{argv[2], argv[3]};
  struct Step {
    const char* what;
    bool ok;
  };
  const Step steps[] = {
      {"models", mediagen::GenerateModels(dir)},          {"textures", mediagen::GenerateTextures(dir)},
      {"font atlas", mediagen::GenerateFont(dir, fonts)}, {"menu pictures", mediagen::GenerateMenuPictures(dir, fonts)},
      {"sounds", mediagen::GenerateSounds(dir)},          {"music", mediagen::GenerateMusic(dir)},
  };
  int status = 0;
  for (const Step& s : steps) {
    if (!s.ok) {
      std::fprintf(stderr, "mediagen: could not make the %s in %s\n", s.what, dir.c_str());
      status = 1;
    }
  }
  return status;
}
