/*
 * Pins how key names and key lists become PC keystrokes. keystrokeForName turns one name into a
 * character and scan code pair, while parseKeyList splits a list at white space into tokens, each
 * a key or ctrl-break with an optional "@tick:" in front. Both give an empty optional for input
 * they refuse, and parseKeyList then also fills in an error that names the token.
 */
#include "host/keys/key_names.h"

#include <gtest/gtest.h>

#include <string>

namespace tupix {
namespace {

TEST(KeyNames, NamedKeysGiveThePcKeystroke) {
  struct Case {
    std::string_view name;
    int character, scan;
  };
  // Keys without a character give 0 and are told apart by the scan code alone. The scan code also
  // separates keys that share a character: enter and ctrl-m both give 13, with 0x1C and 0x32.
  const Case cases[] = {
      {"esc", 27, 0x01},      {"enter", 13, 0x1C}, {"space", 32, 0x39}, {"tab", 9, 0x0F},
      {"backspace", 8, 0x0E}, {"f1", 0, 0x3B},     {"f2", 0, 0x3C},     {"f3", 0, 0x3D},
      {"f4", 0, 0x3E},        {"f5", 0, 0x3F},     {"f6", 0, 0x40},     {"f7", 0, 0x41},
      {"f8", 0, 0x42},        {"f9", 0, 0x43},     {"f10", 0, 0x44},    {"up", 0, 0x48},
      {"down", 0, 0x50},      {"left", 0, 0x4B},   {"right", 0, 0x4D},  {"home", 0, 0x47},
      {"end", 0, 0x4F},       {"pgup", 0, 0x49},   {"pgdn", 0, 0x51},   {"ins", 0, 0x52},
      {"del", 0, 0x53},       {"ctrl-a", 1, 0x1E}, {"ctrl-c", 3, 0x2E}, {"ctrl-m", 13, 0x32},
      {"ctrl-z", 26, 0x2C},
  };
  for (const Case& c : cases) {
    std::optional<Keystroke> key = keystrokeForName(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(int{key->character}, c.character) << c.name;
    EXPECT_EQ(int{key->scan}, c.scan) << c.name;
  }
}

TEST(KeyNames, EveryCtrlLetter) {
  const std::string_view letters = "qwertyuiopasdfghjklzxcvbnm";
  for (char letter : letters) {
    std::optional<Keystroke> key = keystrokeForName(std::string("ctrl-") + letter);
    ASSERT_TRUE(key) << letter;
    // Control characters number the letters from 1, so "ctrl-c" gives 'c' - 'a' + 1 = 3.
    EXPECT_EQ(key->character, letter - 'a' + 1) << letter;
    // Ctrl changes only the character: the scan code stays that of the plain letter's key.
    EXPECT_EQ(key->scan, keystrokeForName(std::string(1, letter))->scan) << letter;
  }
}

TEST(KeyNames, PrintableCharactersStandForThemselves) {
  struct Case {
    char character;
    int scan;
  };
  // Two characters on one key share its scan code, as '+' and '=' do with 0x0D. Shift shows only
  // in the character.
  const Case cases[] = {{'+', 0x0D}, {'=', 0x0D}, {'-', 0x0C}, {'_', 0x0C},  {'a', 0x1E},
                        {'A', 0x1E}, {'7', 0x08}, {'&', 0x08}, {'0', 0x0B},  {'/', 0x35},
                        {'?', 0x35}, {'~', 0x29}, {'"', 0x28}, {'\\', 0x2B}, {'|', 0x2B},
                        {'m', 0x32}, {'<', 0x33}, {'}', 0x1B}};
  for (const Case& c : cases) {
    std::optional<Keystroke> key = keystrokeForName(std::string(1, c.character));
    ASSERT_TRUE(key) << c.character;
    EXPECT_EQ(key->character, static_cast<std::uint8_t>(c.character)) << c.character;
    EXPECT_EQ(int{key->scan}, c.scan) << c.character;
  }
  // All 94 of them have a key.
  for (char c = '!'; c <= '~'; ++c) EXPECT_TRUE(keystrokeForName(std::string(1, c))) << c;
}

TEST(KeyNames, NotKeys) {
  // Names are case-sensitive, and a space must be spelled "space". "ctrl-break" is refused here
  // because it is no keystroke: a key list marks it with a flag on its token instead.
  for (std::string_view name : {"", " ", "Esc", "F1", "f0", "f11", "ctrl-", "ctrl-A", "ctrl-1",
                                "ctrl-break", "ab", "\x7F", "\xE9", "\t"})
    EXPECT_FALSE(keystrokeForName(name)) << name;
}

TEST(KeyList, TokensWithAndWithoutTicks) {
  std::string error;
  // Spaces, a tab and a newline all separate tokens, and white space at either end adds none,
  // which leaves seven.
  std::optional<std::vector<KeyToken>> tokens =
      parseKeyList("  space @1300:+ enter\t@0:ctrl-break\n@ : @7:@ ", error);
  ASSERT_TRUE(tokens) << error;
  ASSERT_EQ(tokens->size(), 7u);
  const std::vector<KeyToken>& t = *tokens;
  EXPECT_EQ(t[0].key, (Keystroke{32, 0x39}));
  // kNever marks a token without a tick, so it stays distinct from an explicit "@0:".
  EXPECT_EQ(t[0].at, kNever);
  EXPECT_EQ(t[1].key, (Keystroke{'+', 0x0D}));
  EXPECT_EQ(t[1].at, 1300u);
  EXPECT_EQ(t[2].key, (Keystroke{13, 0x1C}));
  EXPECT_TRUE(t[3].ctrlBreak);
  EXPECT_EQ(t[3].at, 0u);
  EXPECT_EQ(t[4].key, (Keystroke{'@', 0x03}));  // a lone "@" is the character
  EXPECT_EQ(t[5].key, (Keystroke{':', 0x27}));
  EXPECT_EQ(t[6].key, (Keystroke{'@', 0x03}));
  EXPECT_EQ(t[6].at, 7u);

  // An empty list is valid: the result holds a vector with nothing in it, unlike the empty
  // optional of a failure.
  tokens = parseKeyList("", error);
  ASSERT_TRUE(tokens);
  EXPECT_TRUE(tokens->empty());
}

TEST(KeyList, BadTokensAreRefusedWithTheirName) {
  struct Case {
    std::string_view list;
    std::string_view mentioned;
  };
  // White space splits before ticks are read, so "@1 2:esc" fails on its first token, "@1", which
  // has no colon and is no key name.
  const Case cases[] = {
      {"space escape", "escape"}, {"@x:esc", "@x:esc"},   {"@:esc", "@:esc"},
      {"@12:", "@12:"},           {"@-1:esc", "@-1:esc"}, {"@99999999999999999999:esc", "@9999"},
      {"@12:nokey", "nokey"},     {"@12esc", "@12esc"},   {"@1 2:esc", "@1"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseKeyList(c.list, error)) << c.list;
    EXPECT_NE(error.find(c.mentioned), std::string::npos) << c.list << ": " << error;
  }
}

TEST(KeyList, TicksBeyondWhatIsCountedAreRefused) {
  std::string error;
  // 4294967295 is 2^32 - 1, the last tick accepted. The refused values below start one above it
  // and go on past what 64 bits can hold, so a number that wraps round must not slip through as a
  // small tick.
  std::optional<std::vector<KeyToken>> tokens = parseKeyList("@4294967295:x", error);
  ASSERT_TRUE(tokens) << error;
  EXPECT_EQ(tokens->front().at, kLargestTick);
  // The largest of them was once taken for "no tick" and typed at once.
  for (std::string_view list : {"@4294967296:x", "@18446744073709551614:x",
                                "@18446744073709551615:esc", "@99999999999999999999999:esc"}) {
    EXPECT_FALSE(parseKeyList(list, error)) << list;
    EXPECT_NE(error.find("too large"), std::string::npos) << list << ": " << error;
    EXPECT_NE(error.find(list), std::string::npos) << list << ": " << error;
  }
}

TEST(KeyList, BadInputIsQuotedEscaped) {
  struct Case {
    std::string_view list;
    std::string_view error;
  };
  // Control bytes and bytes above ASCII come out as \x and two upper-case hex digits, so an error
  // shown on a terminal cannot carry an escape sequence to it. An unknown key is quoted without
  // its tick, a bad tick with the whole token.
  const Case cases[] = {
      {"a \x1b]0;title\x07 b", "unknown key '\\x1B]0;title\\x07'"},
      {"\x1b[2J", "unknown key '\\x1B[2J'"},
      {"@1:\xff\xfe", "unknown key '\\xFF\\xFE'"},
      {"@1\xc2\x9b:x", "bad tick in key token '@1\\xC2\\x9B:x'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseKeyList(c.list, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace tupix
