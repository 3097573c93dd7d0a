#pragma once

#include <cstdint>
#include <string_view>

#include "host/keys/key_translator.h"
#include "host/web/dom_keys.h"

namespace tupix {

// The number the page's DOS emulator (the `emulators` package, which numbers keys as GLFW does)
// knows the key with this event `code` by; 0 for a key it has no number for.
int emulatorKey(std::string_view code);

// The page's key events while a DOS module runs: the host's own keys (full screen, screenshot,
// sound) are the page's, as in the courseware; every other key of the PC, Ctrl+C too, goes to
// the module's machine as it is pressed and released, for the module's own keyboard handling to
// read.
class ModuleKeyboard {
 public:
  struct Meaning {
    int emulatorKey = 0;  // the key to press or release in the emulator; 0 for none
    HostAction action = HostAction::None;
  };
  // One event, with the arguments of tupix_key_event.
  Meaning event(bool down, const char* code, const char* key, std::uint32_t modifiers, bool repeat);

 private:
  DomKeyboard keyboard_;
};

}  // namespace tupix
