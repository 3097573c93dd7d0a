#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/keyboard_buffer.h"
#include "machine/types.h"

namespace tupix {

// The keys of a PC keyboard, named by where they are on the US layout, that decide what a press
// types. Every host maps its own key codes to these; a key not here is Unknown.
enum class PhysicalKey : std::uint8_t {
  Unknown,
  // clang-format off
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Apostrophe, Grave, Comma,
  Period, Slash, Space,
  Escape, Enter, Backspace, Tab,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, End, PageUp, PageDown, Left, Right, Up, Down, Insert, Delete, Pause,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadEnter,
  // clang-format on
};

// The modifiers held during a press. Right Alt is AltGr on many layouts, which types characters,
// so only left Alt counts as Alt for the PC.
struct KeyModifiers {
  bool ctrl = false;  // either side
  bool shift = false;
  bool leftAlt = false;
  bool rightAlt = false;  // or AltGr
  bool numLock = false;
};

// One key press, in terms every host can give.
struct KeyPress {
  PhysicalKey key = PhysicalKey::Unknown;
  KeyModifiers modifiers;
  // The character the layout puts on the key, unshifted; 0 when it has none.
  char32_t character = 0;
  bool repeat = false;
};

// Keys of the host itself, which never reach the emulated machine.
enum class HostAction { None, ToggleFullscreen, Screenshot, ToggleMute, CopyText };

// What one keyboard event means.
struct Typed {
  std::vector<Keystroke> keys;
  bool ctrlBreak = false;
  HostAction action = HostAction::None;
};

// Puts what a key event typed into the BIOS's buffer; returns how many keystrokes the full
// buffer refused (the BIOS beeps for each). Ctrl-Break is never refused.
std::size_t typeInto(KeyboardBuffer& keys, const Typed& typed);

// Turns key presses into PC keystrokes. Printable characters come from the system's text input,
// so that every layout (and the keypad) types what its keys show; the keys that have no
// character, and Ctrl and Alt combinations, come from the presses, by the PC's rules. A host
// reports each press, each release, and the text the system makes of a press after it.
class KeyTranslator {
 public:
  Typed keyDown(const KeyPress& press);
  void keyUp() { suppressText_ = false; }
  Typed text(std::string_view utf8);

 private:
  // The text the system makes for a Ctrl or Alt combination is not what the PC types.
  bool suppressText_ = false;
  PhysicalKey lastKey_ = PhysicalKey::Unknown;
};

}  // namespace tupix
