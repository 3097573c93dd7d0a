/*
 * Checks the keyboard's ring buffer: it gives keystrokes back in the order they came, holds 15,
 * and turns a further one away instead of overwriting. An empty buffer pops nullopt. flush and
 * ctrlBreak both discard what waits, but ctrlBreak leaves one keystroke 0,0 behind and raises a
 * signal that is read separately.
 */
#include "machine/keyboard_buffer.h"

#include <gtest/gtest.h>

namespace tupix {
namespace {

// Both bytes differ for each n, so a lost or swapped keystroke shows up.
Keystroke key(int n) {
  return Keystroke{static_cast<std::uint8_t>('a' + n), static_cast<std::uint8_t>(n)};
}

TEST(KeyboardBuffer, HoldsFifteenKeystrokesAndRefusesTheSixteenth) {
  KeyboardBuffer buffer;
  for (int round = 0; round < 3; ++round) {  // the ring wraps between rounds
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(buffer.push(key(i))) << round << " " << i;
    EXPECT_EQ(buffer.size(), 15u);
    EXPECT_FALSE(buffer.push(key(15)));
    EXPECT_EQ(buffer.size(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(buffer.pop(), key(i)) << round << " " << i;
    EXPECT_EQ(buffer.pop(), std::nullopt);
    ASSERT_TRUE(buffer.push(key(20)));  // shift the ring's start for the next round
    buffer.pop();
  }
}

TEST(KeyboardBuffer, FlushEmptiesAndTheBufferStaysUsable) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 15; ++i) buffer.push(key(i));
  buffer.flush();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.pop(), std::nullopt);
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.push(key(i)));
  EXPECT_EQ(buffer.pop(), key(0));
}

TEST(KeyboardBuffer, CtrlBreakEmptiesStoresZeroZeroAndSignalsOnce) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 15; ++i) buffer.push(key(i));
  buffer.ctrlBreak();
  EXPECT_EQ(buffer.size(), 1u);
  EXPECT_EQ(buffer.pop(), (Keystroke{0, 0}));
  // Taking the signal clears it, so one break is reported once.
  EXPECT_TRUE(buffer.takeBreakSignal());
  EXPECT_FALSE(buffer.takeBreakSignal());
}

}  // namespace
}  // namespace tupix
