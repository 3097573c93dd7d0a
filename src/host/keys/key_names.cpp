/*
 * Turns key names into the pairs of character code and scan code that a PC keyboard gives, by
 * searching constant tables row by row. parseKeyList cuts a list into tokens, splits off a tick
 * where there is one and hands the rest to keystrokeForName. keystrokeWith answers for keys with a
 * modifier held and passes on to keystrokeForName when none is. No state is kept between calls, so
 * they may come in any order.
 */
#include "host/keys/key_names.h"

#include <array>
#include <charconv>

#include "host/text/escaped.h"

namespace tupix {

namespace {

struct NamedKey {
  std::string_view name;
  Keystroke key;
};

// Keys that type no character have code 0 and are told apart by scan code. The size must match the
// rows: a spare row would have an empty name and give a key for an empty string.
constexpr std::array<NamedKey, 23> kNamedKeys = {{
    {"esc", {27, 0x01}},      {"enter", {13, 0x1C}}, {"space", {32, 0x39}}, {"tab", {9, 0x0F}},
    {"backspace", {8, 0x0E}}, {"f1", {0, 0x3B}},     {"f2", {0, 0x3C}},     {"f3", {0, 0x3D}},
    {"f4", {0, 0x3E}},        {"f5", {0, 0x3F}},     {"f6", {0, 0x40}},     {"f7", {0, 0x41}},
    {"f8", {0, 0x42}},        {"f9", {0, 0x43}},     {"f10", {0, 0x44}},    {"up", {0, 0x48}},
    {"down", {0, 0x50}},      {"left", {0, 0x4B}},   {"right", {0, 0x4D}},  {"home", {0, 0x47}},
    {"end", {0, 0x4F}},       {"pgup", {0, 0x49}},   {"pgdn", {0, 0x51}},
}};

constexpr std::array<NamedKey, 2> kEditingKeys = {{{"ins", {0, 0x52}}, {"del", {0, 0x53}}}};

// Printable characters by the key that types them (unshifted, shifted) and its scan code.
struct CharacterKey {
  char plain;
  char shifted;
  std::uint8_t scan;
};

constexpr std::array<CharacterKey, 47> kCharacterKeys = {{
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},
}};

// Keystrokes of keys with a modifier held, as the BIOS keyboard service gives them; kNone
// where the combination types nothing.
constexpr Keystroke kNone{0xFF, 0xFF};

struct ModifiedKey {
  std::string_view name;
  Keystroke shift;
  Keystroke ctrl;
  Keystroke alt;
};

// A row here wins over the letter and digit rules of keystrokeWith, so the Alt column of a digit
// has to repeat them: for "6" that is 78h + 5 = 7Dh.
constexpr std::array<ModifiedKey, 32> kModifiedKeys = {{
    {"esc", {27, 0x01}, {27, 0x01}, kNone},
    {"enter", {13, 0x1C}, {10, 0x1C}, kNone},
    {"backspace", {8, 0x0E}, {127, 0x0E}, kNone},
    {"tab", {0, 0x0F}, kNone, kNone},
    {"space", {32, 0x39}, {32, 0x39}, {32, 0x39}},
    {"f1", {0, 0x54}, {0, 0x5E}, {0, 0x68}},
    {"f2", {0, 0x55}, {0, 0x5F}, {0, 0x69}},
    {"f3", {0, 0x56}, {0, 0x60}, {0, 0x6A}},
    {"f4", {0, 0x57}, {0, 0x61}, {0, 0x6B}},
    {"f5", {0, 0x58}, {0, 0x62}, {0, 0x6C}},
    {"f6", {0, 0x59}, {0, 0x63}, {0, 0x6D}},
    {"f7", {0, 0x5A}, {0, 0x64}, {0, 0x6E}},
    {"f8", {0, 0x5B}, {0, 0x65}, {0, 0x6F}},
    {"f9", {0, 0x5C}, {0, 0x66}, {0, 0x70}},
    {"f10", {0, 0x5D}, {0, 0x67}, {0, 0x71}},
    {"home", {0, 0x47}, {0, 0x77}, kNone},
    {"end", {0, 0x4F}, {0, 0x75}, kNone},
    {"pgup", {0, 0x49}, {0, 0x84}, kNone},
    {"pgdn", {0, 0x51}, {0, 0x76}, kNone},
    {"left", {0, 0x4B}, {0, 0x73}, kNone},
    {"right", {0, 0x4D}, {0, 0x74}, kNone},
    {"up", {0, 0x48}, kNone, kNone},
    {"down", {0, 0x50}, kNone, kNone},
    {"ins", {0, 0x52}, kNone, kNone},
    {"del", {0, 0x53}, kNone, kNone},
    // Character keys whose Ctrl or Alt forms do not follow the letter rule.
    {"2", kNone, {0, 0x03}, {0, 0x79}},
    {"6", kNone, {30, 0x07}, {0, 0x7D}},
    {"-", kNone, {31, 0x0C}, {0, 0x82}},
    {"=", kNone, kNone, {0, 0x83}},
    {"[", kNone, {27, 0x1A}, kNone},
    {"]", kNone, {29, 0x1B}, kNone},
    {"\\", kNone, {28, 0x2B}, kNone},
}};

std::optional<Keystroke> unlessNone(Keystroke key) {
  if (key == kNone) return std::nullopt;
  return key;
}

}  // namespace

std::optional<Keystroke> keystrokeWith(std::string_view name, KeyModifier modifier) {
  if (modifier == KeyModifier::None) return keystrokeForName(name);
  for (const ModifiedKey& key : kModifiedKeys) {
    if (key.name != name) continue;
    switch (modifier) {
      case KeyModifier::Shift:
        return unlessNone(key.shift);
      case KeyModifier::Ctrl:
        return unlessNone(key.ctrl);
      default:
        return unlessNone(key.alt);
    }
  }
  // A row that was found has already returned, even with kNone, so Ctrl+= gives nothing and does
  // not reach the rules below.
  if (name.size() != 1 || modifier == KeyModifier::Shift) return std::nullopt;
  char c = name[0];
  std::optional<std::uint8_t> scan = scanCodeFor(c);
  if (c >= 'a' && c <= 'z') {
    // Ctrl+letter types codes 1-26; Alt+letter only the key's scan code.
    std::uint8_t code = modifier == KeyModifier::Ctrl ? static_cast<std::uint8_t>(c - 'a' + 1) : 0;
    // Ctrl+c gives code 3 and scan code 2Eh, Alt+c code 0 and the same scan code. The scan code is
    // set here, since a to z all have a row in kCharacterKeys.
    return Keystroke{code, *scan};
  }
  // Alt+1 ... Alt+0 give scan codes 78h-81h in the order of the keys.
  if (modifier == KeyModifier::Alt && c >= '0' && c <= '9')
    return Keystroke{0, static_cast<std::uint8_t>(c == '0' ? 0x81 : 0x78 + (c - '1'))};
  return std::nullopt;
}

// Both characters of a key give one scan code: '=' and '+' are 0Dh. Space has no row in the table.
std::optional<std::uint8_t> scanCodeFor(char character) {
  if (character == ' ') return 0x39;
  for (const CharacterKey& key : kCharacterKeys)
    if (key.plain == character || key.shifted == character) return key.scan;
  return std::nullopt;
}

std::optional<Keystroke> keystrokeForName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys)
    if (key.name == name) return key.key;
  for (const NamedKey& key : kEditingKeys)
    if (key.name == name) return key.key;
  // The length test keeps out "ctrl-break". "ctrl-c" gives the same pair as keystrokeWith for "c"
  // with Ctrl: code 3, scan code 2Eh.
  if (name.size() == 6 && name.substr(0, 5) == "ctrl-" && name[5] >= 'a' && name[5] <= 'z') {
    std::uint8_t code = static_cast<std::uint8_t>(name[5] - 'a' + 1);
    return Keystroke{code, *scanCodeFor(name[5])};
  }
  // A lone blank is refused, as space goes by its name. The two bounds drop bytes from 80h up
  // whether char is signed or not.
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127) {
    if (std::optional<std::uint8_t> scan = scanCodeFor(name[0]))
      return Keystroke{static_cast<std::uint8_t>(name[0]), *scan};
  }
  return std::nullopt;
}

std::optional<std::vector<KeyToken>> parseKeyList(std::string_view list, std::string& error) {
  std::vector<KeyToken> tokens;
  std::size_t at = 0;
  while (at < list.size()) {
    if (list[at] == ' ' || list[at] == '\t' || list[at] == '\n') {
      ++at;
      continue;
    }
    std::size_t end = list.find_first_of(" \t\n", at);
    if (end == std::string_view::npos) end = list.size();
    std::string_view text = list.substr(at, end - at);
    at = end;

    KeyToken token;
    std::string_view name = text;
    std::size_t colon = text.find(':');
    // Without a colon that has something behind it, "@" is no tick mark: "@" alone types that
    // sign, and "@5:" fails as an unknown key. The first colon ends the tick, so "@5::" types a
    // colon at tick 5.
    if (text.size() > 1 && text[0] == '@' && colon != std::string_view::npos &&
        colon + 1 < text.size()) {
      Tick tick = 0;
      auto [rest, problem] = std::from_chars(text.data() + 1, text.data() + colon, tick);
      // from_chars stops at the first character that is no digit, so "@12x:a" fails the pointer
      // test; "@:a" passes it with no digits and fails on the error code. Overflow is let through
      // to get its own message.
      if (rest != text.data() + colon ||
          (problem != std::errc() && problem != std::errc::result_out_of_range)) {
        error = "bad tick in key token '" + escaped(text) + "'";
        return std::nullopt;
      }
      // On overflow from_chars leaves tick at 0, so the size test alone would accept the number.
      if (problem == std::errc::result_out_of_range || tick > kLargestTick) {
        error = "tick too large in key token '" + escaped(text) + "' (at most " +
                std::to_string(kLargestTick) + ")";
        return std::nullopt;
      }
      token.at = tick;
      name = text.substr(colon + 1);
    }
    if (name == "ctrl-break") {
      token.ctrlBreak = true;
    } else if (std::optional<Keystroke> key = keystrokeForName(name)) {
      token.key = *key;
    } else {
      error = "unknown key '" + escaped(name) + "'";
      return std::nullopt;
    }
    // Ticks are not compared with each other, so a later token may name an earlier tick.
    tokens.push_back(token);
  }
  // An empty or blank list gives an empty vector, not nullopt.
  return tokens;
}

}  // namespace tupix
