/*
 * Describes an SDL key event in the host's own terms: which key by its position, which modifiers
 * were on, and which character the layout gives it. Position comes from the scancode, by
 * arithmetic for letters and digits and by table for the rest, while the character comes from the
 * key code. No state is kept between calls.
 */
#include "host/sdl/sdl_keys.h"

#include <array>

namespace tupix {

namespace {

// One row of the table below. Its order does not matter, but the array's size is written out: a
// new row needs a higher count, or it does not compile.
struct ScancodeKey {
  SDL_Scancode scancode;
  PhysicalKey key;
};

// The letters and the digit row are in order in both; everything else by name.
constexpr std::array<ScancodeKey, 55> kKeys = {{
    {SDL_SCANCODE_MINUS, PhysicalKey::Minus},
    {SDL_SCANCODE_EQUALS, PhysicalKey::Equals},
    {SDL_SCANCODE_LEFTBRACKET, PhysicalKey::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, PhysicalKey::RightBracket},
    {SDL_SCANCODE_BACKSLASH, PhysicalKey::Backslash},
    {SDL_SCANCODE_SEMICOLON, PhysicalKey::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, PhysicalKey::Apostrophe},
    {SDL_SCANCODE_GRAVE, PhysicalKey::Grave},
    {SDL_SCANCODE_COMMA, PhysicalKey::Comma},
    {SDL_SCANCODE_PERIOD, PhysicalKey::Period},
    {SDL_SCANCODE_SLASH, PhysicalKey::Slash},
    {SDL_SCANCODE_SPACE, PhysicalKey::Space},
    {SDL_SCANCODE_ESCAPE, PhysicalKey::Escape},
    {SDL_SCANCODE_RETURN, PhysicalKey::Enter},
    {SDL_SCANCODE_BACKSPACE, PhysicalKey::Backspace},
    {SDL_SCANCODE_TAB, PhysicalKey::Tab},
    {SDL_SCANCODE_F1, PhysicalKey::F1},
    {SDL_SCANCODE_F2, PhysicalKey::F2},
    {SDL_SCANCODE_F3, PhysicalKey::F3},
    {SDL_SCANCODE_F4, PhysicalKey::F4},
    {SDL_SCANCODE_F5, PhysicalKey::F5},
    {SDL_SCANCODE_F6, PhysicalKey::F6},
    {SDL_SCANCODE_F7, PhysicalKey::F7},
    {SDL_SCANCODE_F8, PhysicalKey::F8},
    {SDL_SCANCODE_F9, PhysicalKey::F9},
    {SDL_SCANCODE_F10, PhysicalKey::F10},
    {SDL_SCANCODE_F11, PhysicalKey::F11},
    {SDL_SCANCODE_F12, PhysicalKey::F12},
    {SDL_SCANCODE_HOME, PhysicalKey::Home},
    {SDL_SCANCODE_END, PhysicalKey::End},
    {SDL_SCANCODE_PAGEUP, PhysicalKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, PhysicalKey::PageDown},
    {SDL_SCANCODE_LEFT, PhysicalKey::Left},
    {SDL_SCANCODE_RIGHT, PhysicalKey::Right},
    {SDL_SCANCODE_UP, PhysicalKey::Up},
    {SDL_SCANCODE_DOWN, PhysicalKey::Down},
    {SDL_SCANCODE_INSERT, PhysicalKey::Insert},
    {SDL_SCANCODE_DELETE, PhysicalKey::Delete},
    {SDL_SCANCODE_PAUSE, PhysicalKey::Pause},
    {SDL_SCANCODE_KP_0, PhysicalKey::Keypad0},
    {SDL_SCANCODE_KP_1, PhysicalKey::Keypad1},
    {SDL_SCANCODE_KP_2, PhysicalKey::Keypad2},
    {SDL_SCANCODE_KP_3, PhysicalKey::Keypad3},
    {SDL_SCANCODE_KP_4, PhysicalKey::Keypad4},
    {SDL_SCANCODE_KP_5, PhysicalKey::Keypad5},
    {SDL_SCANCODE_KP_6, PhysicalKey::Keypad6},
    {SDL_SCANCODE_KP_7, PhysicalKey::Keypad7},
    {SDL_SCANCODE_KP_8, PhysicalKey::Keypad8},
    {SDL_SCANCODE_KP_9, PhysicalKey::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, PhysicalKey::KeypadPeriod},
    {SDL_SCANCODE_KP_PLUS, PhysicalKey::KeypadPlus},
    {SDL_SCANCODE_KP_MINUS, PhysicalKey::KeypadMinus},
    {SDL_SCANCODE_KP_MULTIPLY, PhysicalKey::KeypadMultiply},
    {SDL_SCANCODE_KP_DIVIDE, PhysicalKey::KeypadDivide},
    {SDL_SCANCODE_KP_ENTER, PhysicalKey::KeypadEnter},
}};

// Gives Unknown for a scancode found neither in the ranges nor in the table, such as a Shift key's
// own.
PhysicalKey physicalKey(SDL_Scancode scancode) {
  // Needs PhysicalKey to keep its letters consecutive: SDL_SCANCODE_C is 2 past SDL_SCANCODE_A, so
  // it becomes the value 2 past PhysicalKey::A.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::A) + (scancode - SDL_SCANCODE_A));
  // SDL counts the digit row from 1 to 9, then 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<PhysicalKey>(static_cast<int>(PhysicalKey::Digit1) +
                                    (scancode - SDL_SCANCODE_1));
  // Apart from the range above, so nothing here depends on where PhysicalKey places Digit0.
  if (scancode == SDL_SCANCODE_0) return PhysicalKey::Digit0;
  for (const ScancodeKey& entry : kKeys)
    if (entry.scancode == scancode) return entry.key;
  return PhysicalKey::Unknown;
}

}  // namespace

// The character is the key's unshifted one: Shift+A gives 'a' with shift set. It is left unset for
// control codes such as Enter and Tab, which lie below the space, and for Delete, which at 127
// lies above it and needs its own test.
KeyPress keyPressFor(const SDL_Keysym& key, bool repeat) {
  KeyPress press;
  // Independent of the layout: on a French keyboard the key right of Tab is Q here, though its
  // character is 'a'.
  press.key = physicalKey(key.scancode);
  // The mask covers the left and right keys, so either one counts.
  press.modifiers.ctrl = (key.mod & KMOD_CTRL) != 0;
  press.modifiers.shift = (key.mod & KMOD_SHIFT) != 0;
  // The two Alt keys stay apart because on many layouts the right one is AltGr, which types
  // characters.
  press.modifiers.leftAlt = (key.mod & KMOD_LALT) != 0;
  press.modifiers.rightAlt = (key.mod & KMOD_RALT) != 0;
  // Tells whether the lock is on, not whether its key is held down.
  press.modifiers.numLock = (key.mod & KMOD_NUM) != 0;
  // Keys without a character of their own have a code made from their scan code.
  if (key.sym >= ' ' && key.sym != SDLK_DELETE && !(key.sym & SDLK_SCANCODE_MASK))
    press.character = static_cast<char32_t>(key.sym);
  press.repeat = repeat;
  return press;
}

}  // namespace tupix
