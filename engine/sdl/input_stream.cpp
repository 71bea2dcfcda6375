// input_stream.cpp -- keys or mouse buttons as the game reads them, fed in order from the device's events
#include "engine/sdl/input_stream.h"

#include <algorithm>

namespace engine_sdl {

namespace {

// In a loop that reads input without drawing frames, a tap stays held this long after the first read that
// saw it, so a loop that waits for it to be let go still sees it once.
constexpr std::uint32_t kTapHoldMs = 40;

}  // namespace

void InputStream::Queue(int index, bool down) {
  if (index < 0 || static_cast<std::size_t>(index) >= latches_.size()) return;
  queued_.push_back({index, down});
}

bool InputStream::Release(Latch& latch, std::uint32_t nowMs) {
  if (!latch.down) return false;
  bool seenLongEnough = latch.observed && nowMs - latch.observedAtMs >= kTapHoldMs;
  if (latch.pressFrame < frame_ || seenLongEnough) {
    latch.down = false;
    latch.releasePending = false;
    latch.upUnseen = true;
    return true;
  }
  latch.releasePending = true;
  return false;
}

bool InputStream::PressMustWait() const {
  return std::any_of(latches_.begin(), latches_.end(), [](const Latch& l) { return l.releasePending || l.upUnseen; });
}

void InputStream::Apply(bool frameBoundary, std::uint32_t nowMs, const std::function<void(int, bool)>& changed) {
  if (frameBoundary) {
    ++frame_;
    // A key let go during the last frame that no read looked at holds up the next press no longer.
    for (Latch& l : latches_) l.upUnseen = false;
  }
  // Releases that waited for their press to be seen.
  for (std::size_t i = 0; i < latches_.size(); ++i) {
    Latch& l = latches_[i];
    if (l.releasePending && Release(l, nowMs)) changed(static_cast<int>(i), false);
  }
  while (!queued_.empty()) {
    Change next = queued_.front();
    if (next.down && PressMustWait()) break;
    queued_.pop_front();
    Latch& l = latches_[static_cast<std::size_t>(next.index)];
    if (next.down) {
      l = Latch{};
      l.down = true;
      l.pressFrame = frame_;
      changed(next.index, true);
    } else if (Release(l, nowMs)) {
      changed(next.index, false);
    }
  }
}

void InputStream::MarkSeen(Latch& latch, std::uint32_t nowMs) {
  if (latch.down && !latch.observed) {
    latch.observed = true;
    latch.observedAtMs = nowMs;
  }
  latch.upUnseen = false;
}

void InputStream::Seen(int index, std::uint32_t nowMs) {
  if (index < 0 || static_cast<std::size_t>(index) >= latches_.size()) return;
  MarkSeen(latches_[static_cast<std::size_t>(index)], nowMs);
}

void InputStream::SeenAll(std::uint32_t nowMs) {
  for (Latch& l : latches_) MarkSeen(l, nowMs);
}

void InputStream::Clear() {
  for (Latch& l : latches_) l = Latch{};
  queued_.clear();
}

}  // namespace engine_sdl
