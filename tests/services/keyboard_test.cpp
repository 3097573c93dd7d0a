#include "services/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/key_names.h"
#include "support/bench.h"

namespace tupix {
namespace {

using harness::Bench;
using harness::fatalStatus;

constexpr int kIllegalFunctionCall = 5;

void type(Bench& bench, std::string_view names) {
  for (const KeyToken& token : harness::keys(names)) {
    if (token.ctrlBreak)
      bench.machine.keyboard.ctrlBreak();
    else
      ASSERT_TRUE(bench.machine.keyboard.push(token.key));
  }
}

std::vector<std::string> pollAll(Bench& bench, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(bench.keyboard.pollKey());
  return out;
}

std::string twoCharacters(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

TEST(KeyboardPoll, KeyStrings) {
  struct Case {
    std::string_view name;
    std::string expected;
  };
  const Case cases[] = {
      {"enter", "\r"},
      {"esc", "\x1B"},
      {"space", " "},
      {"backspace", "\b"},
      {"tab", "\t"},
      {"+", "+"},
      {"A", "A"},
      {"ctrl-a", "\x01"},
      {"ctrl-z", "\x1A"},
      {"f1", twoCharacters(59)},
      {"f9", twoCharacters(67)},
      {"f10", twoCharacters(68)},
      {"up", twoCharacters(72)},
      {"pgdn", twoCharacters(81)},
      {"del", twoCharacters(83)},
  };
  for (const Case& c : cases) {
    Bench bench;
    type(bench, c.name);
    EXPECT_EQ(bench.keyboard.pollKey(), c.expected) << c.name;
    EXPECT_EQ(bench.keyboard.pollKey(), "") << c.name;
  }
}

TEST(KeyboardPoll, FunctionKeyStringIsDeliveredOneCharacterAPoll) {
  Bench bench;
  bench.keyboard.setFunctionKey(10, "width 80");
  type(bench, "f10 x f1");
  std::vector<std::string> expected = {
      "w", "i", "d", "t", "h", " ", "8", "0", "x", twoCharacters(59), ""};
  EXPECT_EQ(pollAll(bench, 11), expected);
  // The expansion did not read the keyboard: "x" waited behind it.
}

TEST(KeyboardPoll, ExpansionIsPendingWhileTheBufferIsEmpty) {
  Bench bench;
  bench.keyboard.setFunctionKey(2, "ab");
  type(bench, "f2");
  EXPECT_EQ(bench.keyboard.pollKey(), "a");
  EXPECT_TRUE(bench.machine.keyboard.empty());
  EXPECT_TRUE(bench.keyboard.expansionPending());
  EXPECT_EQ(bench.keyboard.pollKey(), "b");
  EXPECT_FALSE(bench.keyboard.expansionPending());
  EXPECT_EQ(bench.keyboard.pollKey(), "");
}

TEST(KeyboardPoll, TracesEveryKeyReturned) {
  Bench bench;
  bench.keyboard.setFunctionKey(10, "w");
  type(bench, "+ esc f1 f10");
  pollAll(bench, 4);
  std::vector<std::string> expected = {"mode 3", "key 2b", "key 1b", "key 00,3b", "key 77"};
  EXPECT_EQ(bench.events(), expected);
}

TEST(KeyboardFunctionKeys, TextIsCutToFifteenCharacters) {
  struct Case {
    int n;
    std::string text;
    std::string kept;
    int status;
  };
  const Case cases[] = {
      {3, "abcdefghijklmnopqrst", "abcdefghijklmno", 0},
      {1, "exactly fifteen", "exactly fifteen", 0},
      {10, "width 80", "width 80", 0},
      {10, "", "", 0},
      {0, "x", "", kIllegalFunctionCall},
      {11, "x", "", kIllegalFunctionCall},
      {-1, "x", "", kIllegalFunctionCall},
  };
  for (const Case& c : cases) {
    Bench bench;
    EXPECT_EQ(fatalStatus([&] { bench.keyboard.setFunctionKey(c.n, c.text); }), c.status) << c.n;
    if (c.status == 0) {
      EXPECT_EQ(bench.keyboard.functionKey(c.n), c.kept) << c.n;
    }
  }
}

TEST(KeyboardFunctionKeys, LongExpansionDeliversFifteen) {
  Bench bench;
  bench.keyboard.setFunctionKey(3, "abcdefghijklmnopqrst");
  type(bench, "f3");
  std::string got;
  for (std::string key = bench.keyboard.pollKey(); !key.empty(); key = bench.keyboard.pollKey())
    got += key;
  EXPECT_EQ(got, "abcdefghijklmno");
}

TEST(KeyboardFunctionKeys, EmptiedKeyGivesItsCodeAgain) {
  Bench bench;
  bench.keyboard.setFunctionKey(5, "go");
  bench.keyboard.setFunctionKey(5, "");
  type(bench, "f5");
  EXPECT_EQ(bench.keyboard.pollKey(), twoCharacters(63));
}

TEST(KeyboardFlush, DiscardsTypedAheadKeysButNotAnExpansion) {
  Bench bench;
  bench.keyboard.setFunctionKey(10, "width 80");
  type(bench, "f10 a b");
  EXPECT_EQ(bench.keyboard.pollKey(), "w");
  bench.keyboard.flushKeys();
  EXPECT_TRUE(bench.machine.keyboard.empty());
  std::vector<std::string> expected = {"i", "d", "t", "h", " ", "8", "0", ""};
  EXPECT_EQ(pollAll(bench, 8), expected);
}

TEST(KeyboardBreak, InertCtrlBreakLosesTypedKeysAndLeavesZeroZero) {
  Bench bench;
  bench.keyboard.disableBreakKeys();
  EXPECT_TRUE(bench.machine.vectors.ctrlBreakInert);
  EXPECT_TRUE(bench.machine.vectors.printScreenInert);
  type(bench, "a b ctrl-break");
  std::vector<std::string> expected = {twoCharacters(0), ""};
  EXPECT_EQ(pollAll(bench, 2), expected);
}

TEST(KeyboardBreak, InertCtrlBreakKeepsAPendingExpansion) {
  Bench bench;
  bench.keyboard.disableBreakKeys();
  bench.keyboard.setFunctionKey(1, "xy");
  type(bench, "f1 a");
  EXPECT_EQ(bench.keyboard.pollKey(), "x");
  type(bench, "ctrl-break");
  std::vector<std::string> expected = {"y", twoCharacters(0), ""};
  EXPECT_EQ(pollAll(bench, 3), expected);
}

TEST(KeyboardBreak, PlatformHandlerSetsTheBreakFlag) {
  // Before the keys are made inert, the platform's own handler turns Ctrl-Break into code 3.
  Bench bench;
  type(bench, "a ctrl-break");
  EXPECT_EQ(bench.keyboard.pollKey(), "\x03");
}

TEST(KeyboardKeyLine, SetFunctionKeyRedrawsRowTwentyFive) {
  Bench bench;
  bench.fortyColumns();
  bench.screen.locate(25, 1);
  bench.screen.print("on row 25");
  bench.keyboard.setFunctionKey(4, "dir");
  EXPECT_EQ(bench.row(25), std::string(40, '\0'));
}

TEST(KeyboardPrepare, EverythingStartsEmpty) {
  Bench bench;
  for (int n = 1; n <= 10; ++n) bench.keyboard.setFunctionKey(n, "key");
  type(bench, "f1");
  bench.keyboard.pollKey();
  bench.machine.vectors.ctrlBreakInert = true;
  bench.cw.platform.prepare();
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(bench.keyboard.functionKey(n), "") << n;
  EXPECT_FALSE(bench.keyboard.expansionPending());
  EXPECT_FALSE(bench.machine.vectors.ctrlBreakInert);
}

}  // namespace
}  // namespace tupix
