// high_scores_test.cpp -- the high-score file, the name entry and the scrolling list
#include "game/high_scores.h"

#include "tests/flow/flow_test_support.h"

#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/scene.h"
#include "game/game_record.h"
#include "screens/text_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using flowtest::ScratchRun;

// Checks loading, saving, name entry and scrolling of the high-score list, using real files in a
// scratch folder and a scripted keyboard. Table and SetTable copy between the game's hiScores and
// plain entries, so whole tables compare with ==. The HighScores fixture gives each test its own
// run folder and clears the shared game record before and after it. Tests that type a name install
// both Typist hooks before calling EnterHiScoreName, because that call returns only when the
// script has confirmed a name, or at once when the score earns no place.
struct Entry {
  std::string name;
  std::uint32_t score;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> Table() {
  std::vector<Entry> out;
  for (const HiScoreEntry& e : GetGame()->hiScores) out.push_back({e.name, e.score});
  return out;
}

void SetTable(const std::vector<Entry>& entries) {
  GetGame()->hiScores.clear();
  for (const Entry& e : entries) GetGame()->hiScores.push_back(HiScoreEntry{e.name, e.score});
}

// gtest builds a new fixture object for each test, so run is a new folder each time. It exists
// before SetUp and is removed after TearDown.
class HighScores : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    GetGame()->hiScores.clear();
    GetGame()->score = 0;
    GetGame()->fadeSprite = 0;
    GetGame()->fadeImage = 0;
  }
  void TearDown() override {
    headless::Reset();
    GetGame()->hiScores.clear();
  }
  ScratchRun run;
};

// The ten scores a new player finds, and that stand in for a table file without entries.
const std::vector<Entry> kStartingTable = {{"ORBIT", 50000}, {"MARBLE", 40000}, {"GLASS", 30000}, {"PRISM", 20000},
                                           {"COMET", 15000}, {"PEBBLE", 10000}, {"BUBBLE", 7500}, {"SPARK", 5000},
                                           {"DROP", 2500},   {"TUBE", 1000}};

struct LoadCase {
  const char* label;
  std::optional<std::string> file;  // none: no file at all
  std::vector<Entry> expected;
};

// Lines are taken in pairs, name then score, until an empty name or the end of the file; a table
// left without entries becomes the starting one. A last name with no score line, like F, scores 0.
// The 5000-letter name keeps 4096 letters and the rest of its line is skipped, since the following
// line is still read as its score, 7.
TEST_F(HighScores, LoadReadsNamesAndScoresByTheLineRules) {
  const std::string longName(5000, 'N');
  const LoadCase cases[] = {
      {"crlf", "ALICE\r\n5000\r\nBOB\r\n3000\r\n", {{"ALICE", 5000}, {"BOB", 3000}}},
      {"lf only", "ALICE\n5000\nBOB\n3000\n", {{"ALICE", 5000}, {"BOB", 3000}}},
      {"missing file", std::nullopt, kStartingTable},
      {"empty file", "", kStartingTable},
      {"empty first name line", "\r\nA\r\n1\r\n", kStartingTable},
      {"single entry", "A\r\n1\r\n", {{"A", 1}}},
      {"empty name line ends the table", "A\r\n1\r\n\r\nB\r\n2\r\n", {{"A", 1}}},
      {"score parsing",
       "A\r\n12.9\r\nB\r\nabc\r\nC\r\n16777217\r\nD\r\n-75\r\nE\r\n  +3e2xyz\r\nF",
       {{"A", 12}, {"B", 0}, {"C", 16777217}, {"D", 4294967221u}, {"E", 300}, {"F", 0}}},
      {"overlong line is cut", longName + "\r\n7\r\nZ\r\n8\r\n", {{std::string(4096, 'N'), 7}, {"Z", 8}}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(run.root / "hiscores.txt");
    if (c.file) run.Write("hiscores.txt", *c.file);
    // This row must be gone after each load, which shows that loading replaces the table instead
    // of adding to it.
    SetTable({{"STALE", 1}});
    LoadHiScores();
    EXPECT_EQ(Table(), c.expected);
  }
}

TEST_F(HighScores, WithoutATableFileTheFirstScoringGameEntersTheEleventh) {
  // Something that is no file stands where the table is read, then the table file is simply missing.
  std::filesystem::create_directories(run.root / "hiscores.txt" / "in-the-way");
  LoadHiScores();
  EXPECT_EQ(Table(), kStartingTable) << "unreadable";
  std::filesystem::remove_all(run.root / "hiscores.txt");
  LoadHiScores();
  ASSERT_EQ(Table(), kStartingTable) << "missing";

  flowtest::Typist typist;
  typist.Type({{30}, {28}});
  headless::SetFrameHook([&typist] { typist.OnFrame(); });
  headless::SetInputQueryHook([&typist] { typist.OnInputQuery(); });
  GetGame()->score = 1001;  // beats only the last starting score
  EnterHiScoreName();
  SaveHiScores();
  std::vector<Entry> expected = kStartingTable;
  // 1001 beats TUBE's 1000 but not DROP's 2500, so the new entry goes just in front of the last
  // one, and TUBE stays as the eleventh.
  expected.insert(expected.end() - 1, Entry{"A", 1001});
  LoadHiScores();
  EXPECT_EQ(Table(), expected);
  const std::string file = run.Read("hiscores.txt");
  EXPECT_EQ(file.substr(0, 14), "ORBIT\r\n50000\r\n");
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 22) << "eleven entries of two lines";
}

// Scores are unsigned in memory but written as signed 32-bit numbers: 4294967221 is 4294967296 -
// 75, so the file holds -75, and loading wraps it back to the same value.
TEST_F(HighScores, SaveWritesCrLfLinesWithSignedScores) {
  SetTable({{"ALICE", 5000}, {"X Y", 4294967221u}, {"Z", 0}});
  SaveHiScores();
  EXPECT_EQ(run.Read("hiscores.txt"), "ALICE\r\n5000\r\nX Y\r\n-75\r\nZ\r\n0\r\n");
  EXPECT_FALSE(run.Exists("hiscores.txt.new"));
  LoadHiScores();
  EXPECT_EQ(Table(), (std::vector<Entry>{{"ALICE", 5000}, {"X Y", 4294967221u}, {"Z", 0}}));

  // Saving an empty table still leaves a file, only with nothing in it.
  SetTable({});
  SaveHiScores();
  ASSERT_TRUE(run.Exists("hiscores.txt"));
  EXPECT_EQ(run.Read("hiscores.txt"), "");
}

// The fraction is cut toward zero before wrapping: -12.9 becomes -12, then 4294967296 - 12 =
// 4294967284. 4294967297.5 becomes 4294967297 and wraps to 1. Text without a leading number and a
// number too large for a double, such as 1e400, both give 0.
TEST(HighScoreLines, ScoreIsTheWholePartOfTheLeadingNumberModulo2To32) {
  struct Case {
    const char* line;
    std::uint32_t score;
  };
  const Case cases[] = {
      {"-75", 4294967221u}, {"12.9", 12},           {"-12.9", 4294967284u},      {"abc", 0},
      {"1e3", 1000},        {"20000001", 20000001}, {"2147483647", 2147483647u}, {"-2147483648", 2147483648u},
      {"-1", 4294967295u},  {"4294967296", 0},      {"4294967297.5", 1},         {"1e400", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ScoreFromText(c.line), c.score) << c.line;
}

TEST_F(HighScores, EverySavedScoreReadsBackUnchanged) {
  // The values sit at the edges where a round trip could lose something: the top of the unsigned
  // range, both sides of the signed limit, and 16777217, the first whole number a float cannot
  // hold.
  const std::vector<Entry> table = {{"A", 4294967295u}, {"B", 2147483648u}, {"C", 2147483647u}, {"D", 20000001},
                                    {"E", 16777217},    {"F", 16777216},    {"G", 1},           {"H", 0}};
  SetTable(table);
  SaveHiScores();
  LoadHiScores();
  EXPECT_EQ(Table(), table);
  SaveHiScores();
  LoadHiScores();
  EXPECT_EQ(Table(), table) << "a second save and load changes nothing either";
}

TEST_F(HighScores, SaveThatCannotWriteKeepsTheOldTable) {
  run.Write("hiscores.txt", "OLD\r\n10\r\n");
  // Something that is no file stands where the new table would be written.
  std::filesystem::create_directories(run.root / "hiscores.txt.new" / "in-the-way");
  SetTable({{"NEW", 20}});
  // The failed save must leave the old file byte for byte as it was, so a player's table survives
  // a write that cannot be done.
  SaveHiScores();
  EXPECT_EQ(run.Read("hiscores.txt"), "OLD\r\n10\r\n");
}

struct EntryCase {
  const char* label;
  std::uint32_t score;
  std::vector<std::vector<int>> presses;
  std::vector<Entry> expected;
  bool asked;
};

// A score has to be strictly higher than an entry to go in front of it: 5000 lands behind ALICE's
// 5000, and 3000 ties with the last entry, so no name is asked for. The key cases use scan codes,
// with 28 as return and 14 as backspace. Twelve letters are typed for "ten letters kept" and the
// last two are dropped; backspace on an empty name does nothing, and return is ignored until there
// is a letter.
TEST_F(HighScores, EnterNameInsertsInFrontOfTheFirstLowerScore) {
  const std::vector<Entry> start = {{"ALICE", 5000}, {"BOB", 3000}};
  const std::vector<std::vector<int>> typeAB = {{30}, {48}, {28}};
  const EntryCase cases[] = {
      {"between", 4000, typeAB, {{"ALICE", 5000}, {"AB", 4000}, {"BOB", 3000}}, true},
      {"equal goes after", 5000, typeAB, {{"ALICE", 5000}, {"AB", 5000}, {"BOB", 3000}}, true},
      {"best", 9000, typeAB, {{"AB", 9000}, {"ALICE", 5000}, {"BOB", 3000}}, true},
      {"not better than any", 3000, typeAB, start, false},
      {"ten letters kept",
       4000,
       {{16}, {17}, {18}, {19}, {20}, {21}, {22}, {23}, {24}, {25}, {30}, {31}, {28}},
       {{"ALICE", 5000}, {"QWERTYUIOP", 4000}, {"BOB", 3000}},
       true},
      {"backspace", 4000, {{14}, {30}, {48}, {14}, {46}, {28}}, {{"ALICE", 5000}, {"AC", 4000}, {"BOB", 3000}}, true},
      {"keys without a character",
       4000,
       {{2}, {11}, {15}, {44}, {28}},
       {{"ALICE", 5000}, {"Z", 4000}, {"BOB", 3000}},
       true},
      {"lowest held key counts", 4000, {{30, 16}, {28}}, {{"ALICE", 5000}, {"Q", 4000}, {"BOB", 3000}}, true},
      {"letter pressed with return ends", 4000, {{18, 28}}, {{"ALICE", 5000}, {"E", 4000}, {"BOB", 3000}}, true},
      {"empty name is refused",
       4000,
       {{28}, {14, 28}, {45}, {28}},
       {{"ALICE", 5000}, {"X", 4000}, {"BOB", 3000}},
       true},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.label);
    headless::Reset();
    flowtest::Typist typist;
    typist.Type(c.presses);
    headless::SetFrameHook([&typist] { typist.OnFrame(); });
    headless::SetInputQueryHook([&typist] { typist.OnInputQuery(); });
    SetTable(start);
    GetGame()->score = c.score;
    EnterHiScoreName();
    EXPECT_EQ(Table(), c.expected);
    // A drawn frame is the sign that the name entry ran. When it did not, the script is still
    // queued, so Done is checked only for cases that ask.
    EXPECT_EQ(headless::FrameCount() > 0, c.asked);
    if (c.asked) {
      EXPECT_TRUE(typist.Done());
    }
    EXPECT_TRUE(engine::ObjectNumbers().empty()) << "the name board is deleted";
  }
}

// With no entry to beat there is no place to insert at, so even a high score is passed over
// without drawing a frame.
TEST_F(HighScores, EmptyTableNeverAsksForAName) {
  GetGame()->score = 123456;
  EnterHiScoreName();
  EXPECT_TRUE(Table().empty());
  EXPECT_EQ(headless::FrameCount(), 0);
}

TEST_F(HighScores, NameEntryShowsScoreAndTypedName) {
  flowtest::Typist typist;
  typist.Type({{30}, {31}});
  std::vector<std::string> rowsSeen;
  headless::SetFrameHook([&] {
    typist.OnFrame();
    // Waits until both letters have been pressed and released, then reads the board once. Return
    // is queued only now, since EnterHiScoreName would otherwise finish before the rows were read.
    if (typist.Done() && rowsSeen.empty()) {
      rowsSeen = {flowtest::BoardRow(flowtest::kNameBoard, 0), flowtest::BoardRow(flowtest::kNameBoard, 1),
                  flowtest::BoardRow(flowtest::kNameBoard, 2)};
      typist.Type({{28}});
    }
  });
  headless::SetInputQueryHook([&typist] { typist.OnInputQuery(); });
  SetTable({{"LOW", 1}});
  // Compared as unsigned, this beats LOW's 1 and opens the name entry, yet the board shows it
  // signed, as -75.
  GetGame()->score = 4294967221u;
  EnterHiScoreName();
  EXPECT_EQ(rowsSeen, (std::vector<std::string>{"TYPE NAME:", "-75", "AS"}));
}

TEST(HighScoreKeys, ScanCodesGiveTheLetterRowsAndSpace) {
  std::map<int, std::string> expected;
  // Each row starts at the scan code of its first key and counts up from there, so S, second in
  // the row from 30, is 31.
  const std::pair<int, std::string> rows[] = {{16, "QWERTYUIOP[]"}, {30, "ASDFGHJKL;@"}, {44, "ZXCVBNM,./"}};
  for (const auto& [first, characters] : rows)
    for (std::size_t i = 0; i < characters.size(); ++i)
      expected[first + static_cast<int>(i)] = std::string(1, characters[i]);
  expected[57] = " ";
  for (int code = 0; code < 256; ++code) {
    // The old text must be cleared for codes without a character, not left in place.
    std::string text = "stale";
    ScanCodeToText(code, text);
    const auto found = expected.find(code);
    EXPECT_EQ(text, found == expected.end() ? "" : found->second) << "scan code " << code;
  }
}

TEST_F(HighScores, ScrollMovesTheListUpAndStartsAgainFromBelow) {
  SetTable({{"ALICE", 5000}, {"BOB", 3000}});
  const std::vector<std::string> lines = {"ALICE", "5000", std::string(15, ' '), "BOB", "3000", std::string(15, ' ')};
  TextGrid board(12, 8, 0.5f, 1.0f, 0.2f, "..\\media\\images\\font.png", flowtest::kTableBoard.position,
                 flowtest::kTableBoard.rotation);
  auto rows = [] {
    std::vector<std::string> out;
    for (int r = 2; r <= 7; ++r) out.push_back(flowtest::BoardRow(flowtest::kTableBoard, r));
    return out;
  };
  // Cleared rows hold real space characters, which BoardRow keeps; it leaves out only cells with
  // code 0 on the left.
  const std::string blank(12, ' ');

  EXPECT_EQ(ScrollHiScores(-8, &board, lines), -7);
  EXPECT_EQ(rows(), std::vector<std::string>(6, blank));
  EXPECT_EQ(ScrollHiScores(-7, &board, lines), -6);
  EXPECT_EQ(rows(), (std::vector<std::string>{blank, blank, blank, blank, blank, "ALICE"}));
  EXPECT_EQ(ScrollHiScores(-2, &board, lines), -1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"ALICE", "5000", blank, "BOB", "3000", blank}));
  EXPECT_EQ(ScrollHiScores(3, &board, lines), 4);
  EXPECT_EQ(rows(), (std::vector<std::string>{blank, blank, blank, blank, blank, blank}));
  for (int p = 4; p <= 8; ++p) EXPECT_EQ(ScrollHiScores(p, &board, lines), p + 1);
  EXPECT_EQ(ScrollHiScores(9, &board, lines), -7);
}

}  // namespace
