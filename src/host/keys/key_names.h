#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/types.h"

namespace tupix {

// The largest tick that a key list or the idle limit may name (2^32 - 1, about 85 days): every
// sum the clocks make of such values stays far inside what they count, and kNever stays apart.
inline constexpr Tick kLargestTick = 0xFFFFFFFF;

// One token of a key list: a keystroke (or Ctrl-Break), typed when the program waits or at a
// given tick.
struct KeyToken {
  Keystroke key;
  bool ctrlBreak = false;
  Tick at = kNever;  // kNever: typed at the program's next wait
};

// The keystroke the PC keyboard gives for a key name ("esc", "f10", "ctrl-c") or a single
// printable character ("+"); nullopt for a name that is not a key. "ctrl-break" is not a
// keystroke: see parseKeyList.
std::optional<Keystroke> keystrokeForName(std::string_view name);

// The scan code of the key that types a printable ASCII character on the US layout.
std::optional<std::uint8_t> scanCodeFor(char character);

// What a key gives with a modifier held. `name` is a key name as above, or the unshifted
// character of a character key ("a", "1", "-"). Shift is asked only for named keys: the
// characters that Shift makes come from the keyboard layout. nullopt: the combination types
// nothing on the PC (Alt+Esc, Ctrl+Up, ...).
enum class KeyModifier { None, Shift, Ctrl, Alt };
std::optional<Keystroke> keystrokeWith(std::string_view name, KeyModifier modifier);

// Parses a blank-separated list such as "space @1300:+ enter". On a bad token, returns
// nullopt and says why in `error`, quoting the token escaped.
std::optional<std::vector<KeyToken>> parseKeyList(std::string_view list, std::string& error);

}  // namespace tupix
