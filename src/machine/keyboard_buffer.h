#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "machine/types.h"

namespace tupix {

// The BIOS type-ahead buffer: a ring of 16 words of which one always stays free, so it holds
// 15 keystrokes. The host types into it as the keyboard interrupt would.
class KeyboardBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  // False when the buffer is full: the BIOS refuses the keystroke (and beeps).
  bool push(Keystroke key);
  std::optional<Keystroke> pop();
  bool empty() const { return head_ == tail_; }
  std::size_t size() const { return (tail_ + kSlots - head_) % kSlots; }

  // The published flush: head made equal to tail in one store.
  void flush() { head_ = tail_; }

  // Ctrl-Break: the BIOS empties the buffer, stores the keystroke (0, 0) and raises
  // interrupt 1Bh, whose handler is recorded as a pending signal.
  void ctrlBreak();
  bool takeBreakSignal();

 private:
  static constexpr std::size_t kSlots = kCapacity + 1;
  std::array<Keystroke, kSlots> ring_{};
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  bool breakSignal_ = false;
};

}  // namespace tupix
