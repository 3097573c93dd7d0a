#pragma once

#include <cstdint>
#include <string_view>

#include "host/keys/key_translator.h"

namespace tupix {

// The page hands every keydown and keyup of its KeyboardEvents to the program with one call:
//
//   int tupix_key_event(int down, const char* code, const char* key, uint32_t modifiers,
//                       int repeat);
//
// down: 1 for keydown, 0 for keyup. code, key: the event's `code` and `key` as UTF-8. modifiers:
// the bits below. repeat: the event's `repeat`. It answers nonzero when the program took the
// key, and the page then calls preventDefault(), so that F5, Tab or Backspace do not also act on
// the page.
inline constexpr std::uint32_t kDomShift = 1u << 0;     // shiftKey
inline constexpr std::uint32_t kDomCtrl = 1u << 1;      // ctrlKey
inline constexpr std::uint32_t kDomAlt = 1u << 2;       // altKey
inline constexpr std::uint32_t kDomMeta = 1u << 3;      // metaKey
inline constexpr std::uint32_t kDomAltGraph = 1u << 4;  // getModifierState("AltGraph")
inline constexpr std::uint32_t kDomNumLock = 1u << 5;   // getModifierState("NumLock")

// The PC key at the place of the key whose event `code` this is; Unknown for other keys.
PhysicalKey domPhysicalKey(std::string_view code);

// Turns the page's key events into PC keystrokes by the rules every host shares. The character
// a press types comes from the event's `key`, as the system's text input gives it to a window.
class DomKeyboard {
 public:
  // One event, with the arguments of tupix_key_event; a null string counts as empty.
  Typed event(bool down, const char* code, const char* key, std::uint32_t modifiers, bool repeat);

  // Whether the program took the key: what tupix_key_event answers.
  static bool took(const Typed& typed) {
    return !typed.keys.empty() || typed.ctrlBreak || typed.action != HostAction::None;
  }

 private:
  KeyTranslator translator_;
  // The event says only that an Alt is held; which one is learnt from the Alt keys' own events.
  bool leftAltDown_ = false;
  bool rightAltDown_ = false;
};

}  // namespace tupix
