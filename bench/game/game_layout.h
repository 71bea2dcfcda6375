// game_layout.h -- a scratch folder laid out as the game expects, for benchmarks that run the whole game
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// bin/ to run from, media/ beside it linking to a media folder; removed with the object.
class GameLayout {
 public:
  explicit GameLayout(const std::filesystem::path& media) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tollivane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    fs::create_directories(root_ / "bin");
    fs::create_directory_symlink(fs::absolute(media), root_ / "media");
  }
  ~GameLayout() {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  GameLayout(const GameLayout&) = delete;
  GameLayout& operator=(const GameLayout&) = delete;

  bool Ready() const { return !root_.empty(); }
  std::filesystem::path Bin() const { return root_ / "bin"; }

 private:
  std::filesystem::path root_;
};

}  // namespace bench
