#include "host/headless/headless_host.h"

#include <gtest/gtest.h>

#include "machine/program_end.h"
#include "support/harness.h"

namespace tupix {
namespace {

struct Fixture {
  explicit Fixture(std::string_view list, Tick idleLimit = 1000)
      : host(harness::keys(list), idleLimit, recorder) {}
  Recorder recorder;
  HeadlessHost host;
  KeyboardBuffer keys;
};

TEST(HeadlessHost, AnUntimedKeyIsFoundByThePollAfterTheEmptyOne) {
  Fixture f("a b");
  f.host.idle(f.keys, kNever, 0);  // the empty poll types "a"
  EXPECT_EQ(f.keys.size(), 1u);
  EXPECT_EQ(f.host.now(), 0u);  // typing takes no time
  f.host.idle(f.keys, kNever, 0);
  EXPECT_EQ(f.keys.size(), 2u);
  EXPECT_EQ(f.keys.pop()->character, 'a');
  EXPECT_EQ(f.keys.pop()->character, 'b');
  EXPECT_TRUE(f.host.allKeysTyped());
}

TEST(HeadlessHost, TheClockJumpsToTheNextThingThatMatters) {
  struct Case {
    std::string_view list;
    Tick until;
    Tick expected;
  };
  for (const Case& c : {Case{"@500:a", kNever, 500}, Case{"@500:a", 200, 200},
                        Case{"", kNever, 1000},  // the idle limit
                        Case{"", 300, 300}}) {
    Fixture f(c.list);
    f.host.idle(f.keys, c.until, 0);
    EXPECT_EQ(f.host.now(), c.expected) << c.list << " until " << c.until;
  }
}

TEST(HeadlessHost, AKeyTimedAtOrBeforeNowIsTypedAtOnce) {
  Fixture f("@0:a @0:b");
  f.host.idle(f.keys, kNever, 0);
  f.host.idle(f.keys, kNever, 0);
  EXPECT_EQ(f.keys.size(), 2u);
  EXPECT_EQ(f.host.now(), 0u);
}

TEST(HeadlessHost, SleepingTypesTimedKeysOnTheWay) {
  Fixture f("@100:a @150:b @900:c");
  f.host.sleepUntil(f.keys, 400);
  EXPECT_EQ(f.host.now(), 400u);
  EXPECT_EQ(f.keys.size(), 2u);
  EXPECT_FALSE(f.host.allKeysTyped());
}

TEST(HeadlessHost, EndsAtTheIdleLimitOnlyOnceEveryKeyIsTyped) {
  Fixture f("@3000:a", 1000);
  f.host.idle(f.keys, kNever, 0);
  EXPECT_EQ(f.host.now(), 3000u);  // not ended at 1000: a key is still to come
  f.keys.pop();
  f.host.idle(f.keys, kNever, 3000);
  EXPECT_EQ(f.host.now(), 4000u);
  try {
    f.host.idle(f.keys, kNever, 3000);
    FAIL() << "the run should have ended";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::Idle);
  }
}

// How far a sleep gets before the run ends at the idle limit; nullopt when it does not end.
std::optional<Tick> idleEndWhileSleeping(HeadlessHost& host, KeyboardBuffer& keys, Tick until) {
  try {
    host.sleepUntil(keys, until);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::Idle);
    return host.now();
  }
  return std::nullopt;
}

TEST(HeadlessHost, TheIdleLimitCountsTimeInWhichTheProgramNeverPolls) {
  {  // Sleeping is not polling: the limit counts from the last poll.
    Fixture f("", 1000);
    f.host.sleepUntil(f.keys, 600);
    f.host.idle(f.keys, 600, 0);  // a poll at 600
    EXPECT_EQ(idleEndWhileSleeping(f.host, f.keys, 1600), std::nullopt);
    EXPECT_EQ(idleEndWhileSleeping(f.host, f.keys, 5000), 1600u);
  }
  {  // A poll that takes a key counts as well.
    Fixture f("", 1000);
    f.host.sleepUntil(f.keys, 900);
    f.host.keyTaken();
    EXPECT_EQ(idleEndWhileSleeping(f.host, f.keys, 5000), 1900u);
  }
  {  // A timed key still to come holds the end off; the limit counts from when it was typed.
    Fixture f("@3000:a", 1000);
    EXPECT_EQ(idleEndWhileSleeping(f.host, f.keys, 9000), 4000u);
    EXPECT_EQ(f.keys.size(), 1u);
  }
  {  // A key that waits for a poll never comes to a program that does not poll.
    Fixture f("a", 1000);
    EXPECT_EQ(idleEndWhileSleeping(f.host, f.keys, 9000), 1000u);
    EXPECT_FALSE(f.host.allKeysTyped());
  }
  {  // Once the run is ending, its end-of-program work may sleep as long as it needs.
    EndRequest request;
    Fixture f("", 1000);
    f.host.endOn(request);
    request.request();
    EXPECT_THROW(f.host.sleepUntil(f.keys, 10), ProgramEnd);
    EXPECT_EQ(idleEndWhileSleeping(f.host, f.keys, 9000), std::nullopt);
    EXPECT_EQ(f.host.now(), 9000u);
  }
}

TEST(HeadlessHost, CtrlBreakEmptiesTheBufferAndAFullBufferRefuses) {
  std::string list;
  for (int i = 0; i < 16; ++i) list += "@10:x ";
  Fixture f(list + "@20:ctrl-break");
  f.host.sleepUntil(f.keys, 10);
  EXPECT_EQ(f.keys.size(), KeyboardBuffer::kCapacity);  // the 16th was refused
  f.host.sleepUntil(f.keys, 20);
  ASSERT_EQ(f.keys.size(), 1u);
  EXPECT_EQ(*f.keys.pop(), (Keystroke{0, 0}));
}

TEST(HeadlessHost, ARequestToEndEndsTheRunAtItsNextWaitAsExitDoes) {
  for (bool sleeping : {false, true}) {
    EndRequest request;
    Fixture f("a b");
    f.host.endOn(request);
    f.host.idle(f.keys, kNever, 0);  // not yet asked: "a" is typed
    request.request();
    try {
      if (sleeping)
        f.host.sleepUntil(f.keys, 100);
      else
        f.host.idle(f.keys, kNever, 0);
      FAIL() << "the run should have ended";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind, ProgramEnd::Kind::Exit);
      EXPECT_EQ(end.status, 0);
    }
    // Once: the end-of-program work may wait too.
    f.host.sleepUntil(f.keys, 100);
    EXPECT_EQ(f.host.now(), 100u);
  }

  // The whole run: the end-of-program work is done and traced as for Exit.
  harness::TempDir dir;
  harness::writeCourseware(dir);
  harness::ProgramRun run("", dir.path());
  EndRequest request;
  request.request();
  run.host.endOn(request);
  ProgramEnd end = run.run();
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Exit);
  EXPECT_FALSE(run.traced("idle"));
  ASSERT_FALSE(run.events().empty());
  EXPECT_EQ(run.events().back(), "exit 0");
  EXPECT_EQ(run.machine.cga.mode(), 3);  // the start mode is back
}

}  // namespace
}  // namespace tupix
