// input_stream.h -- keys or mouse buttons as the game reads them, fed in order from the device's presses and
// releases
//
// The game reads held keys, never events: it asks which keys are down at the moment of each query. These rules
// turn the device's event stream into that state without losing what a player typed, and without ever keeping
// a read from the change it waits for:
// - A key is watched while reads look at it: one read of it in this frame or the frame before. A loop that
//   reads without drawing frames stays in its frame, so it keeps that frame's watched keys and adds its own.
// - A tap (pressed and released before a read saw it down) of a watched key stays held until a read of that
//   key has seen it, then until the next frame boundary or a short while after that read, whichever comes
//   first. A tap of a key no read looks at is let go at the next frame boundary.
// - Presses one after another stay one after another: a press waits while its own key, or another watched
//   key, is still held for its tap or was let go with no read of it since. So each letter of a quickly typed
//   word is seen alone; keys pressed while another is still down are held together.
// - A waiting press of a watched key holds back the presses behind it (letters keep their order); a waiting
//   press of a key no read looks at holds back only the later changes of that key.
// - A release waits only behind its own key's earlier changes and its own tap hold, never behind another key.
//
// What lets held changes go, in every loop that reads input:
// - Loops that draw frames (the game's passes, fades, the title and score screens): each frame boundary lets
//   go the taps and ups of keys no read looks at, and a watched key that no read looks at for a whole frame is
//   no longer watched; reads of a key let go its own tap and up.
// - Waits that draw no frames (a key or button held: Escape in play, the buttons on the title screens, every
//   key in the name entry): the wait reads the key it waits on, so that key's tap hold ends a short while
//   after the read, and its release, which no other key holds back, is applied. The wait ends on that
//   release; presses held back by a watched key that the wait does not read go at the next frame.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace engine_sdl {

class InputStream {
 public:
  static constexpr int kEvery = -1;  // a read that looks at every key or button
  // In a loop that reads input without drawing frames, a tap stays held this long after the first read that
  // saw it, so a loop that waits for it to be let go still sees it once.
  static constexpr std::uint32_t kTapHoldMs = 40;

  using Changed = std::function<void(int index, bool down)>;  // a change the game will see

  explicit InputStream(int count) : latches_(static_cast<std::size_t>(count)) {}

  // A press or a release from the device, in the order they arrived; index 0 .. count - 1.
  void Queue(int index, bool down);
  // A new frame begins: applies what may be applied now, oldest first.
  void FrameBoundary(std::uint32_t nowMs, const Changed& changed);
  // Applies what may be applied now, for a read that looks at nothing of this stream (another device).
  void Apply(std::uint32_t nowMs, const Changed& changed);
  // A read that looks at one index (or kEvery): applies what may be applied, the read's own index watched,
  // and counts that index as seen by the game, as it stands after the changes.
  void Read(int index, std::uint32_t nowMs, const Changed& changed);
  // Everything up and nothing queued, without reporting changes (the window lost the keyboard).
  void Clear();
  bool Down(int index) const { return latches_[static_cast<std::size_t>(index)].down; }

 private:
  struct Latch {
    bool down = false;            // as the game sees it
    bool releasePending = false;  // let go on the device, still held for the game (a tap not yet seen long enough)
    bool upUnseen = false;        // let go for the game, and no read of it since (in its frame, if unwatched)
    std::uint64_t pressFrame = 0;
    bool observed = false;  // a read of it since the press
    std::uint32_t observedAtMs = 0;
    std::uint64_t observedFrame = 0;
    std::uint64_t readFrame = 0;  // frame of the last read that looked at it; 0: never read
  };
  struct Change {
    int index;
    bool down;
  };

  bool Watched(const Latch& latch) const { return latch.readFrame != 0 && latch.readFrame + 1 >= frame_; }
  bool ReleaseDue(const Latch& latch, std::uint32_t nowMs) const;
  bool Release(Latch& latch, std::uint32_t nowMs);  // true when the release takes effect now
  bool PressMustWait(std::size_t index) const;
  void MarkSeen(Latch& latch, std::uint32_t nowMs) const;
  template <typename Each>
  void ForRead(int index, Each each);  // each(latch) for the index a read looks at, or for all of them

  std::vector<Latch> latches_;
  std::deque<Change> queued_;
  std::vector<bool> heldBack_;  // during Apply: an earlier change of this index still waits
  std::uint64_t frame_ = 1;
};

}  // namespace engine_sdl
