// high_scores.h -- the high-score table: its file "..\hiscores.txt", the name entry and the scrolling list
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TextGrid;

// The table file as the game names it, relative to the working directory.
inline constexpr const char* kHiScoreFile = "..\\hiscores.txt";

// Replaces the game record's table with the file's entries. When the file gives none (missing, empty,
// unreadable, or an empty first name line) the table is the ten starting scores every new player finds.
void LoadHiScores();

// Writes the table to the file (name line, score line, each ended by CR LF). The new file is written beside
// the old one and renamed over it, so a failed or interrupted save leaves the old table in place.
void SaveHiScores();

// When the game's score is strictly greater than an entry's, asks the player for a name and inserts
// {name, score} in front of the first such entry; otherwise asks nothing and leaves the table. A window
// closed during the entry keeps the name typed so far, and the table as it was when nothing was typed.
void EnterHiScoreName();

// Sets text to the character of a keyboard scan code (the three letter rows and the space bar), or to "".
void ScanCodeToText(int scanCode, std::string& text);

// Shows lines position+2 .. position+8 of the list on rows 2..8 of the board (blank outside the list) and
// answers the next position, starting again from below once the list has scrolled out.
int ScrollHiScores(int position, TextGrid* board, const std::vector<std::string>& lines);

// A score line's value: its leading decimal number, truncated toward zero and taken modulo 2^32; a line that
// starts with no number reads as 0. Every score the save writes reads back unchanged.
std::uint32_t ScoreFromText(const std::string& text);
