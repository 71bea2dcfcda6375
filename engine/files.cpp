// files.cpp -- numbered text-file slots, file tests and the string and colour helpers
#include "engine/core.h"
#include "engine/engine.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using engine::core::FileSlot;
using engine::core::SetError;
using engine::core::State;

namespace {

FileSlot* SlotFor(int slot) {
  if (slot < 1 || slot > engine::kMaxFileSlots) {
    SetError(engine::kErrorNumberOutOfRange);
    return nullptr;
  }
  return &State().files[static_cast<std::size_t>(slot)];
}

// An open slot of the wanted direction, or null with the error recorded.
FileSlot* OpenSlot(int slot, bool writing) {
  FileSlot* s = SlotFor(slot);
  if (s && (!s->file || s->writing != writing)) {
    SetError(engine::kErrorFileSlot);
    return nullptr;
  }
  return s;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Opens the file or folder at path and flushes it to the disk; false when either fails.
bool FlushToDisk(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return false;
  auto flush = State().flushToDisk != nullptr ? State().flushToDisk : ::fsync;
  const bool flushed = flush(fd) == 0;
  ::close(fd);
  return flushed;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

constexpr int kTab = 9;
constexpr int kCarriageReturn = 13;
constexpr int kFirstPrintable = 32;

}  // namespace

void OpenFileForReading(int slot, const std::string& fileName) {
  FileSlot* s = SlotFor(slot);
  if (!s) return;
  if (s->file) {
    SetError(engine::kErrorFileSlot);
    return;
  }
  std::string path = engine::core::ResolvePath(fileName);
  std::FILE* f = IsRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (!f) {
    SetError(engine::kErrorFileSlot);
    return;
  }
  *s = FileSlot{f, false};
}

void OpenFileForWriting(int slot, const std::string& fileName) {
  FileSlot* s = SlotFor(slot);
  if (!s) return;
  if (s->file) {
    SetError(engine::kErrorFileSlot);
    return;
  }
  // "x": exclusive creation, so an existing file is never opened, not even one made a moment ago.
  std::FILE* f = std::fopen(engine::core::ResolvePath(fileName).c_str(), "wbx");
  if (!f) {
    SetError(engine::kErrorFileSlot);
    return;
  }
  *s = FileSlot{f, true};
}

std::string ReadTextLine(int slot) {
  FileSlot* s = OpenSlot(slot, false);
  if (!s) return "";
  std::string line;
  for (;;) {
    int c = std::fgetc(s->file);
    if (c == EOF) break;
    if (c >= kFirstPrintable || c == kTab) {
      // Bytes past the limit are dropped: the line is cut, the rest of it skipped.
      if (line.size() < static_cast<std::size_t>(engine::kMaxLineBytes)) line.push_back(static_cast<char>(c));
      continue;
    }
    if (c == kCarriageReturn) std::fgetc(s->file);  // the byte after CR is discarded, LF or not
    break;
  }
  return line;
}

void WriteTextLine(int slot, const std::string& text) {
  FileSlot* s = OpenSlot(slot, true);
  if (!s) return;
  std::fwrite(text.data(), 1, text.size(), s->file);
  std::fwrite("\r\n", 1, 2, s->file);
}

void CloseFileSlot(int slot) {
  FileSlot* s = SlotFor(slot);
  if (!s) return;
  if (!s->file) {
    SetError(engine::kErrorFileSlot);
    return;
  }
  std::fclose(s->file);
  *s = FileSlot{};
}

int FileExists(const std::string& fileName) {
  std::string path = engine::core::ResolvePath(fileName);
  if (!IsRegularFile(path)) return 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

void DeleteFileByName(const std::string& fileName) {
  std::string path = engine::core::ResolvePath(fileName);
  if (!IsRegularFile(path) || std::remove(path.c_str()) != 0) SetError(engine::kErrorFileSlot);
}

int FileSize(const std::string& fileName) {
  struct stat info {};
  const std::string path = engine::core::ResolvePath(fileName);
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                        : static_cast<int>(info.st_size);
}

int ReplaceFileWith(const std::string& fileName, const std::string& newFileName) {
  const std::string newPath = engine::core::ResolvePath(newFileName);
  const std::string path = engine::core::ResolvePath(fileName);
  // The new file's bytes reach the disk before its name does: renamed first, a power cut could leave the
  // name on an empty file, and the old contents would be lost with it.
  // rename swaps the names in one step: whoever opens fileName finds either the old file or the new one.
  if (!IsRegularFile(newPath) || !FlushToDisk(newPath, false) || std::rename(newPath.c_str(), path.c_str()) != 0) {
    SetError(engine::kErrorFileSlot);
    return 0;
  }
  // The rename itself lasts through a power cut only once the folder is flushed. If that fails the name holds
  // the new file now, but after a power cut it may hold the old one again (both whole): still a failed save.
  if (!FlushToDisk(FolderOf(path), true)) {
    SetError(engine::kErrorFileSlot);
    return 0;
  }
  return 1;
}

// ---- Strings and colour --------------------------------------------------------------------------------

int StringLength(const std::string& text) { return static_cast<int>(text.size()); }

std::string LeftChars(const std::string& text, int count) {
  if (count <= 0) return "";
  return text.substr(0, static_cast<std::size_t>(count));
}

std::string CharAtPosition(const std::string& text, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return "";
  return std::string(1, text[static_cast<std::size_t>(position - 1)]);
}

std::string CharFromCode(int code) {
  if (code <= 0 || code > 255) return "";
  return std::string(1, static_cast<char>(code));
}

int FirstCharCode(const std::string& text) {
  return text.empty() ? 0 : static_cast<int>(static_cast<unsigned char>(text[0]));
}

std::string IntToString(int value) { return std::to_string(value); }

double StringToDouble(const std::string& text) {
  // Leading blanks, an optional sign, digits, an optional fraction and an optional exponent, as far as
  // they go; strtod alone would also take hexadecimal, "inf" and "nan", which are no numbers here.
  std::size_t i = 0, n = text.size();
  auto digit = [&](std::size_t k) { return k < n && std::isdigit(static_cast<unsigned char>(text[k])); };
  while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  bool anyDigit = false;
  while (digit(i)) ++i, anyDigit = true;
  if (i < n && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, anyDigit = true;
  }
  if (!anyDigit) return 0.0;
  std::size_t mantissaEnd = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
    if (digit(e)) {
      while (digit(e)) ++e;
      mantissaEnd = e;
    }
  }
  std::string number = text.substr(start, mantissaEnd - start);
  return std::strtod(number.c_str(), nullptr);
}

float StringToFloat(const std::string& text) { return static_cast<float>(StringToDouble(text)); }

unsigned int PackRgb(int red, int green, int blue) {
  auto byte = [](int c) { return static_cast<unsigned int>(c) & 0xFFu; };
  return 0xFF000000u | byte(red) << 16 | byte(green) << 8 | byte(blue);
}
