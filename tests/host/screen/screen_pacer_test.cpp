#include "host/screen/screen_pacer.h"

#include <gtest/gtest.h>

namespace tupix {
namespace {

using namespace std::chrono_literals;
using Time = ScreenPacer::Time;

constexpr auto kFrame = 16ms;
const Time kStart = Time{} + 1000s;

struct Screen {
  explicit Screen(int mode) {
    cga.setMode(mode);
    pacer.attach(cga, kStart);
  }
  // Shows the frame that is due at `time`, as a host does; true when there was one.
  bool show(Time time, Time limit = ScreenPacer::kNoDeadline) {
    if (!pacer.frameDue(time, limit)) return false;
    pacer.shown(0ms);
    return true;
  }
  Cga cga;
  ScreenPacer pacer{kFrame};
};

TEST(ScreenPacer, AChangeIsShownAtOnceButAtMostOnceAFrame) {
  Screen s(4);  // graphics: nothing blinks
  EXPECT_TRUE(s.show(kStart));
  EXPECT_EQ(s.pacer.due(kStart + 1ms, ScreenPacer::kNoDeadline), ScreenPacer::kNoDeadline);
  s.cga.setPixel(0, 0, 3);
  EXPECT_EQ(s.pacer.due(kStart + 1ms, ScreenPacer::kNoDeadline), kStart + kFrame);
  EXPECT_FALSE(s.show(kStart + 1ms));
  EXPECT_TRUE(s.show(kStart + kFrame));
  s.pacer.windowChanged();
  EXPECT_EQ(s.pacer.due(kStart + 100ms, ScreenPacer::kNoDeadline), kStart + 100ms);
}

TEST(ScreenPacer, TextBlinksInTheAdaptersPhases) {
  // The cursor turns every 8 frames of 60 a second; blinking text every 16.
  Screen cursor(0);
  EXPECT_TRUE(cursor.show(kStart));
  EXPECT_TRUE(cursor.pacer.shownOptions().cursorOn);
  Time turn = cursor.pacer.due(kStart + 1ms, ScreenPacer::kNoDeadline);
  EXPECT_EQ(turn - kStart, std::chrono::nanoseconds(133333334));
  EXPECT_TRUE(cursor.show(turn));
  EXPECT_FALSE(cursor.pacer.shownOptions().cursorOn);

  Screen text(0);
  text.cga.setCursorShape(false, 6, 7);
  text.cga.writeChar(0, 3, 3, 'A', 0x87);
  EXPECT_TRUE(text.show(kStart));
  EXPECT_EQ(text.pacer.due(kStart + 1ms, ScreenPacer::kNoDeadline) - kStart,
            std::chrono::nanoseconds(266666667));

  Screen still(0);
  still.cga.setCursorShape(false, 6, 7);
  EXPECT_TRUE(still.show(kStart));
  EXPECT_EQ(still.pacer.due(kStart + 1ms, ScreenPacer::kNoDeadline), ScreenPacer::kNoDeadline);
}

TEST(ScreenPacer, AFrameWaitsForTheMachinesNextChangeButNotForLong) {
  Screen s(4);
  s.pacer.frameDue(kStart, ScreenPacer::kNoDeadline);
  s.pacer.shown(5ms);  // drawing takes time
  s.cga.setPixel(0, 0, 3);
  Time now = kStart + 20ms;
  // A tone ends in 1 ms: a frame now would make the program late for it.
  EXPECT_EQ(s.pacer.due(now, now + 1ms), now + ScreenPacer::kLongestHold);
  EXPECT_FALSE(s.show(now, now + 1ms));
  EXPECT_EQ(s.pacer.due(now + 50ms, now + 51ms), now + ScreenPacer::kLongestHold);
  EXPECT_TRUE(s.show(now + ScreenPacer::kLongestHold, now + ScreenPacer::kLongestHold + 1ms));
}

}  // namespace
}  // namespace tupix
