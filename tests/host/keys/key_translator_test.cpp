/*
 * Feeds SDL key events, converted by keyPressFor, to a KeyTranslator and checks the keystrokes,
 * host actions and Ctrl-Break that come out. A press runs through keyDown, then text if the system
 * types something, then keyUp. Special keys and Ctrl or Alt combinations are settled at keyDown,
 * while ordinary characters wait for text. The translator remembers a settled key until keyUp, so
 * that the text belonging to it is not typed a second time.
 */
#include "host/keys/key_translator.h"

#include <gtest/gtest.h>

#include "host/sdl/sdl_keys.h"

namespace tupix {
namespace {

// In SDL the scancode is the key's physical place and sym is what the layout puts there. The tests
// set them apart to imitate other layouts.
SDL_Keysym key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.scancode = scancode;
  keysym.sym = sym;
  keysym.mod = mod;
  return keysym;
}

// The expected keystrokes are those of keyDown and text joined, so a row does not tell which of
// the two typed them.
struct Press {
  std::string what;
  SDL_Keysym keysym;
  const char* text;  // what the system types for it, if anything
  std::vector<Keystroke> expected;
};

TEST(KeyTranslator, KeysBecomeThePcKeystrokes) {
  // The scan code follows the character where a PC key types it: '@' from AltGr+Q gets 0x03, not
  // the scan code of Q. A letter no PC key types keeps the place pressed, so U+00FC becomes 0x81
  // of code page 437 with scan 0x1A. U+20AC is not in that code page and types nothing. The keypad
  // keeps its own scan codes, and Ctrl on a Cyrillic layout falls back to the physical key, giving
  // 24 for X.
  std::vector<Press> presses = {
      {"plus from text", key(SDL_SCANCODE_EQUALS, '=', KMOD_LSHIFT), "+", {{'+', 0x0D}}},
      // A German layout types "+" on another key: the character is what counts.
      {"plus elsewhere", key(SDL_SCANCODE_RIGHTBRACKET, '+'), "+", {{'+', 0x0D}}},
      {"keypad plus", key(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), "+", {{'+', 0x4E}}},
      {"keypad minus", key(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS), "-", {{'-', 0x4A}}},
      {"keypad digit", key(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), "7", {{'7', 0x47}}},
      {"keypad home", key(SDL_SCANCODE_KP_7, SDLK_KP_7), nullptr, {{0, 0x47}}},
      {"space", key(SDL_SCANCODE_SPACE, ' '), " ", {{' ', 0x39}}},
      {"capital", key(SDL_SCANCODE_A, 'a', KMOD_LSHIFT), "A", {{'A', 0x1E}}},
      {"national letter", key(SDL_SCANCODE_LEFTBRACKET, 0xFC), "\xC3\xBC", {{0x81, 0x1A}}},
      {"no such character", key(SDL_SCANCODE_E, 'e', KMOD_RALT), "\xE2\x82\xAC", {}},
      {"AltGr types", key(SDL_SCANCODE_Q, 'q', KMOD_RALT), "@", {{'@', 0x03}}},
      {"esc", key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), nullptr, {{27, 0x01}}},
      {"enter", key(SDL_SCANCODE_RETURN, SDLK_RETURN), nullptr, {{13, 0x1C}}},
      {"keypad enter", key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), nullptr, {{13, 0x1C}}},
      {"backspace", key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), nullptr, {{8, 0x0E}}},
      {"shift tab", key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), nullptr, {{0, 0x0F}}},
      {"f10", key(SDL_SCANCODE_F10, SDLK_F10), nullptr, {{0, 0x44}}},
      {"shift f1", key(SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT), nullptr, {{0, 0x54}}},
      {"alt f2", key(SDL_SCANCODE_F2, SDLK_F2, KMOD_LALT), nullptr, {{0, 0x69}}},
      {"f11 is not a PC key", key(SDL_SCANCODE_F11, SDLK_F11), nullptr, {}},
      {"page down", key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), nullptr, {{0, 0x51}}},
      {"ctrl right", key(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL), nullptr, {{0, 0x74}}},
      {"ctrl x", key(SDL_SCANCODE_X, 'x', KMOD_LCTRL), nullptr, {{24, 0x2D}}},
      {"ctrl on a Cyrillic layout", key(SDL_SCANCODE_X, 0x447, KMOD_RCTRL), nullptr, {{24, 0x2D}}},
      {"ctrl [", key(SDL_SCANCODE_LEFTBRACKET, '[', KMOD_LCTRL), nullptr, {{27, 0x1A}}},
      {"ctrl 1 types nothing", key(SDL_SCANCODE_1, '1', KMOD_LCTRL), "1", {}},
      {"alt x", key(SDL_SCANCODE_X, 'x', KMOD_LALT), "x", {{0, 0x2D}}},
      {"alt 0", key(SDL_SCANCODE_0, '0', KMOD_LALT), "0", {{0, 0x81}}},
      {"plain letter waits for its text", key(SDL_SCANCODE_B, 'b'), nullptr, {}},
  };
  for (const Press& press : presses) {
    // A new translator for each row keeps a key remembered from one row out of the next.
    KeyTranslator translator;
    Typed typed = translator.keyDown(keyPressFor(press.keysym, false));
    std::vector<Keystroke> keys = typed.keys;
    if (press.text) {
      Typed text = translator.text(press.text);
      keys.insert(keys.end(), text.keys.begin(), text.keys.end());
    }
    translator.keyUp();
    // The sizes must agree before the loop indexes both vectors. A mismatch ends the whole test,
    // so later rows are not checked.
    ASSERT_EQ(keys.size(), press.expected.size()) << press.what;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].character, press.expected[i].character) << press.what;
      EXPECT_EQ(keys[i].scan, press.expected[i].scan) << press.what;
    }
    EXPECT_FALSE(typed.ctrlBreak) << press.what;
    EXPECT_EQ(typed.action, HostAction::None) << press.what;
  }
}

TEST(KeyTranslator, HostKeysAndCtrlBreakNeverTypeAKeystroke) {
  struct Case {
    SDL_Keysym keysym;
    bool repeat;
    HostAction action;
    bool ctrlBreak;
  };
  // A repeat of Alt+Enter or Ctrl+C gives no action, or holding the keys would switch full screen
  // back and forth. Where the layout gives a Cyrillic letter, as with 0x441, the physical C key
  // counts as C.
  for (const Case& c : {
           Case{key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), false,
                HostAction::ToggleFullscreen, false},
           Case{key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), true, HostAction::None, false},
           Case{key(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL), false, HostAction::Screenshot, false},
           Case{key(SDL_SCANCODE_F8, SDLK_F8, KMOD_RCTRL), false, HostAction::ToggleMute, false},
           Case{key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), false, HostAction::None, true},
           // Ctrl+C copies the screen's text: the letter C wherever the layout has it.
           Case{key(SDL_SCANCODE_C, 'c', KMOD_LCTRL), false, HostAction::CopyText, false},
           Case{key(SDL_SCANCODE_C, 'c', KMOD_LCTRL | KMOD_LSHIFT), false, HostAction::CopyText,
                false},
           Case{key(SDL_SCANCODE_C, 'c', KMOD_LCTRL), true, HostAction::None, false},
           Case{key(SDL_SCANCODE_I, 'c', KMOD_RCTRL), false, HostAction::CopyText, false},
           Case{key(SDL_SCANCODE_C, 0x441, KMOD_LCTRL), false, HostAction::CopyText, false},
       }) {
    KeyTranslator translator;
    Typed typed = translator.keyDown(keyPressFor(c.keysym, c.repeat));
    EXPECT_TRUE(typed.keys.empty());
    EXPECT_EQ(typed.action, c.action);
    EXPECT_EQ(typed.ctrlBreak, c.ctrlBreak);
    // The key is still down here, so text that follows it must be swallowed, even after a repeat
    // that gave no action.
    EXPECT_TRUE(translator.text("\r").keys.empty());
  }
}

TEST(KeyTranslator, TextAfterTheKeyIsReleasedIsTypedAgain) {
  KeyTranslator translator;
  // Alt+X is settled at keyDown, so the "x" the system sends along is dropped.
  translator.keyDown(keyPressFor(key(SDL_SCANCODE_X, 'x', KMOD_LALT), false));
  EXPECT_TRUE(translator.text("x").keys.empty());
  // Without this release the text below would still be taken for that of Alt+X and dropped.
  translator.keyUp();
  // Text that comes without a key (an input method): typed.
  ASSERT_EQ(translator.text("ab").keys.size(), 2u);
}

}  // namespace
}  // namespace tupix
