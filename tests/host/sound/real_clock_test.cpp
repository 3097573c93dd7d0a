#include "host/sound/real_clock.h"

#include <gtest/gtest.h>

namespace tupix {
namespace {

using std::chrono::nanoseconds;

TEST(RealClock, TicksAreExact8253SequencerTicks) {
  // 2048 / 1193180 s: tick 1 begins after 1716421.66 ns.
  EXPECT_EQ(ticksToDuration(1), nanoseconds(1716422));
  EXPECT_EQ(durationToTicks(nanoseconds(1716421)), 0u);
  EXPECT_EQ(durationToTicks(nanoseconds(1716422)), 1u);
  // 1193180 ticks are exactly 2048 s.
  EXPECT_EQ(ticksToDuration(1193180), nanoseconds(2048'000'000'000));
  EXPECT_EQ(durationToTicks(nanoseconds(2048'000'000'000)), 1193180u);
  // Each tick begins where the conversion back says, also after a long run (a week).
  for (Tick tick : {Tick{2}, Tick{79}, Tick{582}, Tick{20000}, Tick{352'000'000}}) {
    nanoseconds start = ticksToDuration(tick);
    EXPECT_EQ(durationToTicks(start), tick);
    EXPECT_EQ(durationToTicks(start - nanoseconds(1)), tick - 1);
  }
  EXPECT_EQ(durationToTicks(nanoseconds(-5)), 0u);
}

TEST(RealClock, SamplesCountFromTheStart) {
  RealClock clock;
  EXPECT_EQ(clock.sampleAt(clock.start()), 0);
  EXPECT_EQ(clock.sampleAt(clock.start() + std::chrono::seconds(2)), 96000);
  EXPECT_EQ(clock.sampleAt(clock.start() - nanoseconds(1)), -1);
  EXPECT_EQ(clock.tickAt(clock.start() - std::chrono::seconds(1)), 0u);
  EXPECT_EQ(clock.timeOf(kNever - 1), RealClock::Time::max());
}

}  // namespace
}  // namespace tupix
