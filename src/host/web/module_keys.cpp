/*
 * Sorts each key event into a host action or a key number for the emulator. The event first passes
 * through the courseware's own keyboard, so that shortcuts are recognised by the same rules; only
 * when that gives no action the host keeps is `code` looked up by emulatorKey(). The lookup tries
 * the modifier names, then turns the name into a PhysicalKey and searches the runs and the single
 * keys.
 */
#include "host/web/module_keys.h"

#include <array>

namespace tupix {

namespace {

struct CodeNumber {
  std::string_view code;
  int number;
};

// The keys that have no place among the courseware's keys: modifiers and locks.
constexpr std::array<CodeNumber, 10> kModifierCodes = {{
    {"ShiftLeft", 340},
    {"ControlLeft", 341},
    {"AltLeft", 342},
    {"ShiftRight", 344},
    {"ControlRight", 345},
    {"AltRight", 346},
    {"CapsLock", 280},
    {"ScrollLock", 281},
    {"NumLock", 282},
    {"PrintScreen", 283},
}};

struct KeyNumber {
  PhysicalKey key;
  int number;
};

// Every other key by its place; letters, digits, function keys and keypad digits by their runs.
constexpr std::array<KeyNumber, 33> kKeyNumbers = {{
    {PhysicalKey::Minus, 45},         {PhysicalKey::Equals, 61},
    {PhysicalKey::LeftBracket, 91},   {PhysicalKey::RightBracket, 93},
    {PhysicalKey::Backslash, 92},     {PhysicalKey::Semicolon, 59},
    {PhysicalKey::Apostrophe, 39},    {PhysicalKey::Grave, 96},
    {PhysicalKey::Comma, 44},         {PhysicalKey::Period, 46},
    {PhysicalKey::Slash, 47},         {PhysicalKey::Space, 32},
    {PhysicalKey::Escape, 256},       {PhysicalKey::Enter, 257},
    {PhysicalKey::Tab, 258},          {PhysicalKey::Backspace, 259},
    {PhysicalKey::Insert, 260},       {PhysicalKey::Delete, 261},
    {PhysicalKey::Right, 262},        {PhysicalKey::Left, 263},
    {PhysicalKey::Down, 264},         {PhysicalKey::Up, 265},
    {PhysicalKey::PageUp, 266},       {PhysicalKey::PageDown, 267},
    {PhysicalKey::Home, 268},         {PhysicalKey::End, 269},
    {PhysicalKey::Pause, 284},        {PhysicalKey::KeypadPeriod, 330},
    {PhysicalKey::KeypadDivide, 331}, {PhysicalKey::KeypadMultiply, 332},
    {PhysicalKey::KeypadMinus, 333},  {PhysicalKey::KeypadPlus, 334},
    {PhysicalKey::KeypadEnter, 335},
}};

struct KeyRun {
  PhysicalKey first;
  PhysicalKey last;
  int firstNumber;
};

// The offset within a run is added to firstNumber, so PhysicalKey must list the keys of each run
// without gaps and in the order of the numbers: "KeyC" is 65 + 2 = 67, "F12" is 290 + 11 = 301.
constexpr std::array<KeyRun, 4> kRuns = {{
    {PhysicalKey::A, PhysicalKey::Z, 65},
    {PhysicalKey::Digit0, PhysicalKey::Digit9, 48},
    {PhysicalKey::F1, PhysicalKey::F12, 290},
    {PhysicalKey::Keypad0, PhysicalKey::Keypad9, 320},
}};

}  // namespace

int emulatorKey(std::string_view code) {
  // These names must be tried before domPhysicalKey(), which answers Unknown for them and would
  // end the search with 0.
  for (const CodeNumber& entry : kModifierCodes)
    if (entry.code == code) return entry.number;
  PhysicalKey key = domPhysicalKey(code);
  if (key == PhysicalKey::Unknown) return 0;
  for (const KeyRun& run : kRuns)
    if (key >= run.first && key <= run.last)
      return run.firstNumber + (static_cast<int>(key) - static_cast<int>(run.first));
  for (const KeyNumber& entry : kKeyNumbers)
    if (entry.key == key) return entry.number;
  return 0;
}

ModuleKeyboard::Meaning ModuleKeyboard::event(bool down, const char* code, const char* key,
                                              std::uint32_t modifiers, bool repeat) {
  Meaning meaning;
  // Releases go through as well, since keyboard_ learns from them which Alt is still held. Only
  // the action of the result is used: the module gets keys, not typed characters.
  Typed typed = keyboard_.event(down, code, key, modifiers, repeat);
  // The module's screen is the emulator's pixels, whose text the page does not know: Ctrl+C is
  // the module's key, as a DOS program may read it.
  if (typed.action != HostAction::None && typed.action != HostAction::CopyText) {
    // emulatorKey stays 0, so this press is not meant for the module.
    meaning.action = typed.action;
    return meaning;
  }
  meaning.emulatorKey = emulatorKey(code ? code : "");
  return meaning;
}

}  // namespace tupix
