// input_stream.cpp -- keys or mouse buttons as the game reads them, fed in order from the device's events
#include "engine/sdl/input_stream.h"

namespace engine_sdl {

void InputStream::Queue(int index, bool down) {
  if (index < 0 || static_cast<std::size_t>(index) >= latches_.size()) return;
  queued_.push_back({index, down});
}

bool InputStream::ReleaseDue(const Latch& latch, std::uint32_t nowMs) const {
  if (latch.observed) return frame_ > latch.observedFrame || nowMs - latch.observedAtMs >= kTapHoldMs;
  // Unseen: a watched key waits for its read; one no read looks at has had its frame.
  return !Watched(latch) && latch.pressFrame < frame_;
}

bool InputStream::Release(Latch& latch, std::uint32_t nowMs) {
  if (!latch.down) return false;
  if (!ReleaseDue(latch, nowMs)) {
    latch.releasePending = true;
    return false;
  }
  latch.down = false;
  latch.releasePending = false;
  latch.upUnseen = true;
  return true;
}

bool InputStream::PressMustWait(std::size_t index) const {
  const Latch& own = latches_[index];
  if (own.releasePending || own.upUnseen) return true;
  for (std::size_t i = 0; i < latches_.size(); ++i) {
    const Latch& l = latches_[i];
    if (i != index && (l.releasePending || l.upUnseen) && Watched(l)) return true;
  }
  return false;
}

void InputStream::Apply(std::uint32_t nowMs, const Changed& changed) {
  // Releases that waited for their tap to be seen.
  for (std::size_t i = 0; i < latches_.size(); ++i) {
    Latch& l = latches_[i];
    if (l.releasePending && Release(l, nowMs)) changed(static_cast<int>(i), false);
  }
  if (queued_.empty()) return;
  // A change waits behind an earlier one of its own index. What holds a watched key's press (its own tap or
  // up, or another watched key's) holds every later press as well, so presses keep their order; an unwatched
  // key's own tap or up holds only that key.
  heldBack_.assign(latches_.size(), false);
  for (auto it = queued_.begin(); it != queued_.end();) {
    const Change next = *it;
    const auto index = static_cast<std::size_t>(next.index);
    Latch& l = latches_[index];
    if (heldBack_[index] || (next.down && PressMustWait(index))) {
      heldBack_[index] = true;
      ++it;
      continue;
    }
    it = queued_.erase(it);
    if (next.down) {
      l.down = true;
      l.releasePending = false;
      l.upUnseen = false;
      l.pressFrame = frame_;
      l.observed = false;
      changed(next.index, true);
    } else if (Release(l, nowMs)) {
      changed(next.index, false);
    }
  }
}

void InputStream::FrameBoundary(std::uint32_t nowMs, const Changed& changed) {
  ++frame_;
  // A key let go that no read looks at holds up the next press no longer.
  for (Latch& l : latches_) {
    if (!Watched(l)) l.upUnseen = false;
  }
  Apply(nowMs, changed);
}

template <typename Each>
void InputStream::ForRead(int index, Each each) {
  if (index == kEvery) {
    for (Latch& l : latches_) each(l);
  } else if (index >= 0 && static_cast<std::size_t>(index) < latches_.size()) {
    each(latches_[static_cast<std::size_t>(index)]);
  }
}

void InputStream::Read(int index, std::uint32_t nowMs, const Changed& changed) {
  // Watched before applying, so a burst that arrived before the first read of a key keeps its order too.
  ForRead(index, [this](Latch& l) { l.readFrame = frame_; });
  Apply(nowMs, changed);
  ForRead(index, [this, nowMs](Latch& l) { MarkSeen(l, nowMs); });
}

void InputStream::MarkSeen(Latch& latch, std::uint32_t nowMs) const {
  if (latch.down && !latch.observed) {
    latch.observed = true;
    latch.observedAtMs = nowMs;
    latch.observedFrame = frame_;
  }
  latch.upUnseen = false;
}

void InputStream::Clear() {
  for (Latch& l : latches_) {
    const std::uint64_t readFrame = l.readFrame;  // reads keep looking where they looked
    l = Latch{};
    l.readFrame = readFrame;
  }
  queued_.clear();
}

}  // namespace engine_sdl
