#pragma once

#include <cstddef>
#include <vector>

#include "host/keys/key_names.h"
#include "machine/keyboard_buffer.h"
#include "machine/types.h"

namespace tupix {

// A key list typed on a clock, the same on every host: a key without a tick is typed when the
// program waits (at a poll that found the keyboard empty), one at a time; a key with a tick
// when that tick has come. Keys are typed in the order of the list.
class KeyScript {
 public:
  explicit KeyScript(std::vector<KeyToken> keys = {}) : keys_(std::move(keys)) {}

  bool done() const { return next_ == keys_.size(); }
  // The tick of the next key; kNever when it waits for a poll or none is left.
  Tick nextTick() const { return done() ? kNever : keys_[next_].at; }
  // Whether a poll at `now` types the next key: it has no tick, or its tick has come.
  bool dueAtPoll(Tick now) const { return !done() && (nextTick() == kNever || nextTick() <= now); }
  // The tick at which the last key was typed (0 before any).
  Tick lastTyped() const { return lastTyped_; }

  // Types the next key at `now`. False when the buffer refused it, as the BIOS refuses a 16th
  // keystroke (Ctrl-Break is never refused).
  bool typeNext(KeyboardBuffer& keys, Tick now);

  // Types what is due at `now`: every key whose tick has come and, at a poll (`atPoll`) where
  // none of those was typed, the next key without a tick. Returns how many were typed;
  // `refused` counts those the buffer refused.
  std::size_t typeDue(KeyboardBuffer& keys, Tick now, bool atPoll, std::size_t& refused);

 private:
  std::vector<KeyToken> keys_;
  std::size_t next_ = 0;
  Tick lastTyped_ = 0;
};

}  // namespace tupix
