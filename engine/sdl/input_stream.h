// input_stream.h -- keys or mouse buttons as the game reads them, fed in order from the device's presses and
// releases
//
// The game reads held keys, never events: it asks which keys are down at the moment of each query. Two rules
// turn the device's event stream into that state without losing what a player typed:
// - A tap (pressed and released between two reads) stays held for the rest of the frame it arrived in, or in a
//   loop that reads without drawing frames, until a short while after the first read that saw it.
// - Presses one after another stay one after another: a press that follows a key already let go waits in the
//   queue until a read that looks at that key has seen it up (or its frame has ended unread), so each letter
//   of a quickly typed word is seen alone. Keys pressed while another is still down are held together.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace engine_sdl {

class InputStream {
 public:
  explicit InputStream(int count) : latches_(static_cast<std::size_t>(count)) {}

  // A press or a release from the device, in the order they arrived; index 0 .. count - 1.
  void Queue(int index, bool down);
  // Applies what may be applied now, oldest first, calling changed(index, down) for each change the game will
  // see. frameBoundary: a new frame begins with this call.
  void Apply(bool frameBoundary, std::uint32_t nowMs, const std::function<void(int, bool)>& changed);
  // A read has answered from this key (or from all of them) after the last Apply.
  void Seen(int index, std::uint32_t nowMs);
  void SeenAll(std::uint32_t nowMs);
  // Everything up and nothing queued, without reporting changes (the window lost the keyboard).
  void Clear();
  bool Down(int index) const { return latches_[static_cast<std::size_t>(index)].down; }

 private:
  struct Latch {
    bool down = false;            // as the game sees it
    bool releasePending = false;  // let go on the device, still held for the game (a tap not yet seen long enough)
    bool upUnseen = false;        // let go for the game, and no read of it since, in this frame
    std::uint64_t pressFrame = 0;
    bool observed = false;  // a read of it since the press
    std::uint32_t observedAtMs = 0;
  };
  struct Change {
    int index;
    bool down;
  };

  bool Release(Latch& latch, std::uint32_t nowMs);  // true when the release takes effect now
  bool PressMustWait() const;
  static void MarkSeen(Latch& latch, std::uint32_t nowMs);

  std::vector<Latch> latches_;
  std::deque<Change> queued_;
  std::uint64_t frame_ = 1;
};

}  // namespace engine_sdl
