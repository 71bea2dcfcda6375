// game_folder.h -- a private folder laid out as the build lays out the game, for tests that run the whole game,
// their fixture, and the click on Play that starts a game in their scripts
#pragma once

#include "sdl_fixture.h"

#include "engine/backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace sdltest {

// root/bin is the working directory while it lives, root/media the generated media; the game reads
// ..\media and writes ..\hiscores.txt and debugLog.txt there. The folder goes when it ends.
class GameFolder {
 public:
  GameFolder(const std::string& name, const std::filesystem::path& media)
      : root_(std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(getpid()))),
        oldDir_(std::filesystem::current_path()) {
    namespace fs = std::filesystem;
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directory_symlink(fs::absolute(media), root_ / "media");
    fs::current_path(root_ / "bin");
  }
  ~GameFolder() {
    std::filesystem::current_path(oldDir_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // The high-score table the game finds, as its file holds it.
  void WriteTable(const std::string& bytes) const { std::ofstream(root_ / "hiscores.txt", std::ios::binary) << bytes; }

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path oldDir_;
};

// A whole game in the real window; skipped where the build has made no media.
class WholeGameTest : public SdlTest {
 protected:
  void SetUp() override {
    SdlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!std::filesystem::exists(Media() / "models" / "ball.x")) GTEST_SKIP() << "no generated media at " << Media();
  }
  static std::filesystem::path Media() { return TOLLIVANE_MEDIA_DIR; }
};

// Steps 0 to 2 of a script that runs at every frame, t milliseconds after the first: the pointer over Play
// once the title menu is up, the left button down, then up. True when it took a step.
inline bool ClickPlayStep(int t, int& step) {
  if (step == 0 && t > 1500) {
    engine::InputAddMouseMove(500, 390);  // over Play, whose top-left is (357, 364)
  } else if (step == 1 && t > 1800) {
    engine::InputSetMouseButtons(1);
  } else if (step == 2 && t > 2000) {
    engine::InputSetMouseButtons(0);
  } else {
    return false;
  }
  ++step;
  return true;
}

}  // namespace sdltest
