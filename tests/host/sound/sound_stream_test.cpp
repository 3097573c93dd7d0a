/*
 * Feeds a SoundStream speaker changes with their ticks, asks next() for the samples up to some
 * tick, and checks the block it returns. The samples are compared with those of a Synth that got
 * the whole tune at once, and the block's position with the one Synth computes for a tick. The
 * other tests follow a stream through its life: where it starts, what ends it and where the next
 * one begins. Except for one late beep, changes are reported before the samples that carry them
 * are asked for.
 */
#include "host/sound/sound_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/sound/synth.h"

namespace tupix {
namespace {

// A tune as the program plays it: 523 Hz, a silent tone, 784 Hz, off.
const std::vector<std::pair<Tick, std::uint32_t>> kTune = {
    {10, 2281}, {69, 2}, {88, 1521}, {147, 0}};

// Renders from sample zero with the whole tune known beforehand, so an index into the result is an
// absolute sample number, comparable with a block's `first`.
std::vector<std::int16_t> reference(std::size_t count) {
  Synth synth;
  for (const auto& [tick, divisor] : kTune) synth.change(tick, divisor);
  std::vector<std::int16_t> out(count);
  synth.render(out.data(), count);
  return out;
}

// Entry i of `counts` is the length of block i. The two are filled together, and an ask that
// brings no block adds to neither.
struct Streamed {
  std::vector<SoundStream::Block> blocks;
  std::vector<std::size_t> counts;
  std::vector<std::int16_t> samples;  // from the first block's first sample on
};

// Each change reported at its tick, and the output asking at `asks` between them, never past
// the program's next change (what the page's host guarantees).
Streamed stream(SoundStream& sound, const std::vector<Tick>& asks) {
  Streamed got;
  std::vector<std::int16_t> out;
  std::size_t change = 0;
  for (Tick ask : asks) {
    // Catches up on all changes due by this ask before asking. With asks 5, 20 and 200, nothing is
    // reported at 5, the change at 10 before 20, and those at 69, 88 and 147 together before 200.
    while (change < kTune.size() && kTune[change].first <= ask) {
      sound.speaker(kTune[change].first, kTune[change].second);
      ++change;
    }
    Tick until = change < kTune.size() ? std::min(ask, kTune[change].first) : ask;
    // The first tick is the clock and the second is how far the samples should reach; passing the
    // same one twice asks for nothing ahead of the clock.
    std::optional<SoundStream::Block> block = sound.next(until, until, out);
    if (!block) continue;
    got.blocks.push_back(*block);
    got.counts.push_back(out.size());
    got.samples.insert(got.samples.end(), out.begin(), out.end());
  }
  return got;
}

TEST(SoundStream, BlocksFollowEachOtherAndAreTheSoundFilesSamples) {
  // Asked often, seldom, and mid-tone: the samples are the same.
  for (const std::vector<Tick>& asks :
       {std::vector<Tick>{10, 11, 12, 40, 69, 70, 88, 100, 147, 160}, std::vector<Tick>{5, 20, 200},
        std::vector<Tick>{10, 88, 147, 148, 149, 150, 151}}) {
    SoundStream sound;
    Streamed got = stream(sound, asks);
    ASSERT_FALSE(got.blocks.empty());
    EXPECT_TRUE(got.blocks[0].start);
    const auto first = static_cast<std::size_t>(got.blocks[0].first);
    EXPECT_EQ(first, Synth::finalBefore(10)) << "the stream starts with the first tone";
    // Only the first block may carry the start mark, and each later one begins exactly where the
    // samples before it ended: no gap and no overlap.
    for (std::size_t i = 1; i < got.blocks.size(); ++i) {
      EXPECT_FALSE(got.blocks[i].start);
      EXPECT_EQ(got.blocks[i].first, got.blocks[i - 1].first + std::int64_t(got.counts[i - 1]));
    }
    // The reference has to cover the samples before the stream too, because it is compared from
    // offset `first` on.
    std::vector<std::int16_t> whole = reference(first + got.samples.size());
    EXPECT_TRUE(std::equal(got.samples.begin(), got.samples.end(), whole.begin() + first))
        << "asked at " << ::testing::PrintToString(asks);
  }
}

TEST(SoundStream, AStreamEndsAfterASecondOfSilenceAndTheNextSoundStartsAnother) {
  SoundStream sound;
  std::vector<std::int16_t> out;
  EXPECT_FALSE(sound.next(5, 5, out)) << "no sound, no stream";
  sound.speaker(10, 2281);
  ASSERT_TRUE(sound.next(11, 11, out));
  sound.speaker(40, 0);
  ASSERT_TRUE(sound.next(40, 40, out));
  // Ticks in a second, rounded up: 1193180 / 2048 is 582 in whole numbers, so 583. With the tone
  // off at 40, the stream has to be alive at 621 and over at 624.
  const Tick second = 1193180 / 2048 + 1;
  sound.next(40 + second - 2, 40 + second - 2, out);
  EXPECT_TRUE(sound.live()) << "a rest in a tune keeps the stream";
  sound.next(40 + second + 1, 40 + second + 1, out);
  EXPECT_FALSE(sound.live());
  EXPECT_FALSE(sound.next(40 + second + 10, 40 + second + 10, out));
  // Long after the first stream ended, a tone has to open a new one at its own position, marked as
  // a start, not continue the old numbering.
  sound.speaker(2000, 1521);
  std::optional<SoundStream::Block> again = sound.next(2001, 2001, out);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->start);
  EXPECT_EQ(again->first, std::int64_t(Synth::finalBefore(2000)));
}

TEST(SoundStream, WhereAStreamStartsAndWhatItCarries) {
  const auto at = [](Tick tick) { return std::int64_t(Synth::finalBefore(tick)); };
  // Stands in the divisor's place to mean a beep, which is why the table holds signed divisors and
  // casts them when they are reported.
  constexpr int kBeep = -1;
  struct Case {
    const char* what;
    bool muted;
    std::vector<std::pair<Tick, int>> changes;  // divisors, or the keyboard's beep
    Tick askedAt;
    // The same -1 replaces a missing block in the comparison below, so one check covers both
    // outcomes.
    std::int64_t first;  // -1: no stream
    Tick ahead = 0;      // the samples asked for reach this far past the clock
  } cases[] = {
      {"a tone, the program on time", false, {{10, 2281}}, 11, at(10)},
      {"a tone, the program a little late: heard whole", false, {{10, 2281}}, 30, at(10)},
      {"a short tone over before the output asks: heard whole",
       false,
       {{10, 2281}, {25, 0}},
       30,
       at(10)},
      {"a tone, the program a little late, asked ahead of the clock: heard whole",
       false,
       {{10, 2281}},
       20,
       at(10),
       29},
      {"a tone that started long before: joined now", false, {{10, 2281}}, 110, at(110)},
      {"a tone that started long before, asked ahead of the clock: joined now",
       false,
       {{10, 2281}},
       110,
       at(110),
       29},
      {"a tone over long before: none", false, {{10, 2281}, {25, 0}}, 110, -1},
      {"muted", true, {{10, 2281}}, 11, -1},
      {"the beep", false, {{10, kBeep}}, 11, std::int64_t(Synth::sampleAt(10))},
  };
  for (const Case& c : cases) {
    SoundStream sound;
    // Muting comes before the changes, so the muted case never has a stream to end.
    sound.setMuted(c.muted);
    for (const auto& [tick, divisor] : c.changes) {
      if (divisor == kBeep)
        sound.beep(tick);
      else
        sound.speaker(tick, static_cast<std::uint32_t>(divisor));
    }
    std::vector<std::int16_t> out;
    // The clock and the reach differ only here: asked at 20 with 29 ahead, the samples run to tick
    // 49, while lateness is still judged from 20.
    const Tick until = c.askedAt + c.ahead;
    std::optional<SoundStream::Block> block = sound.next(c.askedAt, until, out);
    EXPECT_EQ(block ? block->first : -1, c.first) << c.what;
    if (!block) continue;
    EXPECT_TRUE(block->start) << c.what;
    // A block ends at the position for `until`, wherever it began. A tone joined at 110 with
    // nothing ahead therefore starts and ends at the same sample: the block is present but empty.
    EXPECT_EQ(block->first + std::int64_t(out.size()), at(until)) << c.what;
    // What it carries, with the next block: the tone or the beep.
    std::vector<std::int16_t> more;
    // Without this second block the joined tone would have no samples to measure. Five more ticks
    // are about 412 samples at 48000 Hz, several half-cycles of the 523 Hz tone.
    sound.next(until + 5, until + 5, more);
    out.insert(out.end(), more.begin(), more.end());
    int peak = 0;
    for (std::int16_t v : out) peak = std::max(peak, std::abs(int{v}));
    EXPECT_GT(peak, 4000) << c.what;
  }
}

TEST(SoundStream, TheBeepIsWholeWhereTheSamplesOfItsTickHaveGone) {
  SoundStream sound;
  std::vector<std::int16_t> out;
  sound.speaker(10, 2281);
  ASSERT_TRUE(sound.next(11, 11, out));
  sound.speaker(20, 0);
  // Samples up to tick 100 are handed out while the clock is at 20, so those of tick 50 are gone
  // before the beep is reported.
  ASSERT_TRUE(sound.next(20, 100, out));  // the silence after the tone, ahead of the clock
  sound.beep(50);
  std::optional<SoundStream::Block> block = sound.next(110, 110, out);
  ASSERT_TRUE(block);
  ASSERT_FALSE(out.empty());
  // Full level on the very first sample shows that the beep begins with this block and is not cut
  // by the part that would have fallen before it.
  EXPECT_EQ(std::abs(int{out[0]}), 6000);
}

TEST(SoundStream, MutingEndsTheStreamAndSoundOnAgainJoinsTheToneWhereItIs) {
  SoundStream sound;
  std::vector<std::int16_t> out;
  sound.speaker(10, 2281);
  ASSERT_TRUE(sound.next(20, 20, out));
  // Muting ends the stream at once, without waiting for the next ask.
  sound.setMuted(true);
  EXPECT_FALSE(sound.live());
  EXPECT_FALSE(sound.next(30, 30, out));
  sound.setMuted(false);
  // The tone is not reported again after the muting, so the stream must have kept its divisor. It
  // joins at 300, not at tick 10 where the tone began.
  std::optional<SoundStream::Block> again = sound.next(300, 300, out);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->start);
  EXPECT_EQ(again->first, std::int64_t(Synth::finalBefore(300)));
}

}  // namespace
}  // namespace tupix
