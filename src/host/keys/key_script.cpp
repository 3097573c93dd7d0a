/*
 * Types listed keys through one cursor, which moves on even when the buffer refuses a key: that
 * key is dropped, not retried.
 */
#include "host/keys/key_script.h"

namespace tupix {

bool KeyScript::typeNext(KeyboardBuffer& keys, Tick now) {
  // The list must not be done: the index is not checked here.
  const KeyToken& token = keys_[next_++];
  lastTyped_ = now;
  if (token.ctrlBreak) {
    keys.ctrlBreak();
    return true;
  }
  return keys.push(token.key);
}

std::size_t KeyScript::typeDue(KeyboardBuffer& keys, Tick now, bool atPoll, std::size_t& refused) {
  std::size_t typed = 0;
  refused = 0;
  while (!done() && nextTick() != kNever && nextTick() <= now) {
    ++typed;
    if (!typeNext(keys, now)) ++refused;
  }
  if (atPoll && typed == 0 && !done() && nextTick() == kNever) {
    ++typed;
    if (!typeNext(keys, now)) ++refused;
  }
  return typed;
}

}  // namespace tupix
