/*
 * Sends browser key events to a DomKeyboard and checks what each keydown yields: PC keystrokes of
 * a character and a scan code, an action for the host, or Ctrl+Break. Most cases are a single
 * press on a new keyboard, so no held key carries over. The last test keeps one keyboard
 * throughout, because which Alt is down is remembered from earlier events.
 */
#include "host/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tupix {
namespace {

constexpr std::uint32_t kShift = kDomShift;
constexpr std::uint32_t kCtrl = kDomCtrl;
constexpr std::uint32_t kAlt = kDomAlt;
constexpr std::uint32_t kNum = kDomNumLock;
// How Windows reports AltGr.
constexpr std::uint32_t kWindowsAltGr = kDomCtrl | kDomAlt | kDomAltGraph;

// A keydown and its keyup; what the keydown typed.
Typed press(DomKeyboard& keyboard, const char* code, const char* key, std::uint32_t modifiers,
            bool repeat = false) {
  Typed typed = keyboard.event(true, code, key, modifiers, repeat);
  // The keyup's own result is dropped; it is sent so that the keyboard does not go on believing
  // the key is held.
  keyboard.event(false, code, key, modifiers, false);
  return typed;
}

void expectKeys(const Typed& typed, const std::vector<Keystroke>& expected,
                const std::string& what) {
  // Sizes first, as the loop indexes both lists. A failed assertion leaves only this helper, so
  // the caller goes on with its next case.
  ASSERT_EQ(typed.keys.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(typed.keys[i].character, expected[i].character) << what;
    EXPECT_EQ(typed.keys[i].scan, expected[i].scan) << what;
  }
}

// A character on the US layout takes the scan code of its US key, wherever it was typed: "@" from
// KeyQ gives 0x03, the key of the digit 2. A letter that layout lacks keeps the scan code of the
// key pressed, as ü does with 0x1A. The keypad has its own codes, so its "+" is 0x4E and not 0x0D.
TEST(DomKeys, KeysBecomeThePcKeystrokes) {
  struct Case {
    std::string what;
    const char* code;
    const char* key;
    std::uint32_t modifiers;
    // Empty when the key types nothing for the program. Character 0 marks a key known by its scan
    // code alone, such as F10 or Home.
    std::vector<Keystroke> expected;
  };
  // With Ctrl a letter becomes its place in the alphabet, so X is 24, and "[" follows as 27. When
  // the layout gives a Cyrillic character, the letter comes from the key's code instead. Alt
  // leaves character 0 and changes the scan code for digits and function keys, as with 0x81 for
  // Alt+0.
  const std::vector<Case> cases = {
      {"plus", "Equal", "+", kShift, {{'+', 0x0D}}},
      // A German layout types "+" on another key: the character is what counts.
      {"plus elsewhere", "BracketRight", "+", 0, {{'+', 0x0D}}},
      {"keypad plus", "NumpadAdd", "+", kNum, {{'+', 0x4E}}},
      {"keypad minus", "NumpadSubtract", "-", kNum, {{'-', 0x4A}}},
      {"keypad digit", "Numpad7", "7", kNum, {{'7', 0x47}}},
      {"keypad home", "Numpad7", "Home", 0, {{0, 0x47}}},
      // Systems without Num Lock type the digit without saying so.
      {"keypad digit, no Num Lock state", "Numpad7", "7", 0, {{'7', 0x47}}},
      {"keypad del, shift over Num Lock", "NumpadDecimal", "Delete", kNum | kShift, {{0, 0x53}}},
      {"space", "Space", " ", 0, {{' ', 0x39}}},
      {"capital", "KeyA", "A", kShift, {{'A', 0x1E}}},
      {"national letter", "BracketLeft", "\xC3\xBC", 0, {{0x81, 0x1A}}},
      {"no such character", "KeyE", "\xE2\x82\xAC", kDomAltGraph, {}},
      {"AltGr types", "KeyQ", "@", kDomAltGraph, {{'@', 0x03}}},
      {"AltGr types on Windows", "KeyQ", "@", kWindowsAltGr, {{'@', 0x03}}},
      {"esc", "Escape", "Escape", 0, {{27, 0x01}}},
      {"enter", "Enter", "Enter", 0, {{13, 0x1C}}},
      {"keypad enter", "NumpadEnter", "Enter", kNum, {{13, 0x1C}}},
      {"backspace", "Backspace", "Backspace", 0, {{8, 0x0E}}},
      {"shift tab", "Tab", "Tab", kShift, {{0, 0x0F}}},
      {"f10", "F10", "F10", 0, {{0, 0x44}}},
      {"shift f1", "F1", "F1", kShift, {{0, 0x54}}},
      {"alt f2", "F2", "F2", kAlt, {{0, 0x69}}},
      {"f11 is not a PC key", "F11", "F11", 0, {}},
      {"page down", "PageDown", "PageDown", 0, {{0, 0x51}}},
      {"ctrl right", "ArrowRight", "ArrowRight", kCtrl, {{0, 0x74}}},
      {"ctrl x", "KeyX", "x", kCtrl, {{24, 0x2D}}},
      {"ctrl shift x", "KeyX", "X", kCtrl | kShift, {{24, 0x2D}}},
      {"ctrl on a Cyrillic layout", "KeyX", "\xD1\x87", kCtrl, {{24, 0x2D}}},
      {"ctrl [", "BracketLeft", "[", kCtrl, {{27, 0x1A}}},
      {"ctrl 1 types nothing", "Digit1", "1", kCtrl, {}},
      {"alt x", "KeyX", "x", kAlt, {{0, 0x2D}}},
      {"alt 0", "Digit0", "0", kAlt, {{0, 0x81}}},
      // The key is "!" with Shift: the digit key's own character decides.
      {"alt shift 1", "Digit1", "!", kAlt | kShift, {{0, 0x78}}},
      {"meta c belongs to the system", "KeyC", "c", kDomMeta, {}},
      {"dead key", "BracketLeft", "Dead", 0, {}},
      {"unidentified key", "", "Unidentified", 0, {}},
      {"no fields at all", nullptr, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    DomKeyboard keyboard;
    Typed typed = press(keyboard, c.code, c.key, c.modifiers);
    expectKeys(typed, c.expected, c.what);
    EXPECT_FALSE(typed.ctrlBreak) << c.what;
    EXPECT_EQ(typed.action, HostAction::None) << c.what;
    // A key counts as taken exactly when it typed something here; the dead key, the Meta
    // combination and the event without fields are all left alone.
    EXPECT_EQ(DomKeyboard::took(typed), !c.expected.empty()) << c.what;
  }
}

// These combinations must stay out of the keystrokes even when they do nothing else. A repeated
// Ctrl+C has no action, yet it must not fall through to the control character 3 that the rule for
// letters would give.
TEST(DomKeys, HostKeysAndCtrlBreakNeverTypeAKeystroke) {
  struct Case {
    const char* code;
    const char* key;
    std::uint32_t modifiers;
    // True for the events a held key goes on sending. The action belongs to the first one only, or
    // holding Alt+Enter would switch the screen back and forth.
    bool repeat;
    HostAction action;
    bool ctrlBreak;
  };
  for (const Case& c : {
           Case{"Enter", "Enter", kAlt, false, HostAction::ToggleFullscreen, false},
           Case{"NumpadEnter", "Enter", kAlt, false, HostAction::ToggleFullscreen, false},
           Case{"Enter", "Enter", kAlt, true, HostAction::None, false},
           Case{"F5", "F5", kCtrl, false, HostAction::Screenshot, false},
           Case{"F8", "F8", kCtrl, false, HostAction::ToggleMute, false},
           Case{"Pause", "Cancel", kCtrl, false, HostAction::None, true},
           Case{"KeyC", "c", kCtrl, false, HostAction::CopyText, false},
           Case{"KeyC", "C", kCtrl | kShift, false, HostAction::CopyText, false},
           Case{"KeyC", "\xD1\x81", kCtrl, false, HostAction::CopyText, false},
           Case{"KeyC", "c", kCtrl, true, HostAction::None, false},
       }) {
    DomKeyboard keyboard;
    Typed typed = press(keyboard, c.code, c.key, c.modifiers, c.repeat);
    EXPECT_TRUE(typed.keys.empty()) << c.code;
    EXPECT_EQ(typed.action, c.action) << c.code;
    EXPECT_EQ(typed.ctrlBreak, c.ctrlBreak) << c.code;
  }
}

// The page's events tell only that some Alt is held; right Alt without AltGr types like a
// window's right Alt does, and an Alt pressed before the page had focus is left Alt.
TEST(DomKeys, WhichAltIsHeldComesFromTheAltKeysOwnEvents) {
  // Shared by all the steps below, whose order matters: each relies on the Alt state the previous
  // ones left.
  DomKeyboard keyboard;
  keyboard.event(true, "AltRight", "Alt", kAlt, false);
  // The modifiers are the same kAlt as for the left key further down, so only the AltRight keydown
  // before it explains why "x" is typed here.
  expectKeys(press(keyboard, "KeyX", "x", kAlt), {{'x', 0x2D}}, "right alt x");
  keyboard.event(false, "AltRight", "Alt", 0, false);

  // The right Alt has been released, so this one alone decides, and the same key now gives
  // character 0 with its scan code.
  keyboard.event(true, "AltLeft", "Alt", kAlt, false);
  expectKeys(press(keyboard, "KeyX", "x", kAlt), {{0, 0x2D}}, "left alt x");
  keyboard.event(false, "AltLeft", "Alt", 0, false);

  // No keyup follows this one. The next press arrives without kAlt, which is the only sign that
  // the key has been let go.
  keyboard.event(true, "AltRight", "Alt", kAlt, false);
  // Its release happened while the page had no focus.
  expectKeys(press(keyboard, "KeyX", "x", 0), {{'x', 0x2D}}, "x");
  // The remembered right Alt must be gone by now. Alt is reported again with no keydown of its
  // own, so it counts as the left one; a stale right Alt would type "x".
  expectKeys(press(keyboard, "KeyX", "x", kAlt), {{0, 0x2D}}, "alt x from before the focus");
}

}  // namespace
}  // namespace tupix
