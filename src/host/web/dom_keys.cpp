#include "host/web/dom_keys.h"

#include <array>
#include <optional>
#include <string_view>

namespace tupix {

namespace {

struct CodeKey {
  std::string_view code;
  PhysicalKey key;
};

// The `code` names of the keys that are not a letter, a digit or a keypad digit.
constexpr std::array<CodeKey, 45> kCodes = {{
    {"Minus", PhysicalKey::Minus},
    {"Equal", PhysicalKey::Equals},
    {"BracketLeft", PhysicalKey::LeftBracket},
    {"BracketRight", PhysicalKey::RightBracket},
    {"Backslash", PhysicalKey::Backslash},
    {"Semicolon", PhysicalKey::Semicolon},
    {"Quote", PhysicalKey::Apostrophe},
    {"Backquote", PhysicalKey::Grave},
    {"Comma", PhysicalKey::Comma},
    {"Period", PhysicalKey::Period},
    {"Slash", PhysicalKey::Slash},
    {"Space", PhysicalKey::Space},
    {"Escape", PhysicalKey::Escape},
    {"Enter", PhysicalKey::Enter},
    {"Backspace", PhysicalKey::Backspace},
    {"Tab", PhysicalKey::Tab},
    {"F1", PhysicalKey::F1},
    {"F2", PhysicalKey::F2},
    {"F3", PhysicalKey::F3},
    {"F4", PhysicalKey::F4},
    {"F5", PhysicalKey::F5},
    {"F6", PhysicalKey::F6},
    {"F7", PhysicalKey::F7},
    {"F8", PhysicalKey::F8},
    {"F9", PhysicalKey::F9},
    {"F10", PhysicalKey::F10},
    {"F11", PhysicalKey::F11},
    {"F12", PhysicalKey::F12},
    {"Home", PhysicalKey::Home},
    {"End", PhysicalKey::End},
    {"PageUp", PhysicalKey::PageUp},
    {"PageDown", PhysicalKey::PageDown},
    {"ArrowLeft", PhysicalKey::Left},
    {"ArrowRight", PhysicalKey::Right},
    {"ArrowUp", PhysicalKey::Up},
    {"ArrowDown", PhysicalKey::Down},
    {"Insert", PhysicalKey::Insert},
    {"Delete", PhysicalKey::Delete},
    {"Pause", PhysicalKey::Pause},
    {"NumpadDecimal", PhysicalKey::KeypadPeriod},
    {"NumpadAdd", PhysicalKey::KeypadPlus},
    {"NumpadSubtract", PhysicalKey::KeypadMinus},
    {"NumpadMultiply", PhysicalKey::KeypadMultiply},
    {"NumpadDivide", PhysicalKey::KeypadDivide},
    {"NumpadEnter", PhysicalKey::KeypadEnter},
}};

PhysicalKey after(PhysicalKey first, char offset) {
  return static_cast<PhysicalKey>(static_cast<int>(first) + offset);
}

}  // namespace

PhysicalKey domPhysicalKey(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return after(PhysicalKey::A, code[3] - 'A');
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return after(PhysicalKey::Digit0, code[5] - '0');
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9')
    return after(PhysicalKey::Keypad0, code[6] - '0');
  for (const CodeKey& entry : kCodes)
    if (entry.code == code) return entry.key;
  return PhysicalKey::Unknown;
}

namespace {

// The printable character `key` is, when it is exactly one; the names of keys ("Enter",
// "Dead", "Unidentified") are longer.
std::optional<char32_t> printableCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(key[i]); };
  unsigned char first = byte(0);
  std::size_t length = first < 0x80             ? 1
                       : (first & 0xE0) == 0xC0 ? 2
                       : (first & 0xF0) == 0xE0 ? 3
                       : (first & 0xF8) == 0xF0 ? 4
                                                : 0;
  if (length == 0 || key.size() != length) return std::nullopt;
  char32_t c = length == 1 ? first : first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < U' ' || c == 0x7F) return std::nullopt;
  return c;
}

bool isKeypadEditing(PhysicalKey key) {
  return (key >= PhysicalKey::Keypad0 && key <= PhysicalKey::Keypad9) ||
         key == PhysicalKey::KeypadPeriod;
}

}  // namespace

Typed DomKeyboard::event(bool down, const char* code, const char* key, std::uint32_t modifiers,
                         bool repeat) {
  std::string_view codeName = code ? code : "";
  std::string_view keyName = key ? key : "";

  // No Alt held: any Alt release the page missed (focus was elsewhere) is over.
  if (!(modifiers & kDomAlt)) leftAltDown_ = rightAltDown_ = false;
  if (codeName == "AltLeft") leftAltDown_ = down;
  if (codeName == "AltRight") rightAltDown_ = down;

  if (!down) {
    translator_.keyUp();
    return {};
  }

  KeyPress press;
  press.key = domPhysicalKey(codeName);
  press.repeat = repeat;
  // AltGr is reported as AltGraph, and on Windows also as Ctrl and Alt; it is neither.
  bool altGraph = (modifiers & kDomAltGraph) != 0;
  bool alt = (modifiers & kDomAlt) != 0 && !altGraph;
  KeyModifiers& held = press.modifiers;
  held.ctrl = (modifiers & kDomCtrl) != 0 && !altGraph;
  held.shift = (modifiers & kDomShift) != 0;
  held.leftAlt = alt && (leftAltDown_ || !rightAltDown_);
  held.rightAlt = altGraph || (alt && rightAltDown_);

  std::optional<char32_t> character = printableCharacter(keyName);
  // Whether the keypad typed a digit is in the key itself: some systems have no Num Lock, and
  // on others Shift turns it round for the moment.
  held.numLock =
      isKeypadEditing(press.key) ? character.has_value() : (modifiers & kDomNumLock) != 0;
  // `key` is the shifted character; the unshifted one is known only for letters.
  if (character && *character >= U'A' && *character <= U'Z') {
    press.character = *character - U'A' + U'a';
  } else if (character && !held.shift && !altGraph) {
    press.character = *character;
  }

  Typed typed = translator_.keyDown(press);
  // A window's text input types the character unless Ctrl or Alt makes the press a command;
  // Meta combinations belong to the system.
  bool types = !held.ctrl && !held.leftAlt && !(modifiers & kDomMeta);
  if (character && types) {
    Typed text = translator_.text(keyName);
    typed.keys.insert(typed.keys.end(), text.keys.begin(), text.keys.end());
  }
  return typed;
}

}  // namespace tupix
