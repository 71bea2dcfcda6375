// files_test.cpp -- text-file slots (line reading rule, CR LF writing, no overwrite), the flushed replace
// and the string helpers
#include "engine_fixture.h"

#include "engine/core.h"

#include <cstdio>

namespace {

using FileTest = EngineFileTest;

// Checks the engine's text-file slots, file queries, safe replacement of a file and string
// conversions. File tests run in the fixture's scratch folder and compare raw bytes on disk with
// what the slot functions read or write; ReadLines does the reading through slot 1 and closes it
// again, so it can be called repeatedly. For the replacement, WatchedFlush stands in for the
// engine's disk flush and records in globals what was flushed and when, which the test then
// compares with the required order.
std::vector<std::string> ReadLines(const std::string& name, int count) {
  OpenFileForReading(1, name);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(ReadTextLine(1));
  CloseFileSlot(1);
  return lines;
}

TEST_F(FileTest, LinesEndAtControlBytesAndCrSwallowsTheNextByte) {
  // The last expected line is an empty one read past the end of the file, which looks the same as
  // a blank line. In "AB\rCD\r\n" the CR ends "AB" and swallows the C, so the next line is "D".
  // The case with a zero byte passes its length of 6, because a plain literal would stop at that
  // byte.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "ALICE\r\n5000\r\n", {"ALICE", "5000", ""}},
      {"LF alone", "ALICE\n5000\n", {"ALICE", "5000", ""}},
      {"no end at the end", "ALICE\r\n5000", {"ALICE", "5000", ""}},
      {"CR eats a letter", "AB\rCD\r\n", {"AB", "D", ""}},
      {"tab and high bytes kept", "a\tb\xE9\x7F\n", {"a\tb\xE9\x7F", ""}},
      {"other control bytes end a line", std::string("x\x01y\0z\n", 6), {"x", "y", "z", ""}},
      {"empty line", "\r\nNEXT\r\n", {"", "NEXT", ""}},
      {"empty file", "", {"", ""}},
  };
  for (const Case& c : cases) {
    WriteText("scores.txt", c.bytes);
    EXPECT_EQ(ReadLines("scores.txt", static_cast<int>(c.lines.size())), c.lines) << c.what;
  }
}

TEST_F(FileTest, OverlongLineIsCutAndTheRestSkipped) {
  // The 5000 bytes beyond the limit must vanish: if they stayed in the stream, the second read
  // would return more Qs instead of "NEXT".
  std::string longLine(engine::kMaxLineBytes + 5000, 'Q');
  WriteText("long.txt", longLine + "\r\nNEXT\r\n");
  std::vector<std::string> lines = ReadLines("long.txt", 2);
  EXPECT_EQ(lines[0], std::string(engine::kMaxLineBytes, 'Q'));
  EXPECT_EQ(lines[1], "NEXT");
}

TEST_F(FileTest, WritingEndsLinesWithCrLfAndNeverOpensAnExistingFile) {
  OpenFileForWriting(1, "out.txt");
  WriteTextLine(1, "BOB");
  WriteTextLine(1, "");
  WriteTextLine(1, IntToString(-75));
  CloseFileSlot(1);
  EXPECT_EQ(ReadAll("out.txt"), "BOB\r\n\r\n-75\r\n");
  // Opening fails because the name is taken, so the first content must survive both the write and
  // the close below.
  OpenFileForWriting(1, "out.txt");
  EXPECT_EQ(EngineLastError(), engine::kErrorFileSlot);
  WriteTextLine(1, "LOST");  // the slot stayed closed
  CloseFileSlot(1);
  EXPECT_EQ(ReadAll("out.txt"), "BOB\r\n\r\n-75\r\n");
  DeleteFileByName("out.txt");
  EXPECT_EQ(FileExists("out.txt"), 0);
}

TEST_F(FileTest, BackslashNamesAreRelativeToTheWorkingFolder) {
  std::filesystem::create_directories("bin");
  WriteText("hiscores.txt", "ANN\r\n");
  // The file was written before the move into "bin", so it is found through ".." and the backslash
  // has to work as a folder separator.
  std::filesystem::current_path("bin");
  EXPECT_EQ(FileExists("..\\hiscores.txt"), 1);
  EXPECT_EQ(ReadLines("..\\hiscores.txt", 1), std::vector<std::string>{"ANN"});
  // Back in the parent, "bin" names the folder itself.
  std::filesystem::current_path("..");
  EXPECT_EQ(FileExists("bin"), 0);  // a folder is no file
  EXPECT_EQ(FileExists("missing.txt"), 0);
}

TEST_F(FileTest, FileSizeCountsTheBytesOfAFileOnly) {
  std::filesystem::create_directories("bin/folder");
  WriteText("bin/a.txt", "ABC\r\n");
  WriteText("empty.txt", "");
  // Three letters plus CR and LF: the size is that of the raw bytes, with no line-end translation.
  EXPECT_EQ(FileSize("bin\\a.txt"), 5);
  EXPECT_EQ(FileSize("empty.txt"), 0);
  // -1 keeps a missing file or a folder apart from an empty file, which answers 0.
  EXPECT_EQ(FileSize("missing.txt"), -1);
  EXPECT_EQ(FileSize("bin\\folder"), -1);
}

TEST_F(FileTest, ReplaceFileWithPutsTheNewFileInTheOldOnesPlace) {
  std::filesystem::create_directories("bin");
  std::filesystem::current_path("bin");
  WriteText("../table.txt", "OLD\r\n");
  WriteText("../table.txt.new", "NEW\r\n");
  EXPECT_EQ(ReplaceFileWith("..\\table.txt", "..\\table.txt.new"), 1);
  EXPECT_EQ(ReadAll("../table.txt"), "NEW\r\n");
  EXPECT_EQ(FileExists("..\\table.txt.new"), 0);

  // No old file yet: the new one simply takes the name.
  WriteText("first.new", "FIRST\r\n");
  EXPECT_EQ(ReplaceFileWith("first.txt", "first.new"), 1);
  EXPECT_EQ(ReadAll("first.txt"), "FIRST\r\n");
  EXPECT_EQ(FileExists("first.new"), 0);
}

TEST_F(FileTest, ReplaceFileWithThatCannotWorkChangesNothing) {
  WriteText("old.txt", "OLD");
  std::filesystem::create_directories("folder.new/inside");
  for (const char* newName : {"gone.new", "folder.new"}) {
    // Cleared in each pass, so the error checked below comes from this call and not from the one
    // before.
    EngineClearError();
    EXPECT_EQ(ReplaceFileWith("old.txt", newName), 0) << newName;
    EXPECT_EQ(EngineLastError(), engine::kErrorFileSlot) << newName;
    EXPECT_EQ(ReadAll("old.txt"), "OLD") << newName;
  }
  EXPECT_TRUE(std::filesystem::exists("folder.new/inside"));

  // A folder where the file should go stays, and so does the new file, for the caller to remove.
  std::filesystem::create_directories("table/inside");
  // "table" is a folder with something in it, so a file cannot be renamed over it.
  WriteText("table.new", "NEW");
  EXPECT_EQ(ReplaceFileWith("table", "table.new"), 0);
  EXPECT_TRUE(std::filesystem::exists("table/inside"));
  EXPECT_EQ(ReadAll("table.new"), "NEW");
}

// Every flush the engine asks of the disk, in order: what was flushed and what "table.txt" held just then.
struct FlushSeen {
  std::filesystem::path flushed;
  std::string tableThen;
};
// Filled by WatchedFlush in call order, and cleared before each case so that index 0 is the first
// flush of that case.
std::vector<FlushSeen> g_flushes;
int g_failingFlush = -1;  // the flush (counted from 0) that answers an I/O error; -1 for none

// Takes the place of the engine's flush without flushing anything. It finds out which file or
// folder the descriptor belongs to, reads "table.txt" at that moment, which shows whether the
// rename has happened yet, and answers -1 for the flush chosen to fail.
int WatchedFlush(int fd) {
  std::error_code error;
  // Linux lists each open descriptor as a link to its path. With the error argument a failed
  // lookup gives an empty path instead of throwing.
  std::filesystem::path flushed = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  std::string held;
  if (std::FILE* table = std::fopen("table.txt", "rb")) {
    for (int c = std::fgetc(table); c != EOF; c = std::fgetc(table)) held.push_back(static_cast<char>(c));
    std::fclose(table);
  }
  g_flushes.push_back({flushed, held});
  // The index is taken after the push, so the first flush is 0 and a g_failingFlush of -1 matches
  // none.
  return static_cast<int>(g_flushes.size()) - 1 == g_failingFlush ? -1 : 0;
}

TEST_F(FileTest, ReplaceFileWithFlushesTheNewFileBeforeTheRenameAndTheFolderAfter) {
  // The links under /proc give resolved paths, so the expected folder must be resolved too, in
  // case the temporary folder is reached through a symbolic link.
  const std::filesystem::path folder = std::filesystem::canonical(".");
  struct Case {
    int failingFlush;
    int answer;
    const char* tableAfter;
    bool newFileLeft;  // for the caller to remove
  } cases[] = {
      {-1, 1, "NEW", false},
      {0, 0, "OLD", true},   // the new bytes may not be on the disk: the old table keeps its name
      {1, 0, "NEW", false},  // renamed, but the rename may not last a power cut
  };
  for (const Case& c : cases) {
    WriteText("table.txt", "OLD");
    WriteText("table.txt.new", "NEW");
    g_flushes.clear();
    g_failingFlush = c.failingFlush;
    // Set before the replacement so that both of its flushes pass through the recorder.
    engine::core::State().flushToDisk = WatchedFlush;
    EngineClearError();

    EXPECT_EQ(ReplaceFileWith("table.txt", "table.txt.new"), c.answer) << c.failingFlush;
    EXPECT_EQ(EngineLastError(), c.answer == 1 ? 0 : engine::kErrorFileSlot) << c.failingFlush;
    EXPECT_EQ(ReadAll("table.txt"), c.tableAfter) << c.failingFlush;
    EXPECT_EQ(FileExists("table.txt.new"), c.newFileLeft ? 1 : 0) << c.failingFlush;

    // A failure of flush 0 stops the work before the rename, so the folder is not flushed. A
    // failure of flush 1 comes after the rename, so both flushes are seen.
    const std::size_t expectedFlushes = c.failingFlush == 0 ? 1 : 2;
    ASSERT_EQ(g_flushes.size(), expectedFlushes) << c.failingFlush;
    EXPECT_EQ(g_flushes[0].flushed, folder / "table.txt.new") << c.failingFlush;
    // "OLD" at the first flush proves that the new file's bytes were flushed before the rename.
    EXPECT_EQ(g_flushes[0].tableThen, "OLD") << c.failingFlush;
    if (expectedFlushes == 2) {
      EXPECT_EQ(g_flushes[1].flushed, folder) << c.failingFlush;
      // "NEW" at the second flush proves that the rename came before the folder's flush.
      EXPECT_EQ(g_flushes[1].tableThen, "NEW") << c.failingFlush;
    }
    // Needed after the failed first flush; in the other cases the file is gone already and remove
    // just answers false.
    std::filesystem::remove("table.txt.new");
  }
}

TEST_F(FileTest, ClosedOrMissingSlotsReadEmptyAndDoNothing) {
  OpenFileForReading(1, "missing.txt");
  EXPECT_EQ(EngineLastError(), engine::kErrorFileSlot);
  EXPECT_EQ(ReadTextLine(1), "");
  WriteText("a.txt", "A\n");
  OpenFileForReading(1, "a.txt");
  WriteTextLine(1, "X");  // a reading slot takes no writes
  // The refused write did not move the reading position or close the slot, so the first line is
  // still there.
  EXPECT_EQ(ReadTextLine(1), "A");
  EXPECT_EQ(ReadTextLine(0), "");
  EXPECT_EQ(EngineLastError(), engine::kErrorNumberOutOfRange);
  CloseFileSlot(1);
  EXPECT_EQ(ReadAll("a.txt"), "A\n");
}

// Reading stops at the first character that cannot continue the number: "+3.5e2xyz" gives 3.5 x
// 100 = 350, "1e" drops the exponent without digits, and "0x10" is the 0 before the x. Text with
// no leading number gives 0.
TEST(StringHelpers, StringToDoubleReadsTheLeadingDecimalNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"5000", 5000.0},
               {"12.9", 12.9},
               {"  -75", -75.0},
               {"+3.5e2xyz", 350.0},
               {"abc", 0.0},
               {"", 0.0},
               {"1e", 1.0},
               {"0x10", 0.0},
               {"inf", 0.0},
               {".5", 0.5},
               {"-", 0.0},
               {"16777217", 16777217.0},
               {"7 8", 7.0},
               {"1e3", 1000.0},
               {"20000001", 20000001.0},
               {"2147483647", 2147483647.0},
               {"-2147483648", -2147483648.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(StringToDouble(c.text), c.value) << c.text;
    // The float reading is the same number narrowed.
    EXPECT_EQ(StringToFloat(c.text), static_cast<float>(c.value)) << c.text;
  }
  // 16777217 is 2^24 + 1, which a float cannot hold; it rounds to 16777216, while the double
  // reading above keeps it exactly.
  EXPECT_EQ(StringToFloat("16777217"), 16777216.0f);
}

TEST(StringHelpers, CharactersLengthsAndCodes) {
  EXPECT_EQ(StringLength("HELLO"), 5);
  EXPECT_EQ(StringLength(""), 0);
  struct Left {
    int n;
    const char* want;
  } lefts[] = {{0, ""}, {-2, ""}, {3, "HEL"}, {5, "HELLO"}, {11, "HELLO"}};
  // A negative count gives nothing, and one beyond the length gives the whole text.
  for (const Left& c : lefts) EXPECT_EQ(LeftChars("HELLO", c.n), c.want) << c.n;
  struct At {
    int pos;
    const char* want;
  } ats[] = {{1, "H"}, {5, "O"}, {0, ""}, {6, ""}, {-1, ""}};
  // Positions count from 1, so 0 and 6 both lie outside "HELLO".
  for (const At& c : ats) EXPECT_EQ(CharAtPosition("HELLO", c.pos), c.want) << c.pos;
  EXPECT_EQ(CharFromCode(0), "");
  EXPECT_EQ(CharFromCode(65), "A");
  EXPECT_EQ(CharFromCode(233), "\xE9");
  EXPECT_EQ(FirstCharCode(""), 0);
  // High bytes count as 128 to 255, not as negative chars: E9 is 233.
  EXPECT_EQ(FirstCharCode("\xE9t"), 233);
  // The lowest int is written as a difference because 2147483648 does not fit an int.
  EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(PackRgb(255, 0, 0), 0xFFFF0000u);
  // Each channel keeps its low 8 bits: 452 becomes 196 (C4) and -1 becomes 255 (FF). The top byte
  // is FF.
  EXPECT_EQ(PackRgb(256 + 196, -1, 2), 0xFFC4FF02u);
}

}  // namespace
