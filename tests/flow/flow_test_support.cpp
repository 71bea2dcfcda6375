// flow_test_support.cpp -- scratch run folders, text-board read-back and a scripted keyboard for flow tests
#include "tests/flow/flow_test_support.h"

#include "engine/headless/headless.h"
#include "engine/scene.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace flowtest {

namespace fs = std::filesystem;

// Gives flow tests a private folder to run the game in, reads text back from board cells in the
// scene and plays key presses into the headless keyboard. ScratchRun changes the process-wide
// working directory, so relative paths resolve inside its folder until the destructor restores the
// old one. BoardRow works out where each cell should stand and finds the matching scene object by
// position. Typist moves one press at a time from queue to held: OnFrame presses it and
// OnInputQuery releases it, so both hooks must be installed for the queue to drain.
ScratchRun::ScratchRun(const std::string& mediaDir) : previous(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "tollivane-flow-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern names the real folder only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
  root = pattern;
  fs::create_directories(root / "bin");
  if (!mediaDir.empty() && fs::exists(fs::path(mediaDir) / "images" / "menu")) {
    fs::create_directory_symlink(fs::absolute(mediaDir), root / "media");
    hasMedia = true;
  }
  fs::current_path(root / "bin");
}

ScratchRun::~ScratchRun() {
  std::error_code error;
  // Steps out of the folder before deleting it; the error_code overloads keep a failure from
  // throwing out of the destructor. remove_all deletes the media link, not its target.
  fs::current_path(previous, error);
  fs::remove_all(root, error);
}

std::string ScratchRun::Read(const std::string& relativeToRoot) const {
  std::ifstream in(root / relativeToRoot, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ScratchRun::Write(const std::string& relativeToRoot, const std::string& bytes) const {
  std::ofstream out(root / relativeToRoot, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool ScratchRun::Exists(const std::string& relativeToRoot) const { return fs::exists(root / relativeToRoot); }

std::vector<std::string> ScratchRun::LogLines() const {
  std::vector<std::string> lines;
  std::istringstream in(Read("bin/debugLog.txt"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string BoardRow(const BoardPlace& board, int row) {
  const Transform4 frame = MakeMatrixFromEuler(board.rotation, board.position);
  const float stepX = board.cellWidth + board.gap;
  const float stepY = -(board.cellHeight + board.gap);
  const std::vector<int> objects = engine::ObjectNumbers();
  std::string text;
  bool anyCell = false;
  for (int column = 0; column < board.columns; ++column) {
    const Vec4 at =
        frame.TransformPoint(Vec4(static_cast<float>(column) * stepX, static_cast<float>(row) * stepY, 0.0f, 1.0f));
    for (int number : objects) {
      const engine::ObjectState* object = engine::Object(number);
      if (object->mesh.vertices.size() != 6 || std::fabs(object->position.x - at.x) > 1e-4f ||
          std::fabs(object->position.y - at.y) > 1e-4f || std::fabs(object->position.z - at.z) > 1e-4f)
        continue;
      anyCell = true;
      // The offsets pick a cell of a 16 by 16 font grid: V 0.25 and U 0.0625 give 4 * 16 + 1 = 65,
      // 'A'.
      const long code = std::lround(object->uvScrollV * 16.0f) * 16 + std::lround(object->uvScrollU * 16.0f);
      if (code != 0 || !text.empty()) text.push_back(static_cast<char>(code));
      break;
    }
  }
  return anyCell ? text : "<none>";
}

void Typist::Type(std::vector<std::vector<int>> presses) {
  for (auto& press : presses) queue.push_back(std::move(press));
}

void Typist::OnFrame() {
  if (!held.empty() || queue.empty()) return;
  held = queue.front();
  queue.pop_front();
  queriesWhileHeld = 0;
  for (int code : held) headless::SetKeyDown(code, true);
}

void Typist::OnInputQuery() {
  if (held.empty()) return;
  // Seen by the first key test, the release wait and its Return test; gone by the next key test.
  constexpr int kQueriesPerPress = 4;
  if (++queriesWhileHeld < kQueriesPerPress) return;
  for (int code : held) headless::SetKeyDown(code, false);
  held.clear();
}

}  // namespace flowtest
