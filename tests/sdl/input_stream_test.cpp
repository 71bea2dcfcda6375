// input_stream_test.cpp -- the keys and buttons the game reads, from sequences of device events, frames and reads
// that players make: typing, keys held together, taps during a pass, waits that draw no frames, focus loss
#include "engine/sdl/input_stream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using engine_sdl::InputStream;

constexpr int kKeys = 256;        // by the game's scan code: 1 Escape, 16 Q, 30 A, 44 Z, 45 X ...
constexpr int kButtons = 4;       // 0 left, 1 right, 2 middle, 3 fourth
constexpr int kWaitReads = 1000;  // a wait that has not seen its change after this many reads never will

// One row's script, steps apart by spaces; every step takes a millisecond of the clock.
//   v5  ^5    the device presses or releases index 5
//   F         a frame boundary (the frame drawn)
//   A         a read of another device (the stream applies what it may, no index of it is read)
//   T         the tap hold time passes
//   C         the window loses the keyboard
//   R5=1      a read of index 5, and what it answers (1 down, 0 up)
//   R*=5,9    a read of every index, and the indexes down ("none")
//   W5=up     a wait drawing no frames that reads index 5 a millisecond apart until it is up ("held": never)
//   W*=up     the same for every index
// Run answers the script with the answers the stream gave, so a row passes when they are the ones written.
class Script {
 public:
  explicit Script(int count) : stream_(count), game_(static_cast<std::size_t>(count), false) {}

  std::string Run(const std::string& steps) {
    std::istringstream in(steps);
    std::string out;
    for (std::string step; in >> step;) {
      if (!out.empty()) out += ' ';
      out += Step(step);
    }
    return out;
  }

 private:
  std::string Step(const std::string& step) {
    ++nowMs_;
    const char kind = step[0];
    const std::string arg = step.substr(1, step.find('=') - 1);
    const int index = arg == "*" ? InputStream::kEvery : arg.empty() ? 0 : std::stoi(arg);
    switch (kind) {
      case 'v':
      case '^':
        stream_.Queue(index, kind == 'v');
        return step;
      case 'F':
        stream_.FrameBoundary(nowMs_, Mirror());
        return step;
      case 'A':
        stream_.Apply(nowMs_, Mirror());
        return step;
      case 'T':
        nowMs_ += InputStream::kTapHoldMs;
        return step;
      case 'C':
        stream_.Clear();
        game_.assign(game_.size(), false);  // the backend releases everything in the core as well
        return step;
      case 'R':
        return step.substr(0, step.find('=') + 1) + Read(index);
      case 'W': {
        bool up = false;
        for (int read = 0; read < kWaitReads && !up; ++read) {
          ++nowMs_;
          up = Read(index) == (index == InputStream::kEvery ? "none" : "0");
        }
        return step.substr(0, step.find('=') + 1) + (up ? "up" : "held");
      }
      default:
        ADD_FAILURE() << "unknown step " << step;
        return step;
    }
  }

  // What the game sees is what the changes reported to it made of its keys; Down must agree.
  InputStream::Changed Mirror() {
    return [this](int index, bool down) {
      EXPECT_NE(game_[static_cast<std::size_t>(index)], down) << "index " << index << " reported twice";
      game_[static_cast<std::size_t>(index)] = down;
    };
  }

  std::string Read(int index) {
    stream_.Read(index, nowMs_, Mirror());
    for (std::size_t i = 0; i < game_.size(); ++i)
      EXPECT_EQ(stream_.Down(static_cast<int>(i)), game_[i]) << "index " << i;
    if (index != InputStream::kEvery) return game_[static_cast<std::size_t>(index)] ? "1" : "0";
    std::string down;
    for (std::size_t i = 0; i < game_.size(); ++i) {
      if (game_[i]) down += (down.empty() ? "" : ",") + std::to_string(i);
    }
    return down.empty() ? "none" : down;
  }

  InputStream stream_;
  std::vector<bool> game_;
  std::uint32_t nowMs_ = 1000;
};

struct Row {
  const char* what;
  const char* steps;
};

void RunRows(int count, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Script script(count);
    EXPECT_EQ(script.Run(row.steps), row.steps);
  }
}

// The name entry: every key read once a pass; a key down is waited for, drawing no frame, until all are up.
TEST(InputStream, TypedKeysAreReadOneAPassInOrderAndKeysHeldTogetherTogether) {
  RunRows(kKeys,
          {
              {"letters one after another",
               "R*=none F v44 ^44 v16 ^16 v30 ^30 R*=44 W*=up F R*=16 W*=up F R*=30 W*=up F R*=none"},
              {"the same letter twice", "R*=none F v38 ^38 v38 ^38 R*=38 W*=up F R*=38 W*=up F R*=none"},
              {"letters that arrive before the first read of them", "v44 ^44 v16 ^16 R*=44 W*=up F R*=16 W*=up"},
              {"held together", "R*=none F v30 v16 ^30 ^16 R*=16,30 W*=up F R*=none"},
              {"a tap while another is held", "R*=none F v30 v16 ^16 ^30 R*=16,30 W*=up F R*=none"},
              {"held together, then one alone", "R*=none F v45 v17 ^45 ^17 v46 ^46 R*=17,45 W*=up F R*=46 W*=up"},
          });
}

// In play only Escape (1) is read, once at the start of each pass; A is the mouse read after the physics steps.
TEST(InputStream, EscapeTappedOrHeldInPlayIsSeenWhateverOtherKeysDo) {
  RunRows(kKeys,
          {
              {"held, a letter tapped twice, let go: the wait on it ends", "R1=0 F v1 R1=1 v45 ^45 v45 ^45 ^1 W1=up"},
              {"the same with the letter read in the frame before", "R*=none F v1 R1=1 v45 ^45 v45 ^45 ^1 W1=up"},
              {"a letter no read looks at holds back no press of it", "R1=0 F v45 ^45 v45 ^45 v1 ^1 R1=1"},
              {"tapped after its read, applied by the mouse read: seen in the next pass",
               "R1=0 v1 ^1 A F R1=1 W1=up F R1=0"},
              {"tapped during a frame: seen in the next pass, gone after it", "R1=0 v1 ^1 F R1=1 F R1=0"},
              {"tapped twice: two taps", "R1=0 F v1 ^1 v1 ^1 R1=1 W1=up F R1=1 W1=up F R1=0"},
              {"seen by a wait: held a while after the read, then gone", "R1=0 F v1 ^1 R1=1 R1=1 T R1=0"},
              {"no read of it for a whole frame: its tap goes unseen", "R1=0 v1 ^1 F F R1=0"},
          });
}

// The title screens read every button once a pass and wait, drawing no frame, for them to be let go.
TEST(InputStream, ButtonsHeldOrClickedAreSeenWhateverTheOthersDo) {
  RunRows(kButtons, {
                        {"a wait on the left while the right is clicked twice ends when the left is let go",
                         "R*=none F v0 R0=1 v1 ^1 v1 ^1 ^0 W0=up"},
                        {"the same in a wait on every button", "R*=none F v0 R*=0 v1 ^1 v1 ^1 ^0 W*=up"},
                        {"two clicks read once a pass", "R*=none F v0 ^0 v0 ^0 R*=0 F R*=none F R*=0 F R*=none"},
                        {"a click let go by another read after it was seen is seen up before the next",
                         "R*=none F v0 ^0 v0 ^0 R*=0 T A F R*=none F R*=0"},
                    });
}

TEST(InputStream, LosingTheKeyboardLetsEverythingGoAndTheNextPressIsSeenAtOnce) {
  RunRows(kKeys, {
                     {"during a jam", "R1=0 F v1 R1=1 v45 ^45 v45 C R1=0 v1 R1=1"},
                     {"letters queued behind one another", "R*=none F v30 ^30 v31 ^31 R*=30 C R*=none v32 R*=32"},
                 });
}

}  // namespace
