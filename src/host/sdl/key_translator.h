#pragma once

#include <SDL.h>

#include <string_view>
#include <vector>

#include "machine/types.h"

namespace tupix {

// Keys of the host itself, which never reach the emulated machine.
enum class HostAction { None, ToggleFullscreen, Screenshot, ToggleMute };

// What one keyboard event means.
struct Typed {
  std::vector<Keystroke> keys;
  bool ctrlBreak = false;
  HostAction action = HostAction::None;
};

// Turns SDL keyboard events into PC keystrokes. Printable characters come from the system's
// text input, so that every layout (and the keypad) types what its keys show; the keys that
// have no character, and Ctrl and Alt combinations, come from key events, by the PC's rules.
class KeyTranslator {
 public:
  Typed keyDown(const SDL_Keysym& key, bool repeat);
  void keyUp() { suppressText_ = false; }
  Typed text(std::string_view utf8);

 private:
  // The text the system makes for a Ctrl or Alt combination is not what the PC types.
  bool suppressText_ = false;
  SDL_Scancode lastKey_ = SDL_SCANCODE_UNKNOWN;
};

}  // namespace tupix
