/*
 * Moves keystrokes through the ring: push writes at tail_, pop reads at head_, and equal indexes
 * mean empty.
 */
#include "machine/keyboard_buffer.h"

namespace tupix {

bool KeyboardBuffer::push(Keystroke key) {
  std::size_t next = (tail_ + 1) % kSlots;
  if (next == head_) return false;
  ring_[tail_] = key;
  tail_ = next;
  return true;
}

std::optional<Keystroke> KeyboardBuffer::pop() {
  if (empty()) return std::nullopt;
  Keystroke key = ring_[head_];
  head_ = (head_ + 1) % kSlots;
  return key;
}

void KeyboardBuffer::ctrlBreak() {
  // Flushing first guarantees room for the keystroke even when the buffer was full.
  flush();
  push(Keystroke{0, 0});
  breakSignal_ = true;
}

bool KeyboardBuffer::takeBreakSignal() {
  bool raised = breakSignal_;
  breakSignal_ = false;
  return raised;
}

}  // namespace tupix
