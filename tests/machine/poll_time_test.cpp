#include <gtest/gtest.h>

#include "support/harness.h"

namespace tupix {
namespace {

using harness::ProgramRun;

// A single look at the keyboard between two pieces of drawing takes no time; polling again
// with nothing done in between is a wait, and the clock jumps to the next timed key.
TEST(PollTime, OnlyARepeatedEmptyPollLetsTimePass) {
  ProgramRun run("@500:a");
  Keyboard& keyboard = run.cw.keyboard;
  run.machine.cga.setPixel(0, 0, 1);
  EXPECT_EQ(keyboard.pollKey(), "");
  EXPECT_EQ(run.machine.now(), 0u);
  run.machine.cga.setPixel(1, 0, 1);
  EXPECT_EQ(keyboard.pollKey(), "");
  EXPECT_EQ(run.machine.now(), 0u);

  EXPECT_EQ(keyboard.pollKey(), "");  // nothing drawn since: waiting
  EXPECT_EQ(run.machine.now(), 500u);
  EXPECT_EQ(keyboard.pollKey(), "a");
}

}  // namespace
}  // namespace tupix
