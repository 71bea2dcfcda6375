// game_folder.h -- a private folder laid out as the build lays out the game, for tests that run the whole game
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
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

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path oldDir_;
};

}  // namespace sdltest
