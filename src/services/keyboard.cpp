/*
 * Answers each poll from the first source that has something: a break, then the rest of a function
 * key's text, then the next keystroke in the machine's buffer. Whatever is found leaves through
 * deliver, which reports and traces it, so a text of several characters takes as many polls.
 */
#include "services/keyboard.h"

#include "services/fatal_error.h"

namespace tupix {

namespace {

constexpr std::size_t kFunctionKeyLength = 15;
constexpr std::uint8_t kScanF1 = 59;
constexpr std::uint8_t kScanF10 = 68;

}  // namespace

Keyboard::Keyboard(Machine& machine, TextScreen& screen) : machine_(machine), screen_(screen) {
  screen_.setKeyLineTexts(&functionKeys_);
}

void Keyboard::prepare() {
  for (std::string& text : functionKeys_) text.clear();
  pending_.clear();
  pendingAt_ = 0;
  breakFlag_ = false;
}

std::string Keyboard::pollKey() {
  // A Ctrl-Break reaches the platform's own handler only while its vector is not inert.
  if (machine_.keyboard.takeBreakSignal() && !machine_.vectors.ctrlBreakInert) breakFlag_ = true;
  // A break overtakes a half-delivered text, which goes on at the next poll.
  if (breakFlag_) {
    breakFlag_ = false;
    return deliver(std::string(1, '\x03'));
  }
  if (expansionPending()) return deliver(std::string(1, pending_[pendingAt_++]));

  std::optional<Keystroke> key = machine_.keyboard.pop();
  if (!key) {
    machine_.polledEmpty();
    return {};
  }
  if (key->character != 0) return deliver(std::string(1, static_cast<char>(key->character)));
  if (key->scan >= kScanF1 && key->scan <= kScanF10) {
    // Scan code 59 (F1) gives index 1 and 68 (F10) gives 10; slot 0 stays unused.
    const std::string& text = functionKeys_[key->scan - kScanF1 + 1];
    if (!text.empty()) {
      // Pending is a copy, so redefining the key midway leaves this expansion unchanged.
      pending_ = text;
      pendingAt_ = 1;
      return deliver(std::string(1, pending_[0]));
    }
  }
  return deliver(std::string{'\0', static_cast<char>(key->scan)});
}

std::string Keyboard::deliver(std::string key) {
  machine_.polledKey();
  machine_.trace(trace::Key{key});
  return key;
}

void Keyboard::setFunctionKey(int n, std::string_view text) {
  if (n < 1 || n > 10) fatalError(ErrorCode::IllegalFunctionCall, at::setFunctionKey);
  functionKeys_[n] = std::string(text.substr(0, kFunctionKeyLength));
  screen_.redrawKeyLine();
}

void Keyboard::flushKeys() {
  // pending_ is not touched: a started expansion continues.
  machine_.keyboard.flush();
}

void Keyboard::disableBreakKeys() {
  machine_.vectors.ctrlBreakInert = true;
  machine_.vectors.printScreenInert = true;
}

}  // namespace tupix
