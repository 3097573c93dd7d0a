#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "machine/machine.h"
#include "services/text_screen.h"

namespace tupix {

// Keys as the courseware reads them: polled strings, function-key strings, flush and the
// break keys.
class Keyboard {
 public:
  Keyboard(Machine& machine, TextScreen& screen);

  // The platform's preparation: every function key empty, nothing pending, no break.
  void prepare();

  // "" when no key waits, one character for a character key, two (0 and the scan code) for
  // any other key. Never waits.
  std::string pollKey();
  void setFunctionKey(int n, std::string_view text);
  void setKeyLine(bool on) { screen_.setKeyLine(on); }
  void flushKeys();
  void disableBreakKeys();

  const std::string& functionKey(int n) const { return functionKeys_[n]; }
  bool expansionPending() const { return pendingAt_ < pending_.size(); }

 private:
  std::string deliver(std::string key);

  Machine& machine_;
  TextScreen& screen_;
  std::array<std::string, 11> functionKeys_;  // 1-10
  std::string pending_;
  std::size_t pendingAt_ = 0;
  bool breakFlag_ = false;
};

}  // namespace tupix
