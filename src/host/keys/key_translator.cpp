#include "host/keys/key_translator.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "host/keys/key_names.h"
#include "host/text/cp437.h"

namespace tupix {

namespace {

using enum PhysicalKey;

struct NamedKey {
  PhysicalKey key;
  std::string_view name;
};

// Keys that type no character of their own.
constexpr std::array<NamedKey, 25> kNamedKeys = {{
    {Escape, "esc"},
    {Enter, "enter"},
    {KeypadEnter, "enter"},
    {Backspace, "backspace"},
    {Tab, "tab"},
    {F1, "f1"},
    {F2, "f2"},
    {F3, "f3"},
    {F4, "f4"},
    {F5, "f5"},
    {F6, "f6"},
    {F7, "f7"},
    {F8, "f8"},
    {F9, "f9"},
    {F10, "f10"},
    {Home, "home"},
    {End, "end"},
    {PageUp, "pgup"},
    {PageDown, "pgdn"},
    {Left, "left"},
    {Right, "right"},
    {Up, "up"},
    {Down, "down"},
    {Insert, "ins"},
    {Delete, "del"},
}};

// The keypad with Num Lock off: the editing keys printed on it.
constexpr std::array<NamedKey, 10> kKeypadEditing = {{
    {Keypad7, "home"},
    {Keypad8, "up"},
    {Keypad9, "pgup"},
    {Keypad4, "left"},
    {Keypad6, "right"},
    {Keypad1, "end"},
    {Keypad2, "down"},
    {Keypad3, "pgdn"},
    {Keypad0, "ins"},
    {KeypadPeriod, "del"},
}};

struct KeypadScan {
  PhysicalKey key;
  std::uint8_t scan;
};

// What the keypad's characters carry as scan code.
constexpr std::array<KeypadScan, 15> kKeypadScans = {{
    {Keypad7, 0x47},
    {Keypad8, 0x48},
    {Keypad9, 0x49},
    {KeypadMinus, 0x4A},
    {Keypad4, 0x4B},
    {Keypad5, 0x4C},
    {Keypad6, 0x4D},
    {KeypadPlus, 0x4E},
    {Keypad1, 0x4F},
    {Keypad2, 0x50},
    {Keypad3, 0x51},
    {Keypad0, 0x52},
    {KeypadPeriod, 0x53},
    {KeypadMultiply, 0x37},
    {KeypadDivide, 0x35},
}};

struct CharacterKey {
  PhysicalKey key;
  char character;  // unshifted, US layout
};

constexpr std::array<CharacterKey, 11> kPunctuation = {{
    {Minus, '-'},
    {Equals, '='},
    {LeftBracket, '['},
    {RightBracket, ']'},
    {Backslash, '\\'},
    {Semicolon, ';'},
    {Apostrophe, '\''},
    {Grave, '`'},
    {Comma, ','},
    {Period, '.'},
    {Slash, '/'},
}};

template <typename Table>
auto find(const Table& table, PhysicalKey key) -> const typename Table::value_type* {
  for (const auto& entry : table)
    if (entry.key == key) return &entry;
  return nullptr;
}

int offset(PhysicalKey key, PhysicalKey first) {
  return static_cast<int>(key) - static_cast<int>(first);
}

// The unshifted US character of a character key.
std::optional<char> usCharacter(PhysicalKey key) {
  if (key >= A && key <= Z) return static_cast<char>('a' + offset(key, A));
  if (key >= Digit0 && key <= Digit9) return static_cast<char>('0' + offset(key, Digit0));
  if (const CharacterKey* punctuation = find(kPunctuation, key)) return punctuation->character;
  return std::nullopt;
}

// The character key's name for Ctrl and Alt combinations: the letter the layout puts on it
// when that is a Latin letter or ASCII sign, else the US one.
std::optional<std::string> characterKeyName(const KeyPress& press) {
  if (press.key == Space) return std::string("space");
  if (press.character > U' ' && press.character < 127 &&
      scanCodeFor(static_cast<char>(press.character)))
    return std::string(1, static_cast<char>(press.character));
  if (std::optional<char> c = usCharacter(press.key)) return std::string(1, *c);
  return std::nullopt;
}

std::optional<std::string_view> namedKey(const KeyPress& press) {
  if (const NamedKey* named = find(kNamedKeys, press.key)) return named->name;
  if (!press.modifiers.numLock)
    if (const NamedKey* named = find(kKeypadEditing, press.key)) return named->name;
  return std::nullopt;
}

// The code point that starts `text`, which steps past it; U+FFFD for a broken sequence.
char32_t nextCodePoint(std::string_view& text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(0);
  std::size_t length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : 4;
  if (length > text.size()) length = text.size();
  char32_t c = length == 1 ? first : first & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      text.remove_prefix(i);
      return U'\uFFFD';
    }
    c = (c << 6) | (byte(i) & 0x3F);
  }
  text.remove_prefix(length);
  return c;
}

}  // namespace

Typed KeyTranslator::keyDown(const KeyPress& press) {
  Typed typed;
  lastKey_ = press.key;
  const KeyModifiers& held = press.modifiers;
  bool ctrl = held.ctrl;
  bool alt = held.leftAlt && !ctrl;
  suppressText_ = ctrl || alt;

  if ((held.leftAlt || held.rightAlt) && (press.key == Enter || press.key == KeypadEnter)) {
    if (!press.repeat) typed.action = HostAction::ToggleFullscreen;
    suppressText_ = true;
    return typed;
  }
  if (ctrl && (press.key == F5 || press.key == F8)) {
    if (!press.repeat)
      typed.action = press.key == F5 ? HostAction::Screenshot : HostAction::ToggleMute;
    return typed;
  }
  // Ctrl+C copies the screen's text, as everywhere on the desktop; the courseware never reads
  // the keystroke. The letter as the layout has it, as for any shortcut.
  if (ctrl && !held.leftAlt && characterKeyName(press) == "c") {
    if (!press.repeat) typed.action = HostAction::CopyText;
    return typed;
  }
  if (ctrl && press.key == Pause) {
    typed.ctrlBreak = true;
    return typed;
  }

  KeyModifier modifier = ctrl         ? KeyModifier::Ctrl
                         : alt        ? KeyModifier::Alt
                         : held.shift ? KeyModifier::Shift
                                      : KeyModifier::None;
  std::optional<Keystroke> keystroke;
  if (std::optional<std::string_view> name = namedKey(press)) {
    keystroke = keystrokeWith(*name, modifier);
  } else if (ctrl || alt) {
    if (std::optional<std::string> character = characterKeyName(press))
      keystroke = keystrokeWith(*character, modifier);
  }
  if (keystroke) typed.keys.push_back(*keystroke);
  return typed;
}

Typed KeyTranslator::text(std::string_view utf8) {
  Typed typed;
  if (suppressText_) return typed;
  std::vector<char32_t> characters;
  while (!utf8.empty()) characters.push_back(nextCodePoint(utf8));
  // A keypad key types one character, with the keypad's own scan code.
  const KeypadScan* keypad = characters.size() == 1 ? find(kKeypadScans, lastKey_) : nullptr;
  for (char32_t c : characters) {
    std::optional<std::uint8_t> code = cp437ForTyped(c);
    if (!code) continue;
    std::optional<std::uint8_t> scan;
    if (keypad) {
      scan = keypad->scan;
    } else if (*code < 128) {
      scan = scanCodeFor(static_cast<char>(*code));
    } else if (std::optional<char> us = usCharacter(lastKey_)) {
      scan = scanCodeFor(*us);  // a national character: the key it is on
    }
    typed.keys.push_back(Keystroke{*code, scan.value_or(0)});
  }
  return typed;
}

std::size_t typeInto(KeyboardBuffer& keys, const Typed& typed) {
  std::size_t refused = 0;
  for (Keystroke key : typed.keys)
    if (!keys.push(key)) ++refused;
  if (typed.ctrlBreak) keys.ctrlBreak();
  return refused;
}

}  // namespace tupix
