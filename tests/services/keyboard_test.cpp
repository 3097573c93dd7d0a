/*
 * Drives the keyboard service through a fresh rig: keys go into the machine's buffer, polls take
 * strings out, and the tests check what comes back and in which order. A key with a character
 * gives that one character, a special key gives a zero followed by its scan code, and an empty
 * string means nothing is waiting. Text set on a function key replaces its code and waits in the
 * service, not in the buffer, so neither a flush nor an inert Ctrl-Break removes it.
 */
#include "services/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys/key_names.h"
#include "support/harness.h"

namespace tupix {
namespace {

using harness::fatalStatus;
using harness::ServiceRig;

constexpr int kIllegalFunctionCall = 5;

// ASSERT_TRUE returns from this helper only. If the buffer refuses a key, the rest are not typed,
// but the calling test still runs on with the failure recorded.
void type(ServiceRig& rig, std::string_view names) {
  for (const KeyToken& token : harness::keys(names)) {
    if (token.ctrlBreak)
      rig.machine.keyboard.ctrlBreak();
    else
      ASSERT_TRUE(rig.machine.keyboard.push(token.key));
  }
}

std::vector<std::string> pollAll(ServiceRig& rig, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(rig.keyboard.pollKey());
  return out;
}

std::string twoCharacters(int scan) {
  // The braces build the string from two characters. A plain literal would end at the leading zero
  // and come out empty.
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
    ServiceRig rig;
    type(rig, c.name);
    EXPECT_EQ(rig.keyboard.pollKey(), c.expected) << c.name;
    // The second poll shows that a two-character code is delivered whole, in one poll, and leaves
    // nothing behind.
    EXPECT_EQ(rig.keyboard.pollKey(), "") << c.name;
  }
}

TEST(KeyboardPoll, FunctionKeyStringIsDeliveredOneCharacterAPoll) {
  ServiceRig rig;
  rig.keyboard.setFunctionKey(10, "width 80");
  type(rig, "f10 x f1");
  std::vector<std::string> expected = {
      "w", "i", "d", "t", "h", " ", "8", "0", "x", twoCharacters(59), ""};
  // Eleven polls: eight for the text, one for "x", one for f1, which has no text in this rig and
  // gives its code, and one that finds nothing.
  EXPECT_EQ(pollAll(rig, 11), expected);
  // The expansion did not read the keyboard: "x" waited behind it.
}

TEST(KeyboardPoll, ExpansionIsPendingWhileTheBufferIsEmpty) {
  ServiceRig rig;
  rig.keyboard.setFunctionKey(2, "ab");
  type(rig, "f2");
  EXPECT_EQ(rig.keyboard.pollKey(), "a");
  // The first poll has already taken f2 out of the buffer, so an empty buffer alone does not mean
  // the next poll returns nothing.
  EXPECT_TRUE(rig.machine.keyboard.empty());
  EXPECT_TRUE(rig.keyboard.expansionPending());
  EXPECT_EQ(rig.keyboard.pollKey(), "b");
  EXPECT_FALSE(rig.keyboard.expansionPending());
  EXPECT_EQ(rig.keyboard.pollKey(), "");
}

TEST(KeyboardPoll, TracesEveryKeyReturned) {
  ServiceRig rig;
  rig.keyboard.setFunctionKey(10, "w");
  type(rig, "+ esc f1 f10");
  pollAll(rig, 4);
  // Codes are traced in hex, so f1 shows 59 as 3b. The f10 press is traced as 77, the "w" it
  // delivered, and not as its own code.
  std::vector<std::string> expected = {"mode 3", "key 2b", "key 1b", "key 00,3b", "key 77"};
  EXPECT_EQ(rig.events(), expected);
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
    ServiceRig rig;
    EXPECT_EQ(fatalStatus([&] { rig.keyboard.setFunctionKey(c.n, c.text); }), c.status) << c.n;
    // The text is read back only for numbers 1 to 10 that were accepted; 0, 11 and -1 have no key
    // to ask about.
    if (c.status == 0) {
      EXPECT_EQ(rig.keyboard.functionKey(c.n), c.kept) << c.n;
    }
  }
}

TEST(KeyboardFunctionKeys, LongExpansionDeliversFifteen) {
  ServiceRig rig;
  rig.keyboard.setFunctionKey(3, "abcdefghijklmnopqrst");
  type(rig, "f3");
  std::string got;
  for (std::string key = rig.keyboard.pollKey(); !key.empty(); key = rig.keyboard.pollKey())
    got += key;
  EXPECT_EQ(got, "abcdefghijklmno");
}

TEST(KeyboardFunctionKeys, EmptiedKeyGivesItsCodeAgain) {
  ServiceRig rig;
  rig.keyboard.setFunctionKey(5, "go");
  rig.keyboard.setFunctionKey(5, "");
  type(rig, "f5");
  // Scan codes run on from 59 for f1, so f5 gives 59 + 4 = 63. Empty text means no expansion, not
  // an expansion of nothing.
  EXPECT_EQ(rig.keyboard.pollKey(), twoCharacters(63));
}

TEST(KeyboardFlush, DiscardsTypedAheadKeysButNotAnExpansion) {
  ServiceRig rig;
  rig.keyboard.setFunctionKey(10, "width 80");
  type(rig, "f10 a b");
  EXPECT_EQ(rig.keyboard.pollKey(), "w");
  // At this point "idth 80" is pending in the service while "a" and "b" are still in the buffer;
  // only those two are dropped.
  rig.keyboard.flushKeys();
  EXPECT_TRUE(rig.machine.keyboard.empty());
  std::vector<std::string> expected = {"i", "d", "t", "h", " ", "8", "0", ""};
  EXPECT_EQ(pollAll(rig, 8), expected);
}

TEST(KeyboardBreak, InertCtrlBreakLosesTypedKeysAndLeavesZeroZero) {
  ServiceRig rig;
  rig.keyboard.disableBreakKeys();
  EXPECT_TRUE(rig.machine.vectors.ctrlBreakInert);
  EXPECT_TRUE(rig.machine.vectors.printScreenInert);
  type(rig, "a b ctrl-break");
  // The two zeros are a key in their own right, a string of length two, and so differ from the
  // empty string that follows.
  std::vector<std::string> expected = {twoCharacters(0), ""};
  EXPECT_EQ(pollAll(rig, 2), expected);
}

TEST(KeyboardBreak, InertCtrlBreakKeepsAPendingExpansion) {
  ServiceRig rig;
  rig.keyboard.disableBreakKeys();
  rig.keyboard.setFunctionKey(1, "xy");
  type(rig, "f1 a");
  EXPECT_EQ(rig.keyboard.pollKey(), "x");
  type(rig, "ctrl-break");
  // The pending "y" comes out ahead of the zero key, and the "a" typed before the break is gone.
  std::vector<std::string> expected = {"y", twoCharacters(0), ""};
  EXPECT_EQ(pollAll(rig, 3), expected);
}

TEST(KeyboardBreak, PlatformHandlerSetsTheBreakFlag) {
  // Before the keys are made inert, the platform's own handler turns Ctrl-Break into code 3.
  ServiceRig rig;
  type(rig, "a ctrl-break");
  EXPECT_EQ(rig.keyboard.pollKey(), "\x03");
}

TEST(KeyboardKeyLine, SetFunctionKeyRedrawsRowTwentyFive) {
  ServiceRig rig;
  rig.fortyColumns();
  rig.screen.locate(25, 1);
  rig.screen.print("on row 25");
  rig.keyboard.setFunctionKey(4, "dir");
  // The row must read as forty zero characters, which are not spaces, with nothing left of the
  // printed text.
  EXPECT_EQ(rig.row(25), std::string(40, '\0'));
}

TEST(KeyboardPrepare, EverythingStartsEmpty) {
  ServiceRig rig;
  for (int n = 1; n <= 10; ++n) rig.keyboard.setFunctionKey(n, "key");
  type(rig, "f1");
  rig.keyboard.pollKey();
  // Each piece of state is made dirty first: ten texts are set, "ey" is pending from the polled
  // f1, and the flag is raised by hand. Otherwise the checks after prepare() would pass without it
  // doing anything.
  rig.machine.vectors.ctrlBreakInert = true;
  rig.cw.platform.prepare();
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(rig.keyboard.functionKey(n), "") << n;
  EXPECT_FALSE(rig.keyboard.expansionPending());
  EXPECT_FALSE(rig.machine.vectors.ctrlBreakInert);
}

}  // namespace
}  // namespace tupix
