/*
 * Turns SDL's key and text events into keystrokes of a character code and a scan code, or into
 * actions for the host. A key press goes to keyDown() first, which handles named keys and Ctrl and
 * Alt combinations and leaves plain characters to the text event. That event goes to text(), which
 * relies on two things keyDown() left behind: the last key, for the scan code, and whether the
 * text is to be dropped. The tables are searched by scancode, which stands for a key's position
 * whatever the layout.
 */
#include "host/sdl/key_translator.h"

#include <array>
#include <optional>
#include <string_view>

#include "host/cp437.h"
#include "host/key_names.h"

namespace tupix {

namespace {

// The name is what keystrokeWith() is given to look up the keystroke.
struct NamedScancode {
  SDL_Scancode scancode;
  std::string_view name;
};

// Keys that type no character of their own.
constexpr std::array<NamedScancode, 25> kNamedKeys = {{
    {SDL_SCANCODE_ESCAPE, "esc"},     {SDL_SCANCODE_RETURN, "enter"},
    {SDL_SCANCODE_KP_ENTER, "enter"}, {SDL_SCANCODE_BACKSPACE, "backspace"},
    {SDL_SCANCODE_TAB, "tab"},        {SDL_SCANCODE_F1, "f1"},
    {SDL_SCANCODE_F2, "f2"},          {SDL_SCANCODE_F3, "f3"},
    {SDL_SCANCODE_F4, "f4"},          {SDL_SCANCODE_F5, "f5"},
    {SDL_SCANCODE_F6, "f6"},          {SDL_SCANCODE_F7, "f7"},
    {SDL_SCANCODE_F8, "f8"},          {SDL_SCANCODE_F9, "f9"},
    {SDL_SCANCODE_F10, "f10"},        {SDL_SCANCODE_HOME, "home"},
    {SDL_SCANCODE_END, "end"},        {SDL_SCANCODE_PAGEUP, "pgup"},
    {SDL_SCANCODE_PAGEDOWN, "pgdn"},  {SDL_SCANCODE_LEFT, "left"},
    {SDL_SCANCODE_RIGHT, "right"},    {SDL_SCANCODE_UP, "up"},
    {SDL_SCANCODE_DOWN, "down"},      {SDL_SCANCODE_INSERT, "ins"},
    {SDL_SCANCODE_DELETE, "del"},
}};

// The keypad with Num Lock off: the editing keys printed on it.
constexpr std::array<NamedScancode, 10> kKeypadEditing = {{
    {SDL_SCANCODE_KP_7, "home"},
    {SDL_SCANCODE_KP_8, "up"},
    {SDL_SCANCODE_KP_9, "pgup"},
    {SDL_SCANCODE_KP_4, "left"},
    {SDL_SCANCODE_KP_6, "right"},
    {SDL_SCANCODE_KP_1, "end"},
    {SDL_SCANCODE_KP_2, "down"},
    {SDL_SCANCODE_KP_3, "pgdn"},
    {SDL_SCANCODE_KP_0, "ins"},
    {SDL_SCANCODE_KP_PERIOD, "del"},
}};

// Needed because the keypad's characters also exist on the main keys: a 7 typed here carries 0x47,
// not the scan code of the 7 in the top row.
struct KeypadScan {
  SDL_Scancode scancode;
  std::uint8_t scan;
};

// What the keypad's characters carry as scan code.
constexpr std::array<KeypadScan, 15> kKeypadScans = {{
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
}};

struct CharacterScancode {
  SDL_Scancode scancode;
  char character;  // unshifted, US layout
};

// Letters and digits are missing here because usCharacter() computes them from their scancode
// ranges.
constexpr std::array<CharacterScancode, 11> kPunctuation = {{
    {SDL_SCANCODE_MINUS, '-'},
    {SDL_SCANCODE_EQUALS, '='},
    {SDL_SCANCODE_LEFTBRACKET, '['},
    {SDL_SCANCODE_RIGHTBRACKET, ']'},
    {SDL_SCANCODE_BACKSLASH, '\\'},
    {SDL_SCANCODE_SEMICOLON, ';'},
    {SDL_SCANCODE_APOSTROPHE, '\''},
    {SDL_SCANCODE_GRAVE, '`'},
    {SDL_SCANCODE_COMMA, ','},
    {SDL_SCANCODE_PERIOD, '.'},
    {SDL_SCANCODE_SLASH, '/'},
}};

// Serves each table whose entries have a `scancode`. The result points into the table, or is null
// when the key is not in it.
template <typename Table>
auto find(const Table& table, SDL_Scancode scancode) -> const typename Table::value_type* {
  for (const auto& entry : table)
    if (entry.scancode == scancode) return &entry;
  return nullptr;
}

// The unshifted US character of a character key.
std::optional<char> usCharacter(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<char>('1' + (scancode - SDL_SCANCODE_1));
  // SDL numbers 0 after 9, so it falls outside the range above.
  if (scancode == SDL_SCANCODE_0) return '0';
  if (const CharacterScancode* key = find(kPunctuation, scancode)) return key->character;
  return std::nullopt;
}

// The character key's name for Ctrl and Alt combinations: the letter the layout puts on it
// when that is a Latin letter or ASCII sign, else the US one.
std::optional<std::string> characterKeyName(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_SPACE) return std::string("space");
  // The range check comes first, since SDL's key codes for keys without a character lie far above
  // 127 and the cast to char would turn them into something else. On a French layout the key in
  // the US Q position gives "a" here.
  if (key.sym > ' ' && key.sym < 127 && scanCodeFor(static_cast<char>(key.sym)))
    return std::string(1, static_cast<char>(key.sym));
  if (std::optional<char> c = usCharacter(key.scancode)) return std::string(1, *c);
  return std::nullopt;
}

// With Num Lock on, the keypad's digits are no named keys, and their characters arrive through
// text() instead.
std::optional<std::string_view> namedKey(const SDL_Keysym& key) {
  if (const NamedScancode* named = find(kNamedKeys, key.scancode)) return named->name;
  if (!(key.mod & KMOD_NUM))
    if (const NamedScancode* named = find(kKeypadEditing, key.scancode)) return named->name;
  return std::nullopt;
}

// The code point that starts `text`, which steps past it; U+FFFD for a broken sequence.
char32_t nextCodePoint(std::string_view& text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(0);
  std::size_t length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : 4;
  if (length > text.size()) length = text.size();
  // Keeps the lead byte's payload bits: for C3 A9 the mask is 1F, which leaves 3, and the next
  // byte makes it 3 * 64 + 29 hex = E9, an e with acute accent.
  char32_t c = length == 1 ? first : first & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      // Only the bytes before the offending one are dropped, as that one may start a character of
      // its own.
      text.remove_prefix(i);
      return U'\uFFFD';
    }
    c = (c << 6) | (byte(i) & 0x3F);
  }
  text.remove_prefix(length);
  return c;
}

}  // namespace

Typed KeyTranslator::keyDown(const SDL_Keysym& key, bool repeat) {
  Typed typed;
  // Set before any return, because text() looks up the scan code by it.
  lastKey_ = key.scancode;
  bool ctrl = (key.mod & KMOD_CTRL) != 0;
  // Right Alt is AltGr on many layouts, which types characters: only left Alt is Alt here.
  bool alt = (key.mod & KMOD_LALT) != 0 && !ctrl;
  bool shift = (key.mod & KMOD_SHIFT) != 0;
  // A combination yields its keystroke here; text that SDL sends for the same press would type it
  // a second time.
  suppressText_ = ctrl || alt;

  bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  // Either Alt counts here, so the text is suppressed again below for the right one, which `alt`
  // leaves out. It is tested before the named keys, or Enter would reach the program as well.
  if ((key.mod & KMOD_ALT) && enter) {
    if (!repeat) typed.action = HostAction::ToggleFullscreen;
    suppressText_ = true;
    return typed;
  }
  if (ctrl && (key.scancode == SDL_SCANCODE_F5 || key.scancode == SDL_SCANCODE_F8)) {
    // A held key repeats, and a toggle would flip back and forth; the repeats are swallowed
    // without an action.
    if (!repeat)
      typed.action =
          key.scancode == SDL_SCANCODE_F5 ? HostAction::Screenshot : HostAction::ToggleMute;
    return typed;
  }
  if (ctrl && key.scancode == SDL_SCANCODE_PAUSE) {
    typed.ctrlBreak = true;
    return typed;
  }

  // One modifier at most applies: Ctrl wins over Alt, and Alt over Shift.
  KeyModifier modifier = ctrl    ? KeyModifier::Ctrl
                         : alt   ? KeyModifier::Alt
                         : shift ? KeyModifier::Shift
                                 : KeyModifier::None;
  std::optional<Keystroke> keystroke;
  if (std::optional<std::string_view> name = namedKey(key)) {
    keystroke = keystrokeWith(*name, modifier);
  } else if (ctrl || alt) {
    if (std::optional<std::string> character = characterKeyName(key))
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
    // A character that the code page lacks is dropped, not replaced.
    if (!code) continue;
    std::optional<std::uint8_t> scan;
    // The keypad goes first, since its digits and signs are ASCII and would otherwise get the main
    // keys' scan codes.
    if (keypad) {
      scan = keypad->scan;
    } else if (*code < 128) {
      scan = scanCodeFor(static_cast<char>(*code));
    } else if (std::optional<char> us = usCharacter(lastKey_)) {
      scan = scanCodeFor(*us);  // a national character: the key it is on
    }
    // With no key to name, the scan code is 0 and the character still goes through.
    typed.keys.push_back(Keystroke{*code, scan.value_or(0)});
  }
  return typed;
}

}  // namespace tupix
