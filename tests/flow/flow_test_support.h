// flow_test_support.h -- scratch run folders, text-board read-back and a scripted keyboard for flow tests
#pragma once

#include "physics/maths.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace flowtest {

// A fresh folder laid out like the build's run layout: the test works inside <root>/bin, so the game's
// "..\hiscores.txt" is <root>/hiscores.txt and "..\media\" is <root>/media (a link to the generated media
// when one is given and exists). Restores the working directory and removes the folder when destroyed.
class ScratchRun {
 public:
  explicit ScratchRun(const std::string& mediaDir = "");
  ~ScratchRun();
  ScratchRun(const ScratchRun&) = delete;
  ScratchRun& operator=(const ScratchRun&) = delete;

  bool HasMedia() const { return hasMedia; }
  std::string Read(const std::string& relativeToRoot) const;  // "" when missing
  void Write(const std::string& relativeToRoot, const std::string& bytes) const;
  bool Exists(const std::string& relativeToRoot) const;
  std::vector<std::string> LogLines() const;  // bin/debugLog.txt split at "\n"

  std::filesystem::path root;

 private:
  std::filesystem::path previous;
  bool hasMedia = false;
};

// Where a text board stands, as its constructor was given it.
struct BoardPlace {
  int columns;
  float cellWidth;
  float cellHeight;
  float gap;
  Vec4 position;
  Vec4 rotation;
};

inline const BoardPlace kSideBoard{
    10, 0.36f, 0.84f, 0.1f, Vec4(-8.2f, 4.2f, -3.9f, 1.0f), Vec4(0.0f, -50.0f, 0.0f, 1.0f)};
inline const BoardPlace kStatusLine{
    10, 0.8f, 1.6f, 0.1f, Vec4(-4.0f, -5.8f, -2.5f, 1.0f), Vec4(65.0f, 0.0f, 0.0f, 1.0f)};
inline const BoardPlace kNameBoard{10, 0.4f, 1.0f, 0.2f, Vec4(-2.8f, 1.0f, -2.0f, 1.0f), Vec4(0.0f, 0.0f, 0.0f, 1.0f)};
inline const BoardPlace kTableBoard{12, 0.5f, 1.0f, 0.2f, Vec4(-3.8f, 6.2f, -1.5f, 1.0f), Vec4(0.0f, 0.0f, 0.0f, 1.0f)};

// The text a board row shows, read from its cells' texture offsets, without the empty cells on its left;
// "<none>" when no cell of the row exists.
std::string BoardRow(const BoardPlace& board, int row);

// Presses keys one at a time through the headless input: a key goes down at a frame when no scripted key is
// held and comes up after it has been asked about a few times, as a quick typist would do it.
class Typist {
 public:
  void Type(std::vector<std::vector<int>> presses);  // each press: the scan codes held together
  void OnFrame();                                    // call from the frame hook
  void OnInputQuery();                               // call from the input-query hook
  bool Done() const { return queue.empty() && held.empty(); }

 private:
  std::deque<std::vector<int>> queue;
  std::vector<int> held;
  int queriesWhileHeld = 0;
};

}  // namespace flowtest
