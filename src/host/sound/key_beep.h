#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tupix {

// The BIOS's beep when the keyboard buffer refuses a keystroke (1000 Hz for 60 ms), which a
// live host mixes into its output itself: it is no sound of the emulated speaker. Started from
// the program's thread, mixed from the output's.
class KeyBeep {
 public:
  // The beep starts at sample index `first`.
  void start(std::int64_t first) { start_ = first; }
  // Whether it still sounds at sample `index` (or later).
  bool soundsAt(std::int64_t index) const;
  // The first sample after it (0 before any beep).
  std::int64_t end() const;
  // Puts its part of samples `first` to `first + count - 1` into `out`, over what is there.
  void mix(std::int64_t first, std::int16_t* out, std::size_t count) const;

 private:
  std::atomic<std::int64_t> start_{-1};
};

}  // namespace tupix
