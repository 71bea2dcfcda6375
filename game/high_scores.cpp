// high_scores.cpp -- the high-score table file, the name entry and the scrolling list
#include "game/high_scores.h"

#include "engine/engine.h"
#include "game/fades.h"
#include "game/game_record.h"
#include "game/run_game.h"
#include "physics/maths.h"
#include "screens/text_grid.h"

#include <cmath>
#include <iterator>

namespace {

constexpr int kFileSlot = 1;        // the one text-file slot the table uses
constexpr int kScanBackspace = 14;  // removes the last typed character
constexpr int kNameLength = 10;     // characters kept of a typed name
constexpr float kNameFadeSeconds = 0.2f;
constexpr int kScrollFirstRow = 2;  // rows 0 and 1 of the table board hold the title
constexpr int kScrollLastRow = 8;
constexpr int kScrollRestart = -8;  // where the list starts again, below the board
const char* const kFontFile = "..\\media\\images\\font.png";

// The table a new player finds, and the one that stands in for a missing, empty or unreadable file: an
// empty table never gains an entry, so without these no score would ever be recorded.
const HiScoreEntry kStartingTable[] = {{"ORBIT", 50000}, {"MARBLE", 40000}, {"GLASS", 30000}, {"PRISM", 20000},
                                       {"COMET", 15000}, {"PEBBLE", 10000}, {"BUBBLE", 7500}, {"SPARK", 5000},
                                       {"DROP", 2500},   {"TUBE", 1000}};

// Lets the player type a name on a board of its own; answers it once Return ends a non-empty name, or as it
// stands when the window is closed, "" when nothing was typed.
std::string RunNameEntry(std::uint32_t score) {
  auto* board =
      new TextGrid(10, 3, 0.4f, 1.0f, 0.2f, kFontFile, Vec4(-2.8f, 1.0f, -2.0f, 1.0f), Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  board->SetRowText(0, "TYPE NAME:");
  board->SetRowText(1, IntToString(static_cast<int>(score)));
  FadeIn(kNameFadeSeconds);

  std::string name;
  bool done = false;
  while (!done && !CloseRequested()) {
    const int key = GetFirstKeyDownScanCode();
    if (key != 0) {
      // One character per press: wait for every key to be let go, noting Return on the way.
      WaitWhileHeld([&done] {
        if (GetFirstKeyDownScanCode() == 0) return false;
        if (ReturnKeyHit() == 1) done = true;
        return true;
      });
      if (key == kScanBackspace) {
        if (!name.empty()) name.pop_back();
      } else {
        std::string text;
        ScanCodeToText(key, text);
        name += text;
      }
      // An empty name line ends the table when the file is read back, losing every entry behind it, so
      // Return does nothing until the name has a character.
      if (name.empty()) done = false;
    }
    name = LeftChars(name, kNameLength);
    board->SetRowText(2, name);
    RefreshScreen();
  }

  FadeOut(kNameFadeSeconds);
  delete board;
  return name;
}

}  // namespace

std::uint32_t ScoreFromText(const std::string& text) {
  // A double holds every 32-bit score exactly, so a saved score reads back as itself.
  const double value = StringToDouble(text);
  if (!std::isfinite(value)) return 0;
  // Whole part, wrapped into 0 .. 2^32 - 1 the way a negative or oversized score line comes back.
  constexpr double kWrap = 4294967296.0;
  double whole = std::fmod(std::trunc(value), kWrap);
  if (whole < 0.0) whole += kWrap;
  return static_cast<std::uint32_t>(whole);
}

void LoadHiScores() {
  Game* game = GetGame();
  OpenFileForReading(kFileSlot, kHiScoreFile);
  game->hiScores.clear();
  // Lines are cut at the engine's line limit, so a hand-edited overlong line cannot overrun anything.
  std::string line = ReadTextLine(kFileSlot);
  while (!line.empty()) {
    HiScoreEntry entry;
    entry.name = line;
    entry.score = ScoreFromText(ReadTextLine(kFileSlot));
    game->hiScores.push_back(entry);
    line = ReadTextLine(kFileSlot);
  }
  CloseFileSlot(kFileSlot);
  if (game->hiScores.empty()) game->hiScores.assign(std::begin(kStartingTable), std::end(kStartingTable));
}

void SaveHiScores() {
  const std::string newFile = std::string(kHiScoreFile) + ".new";
  if (FileExists(newFile) == 1) DeleteFileByName(newFile);
  OpenFileForWriting(kFileSlot, newFile);
  long long expectedBytes = 0;
  for (const HiScoreEntry& entry : GetGame()->hiScores) {
    const std::string scoreText = IntToString(static_cast<int>(entry.score));
    WriteTextLine(kFileSlot, entry.name);
    WriteTextLine(kFileSlot, scoreText);
    expectedBytes += static_cast<long long>(entry.name.size() + 2 + scoreText.size() + 2);  // CR LF each line
  }
  CloseFileSlot(kFileSlot);

  // Only a complete new file replaces the old one, and it does so in one step.
  if (FileSize(newFile) != expectedBytes || ReplaceFileWith(kHiScoreFile, newFile) != 1) {
    if (FileExists(newFile) == 1) DeleteFileByName(newFile);
  }
}

void EnterHiScoreName() {
  Game* game = GetGame();
  std::vector<HiScoreEntry> table;
  bool entered = false;
  for (const HiScoreEntry& entry : game->hiScores) {
    if (!entered && game->score > entry.score) {
      HiScoreEntry newEntry;
      newEntry.name = RunNameEntry(game->score);
      newEntry.score = game->score;
      // A window closed before the first letter leaves the table as it was.
      if (!newEntry.name.empty()) table.push_back(newEntry);
      entered = true;
    }
    table.push_back(entry);
  }
  game->hiScores = table;
}

void ScanCodeToText(int scanCode, std::string& text) {
  // The keyboard's three letter rows, each a run of consecutive scan codes.
  struct KeyRow {
    int firstCode;
    const char* characters;
  };
  static constexpr KeyRow kRows[] = {{16, "QWERTYUIOP[]"}, {30, "ASDFGHJKL;@"}, {44, "ZXCVBNM,./"}};
  constexpr int kScanSpace = 57;

  text.clear();
  if (scanCode == kScanSpace) {
    text.push_back(' ');
    return;
  }
  for (const KeyRow& row : kRows) {
    const int count = static_cast<int>(std::char_traits<char>::length(row.characters));
    if (scanCode >= row.firstCode && scanCode < row.firstCode + count) {
      text = CharAtPosition(row.characters, scanCode - row.firstCode + 1);
      return;
    }
  }
}

int ScrollHiScores(int position, TextGrid* board, const std::vector<std::string>& lines) {
  const int lineCount = static_cast<int>(lines.size());
  const std::string blank(16, ' ');
  for (int row = kScrollFirstRow; row <= kScrollLastRow; ++row) {
    const int line = position + row;
    if (line >= 0 && line < lineCount)
      board->SetRowText(row, lines[static_cast<std::size_t>(line)]);
    else
      board->SetRowText(row, blank);
  }
  // Three lines an entry; once the last has left the board the list comes in again from below.
  if (position > 3 * static_cast<int>(GetGame()->hiScores.size()) + 2) position = kScrollRestart;
  return position + 1;
}
