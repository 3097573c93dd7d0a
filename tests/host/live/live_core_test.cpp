#include "host/live/live_core.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "machine/program_end.h"
#include "support/harness.h"

namespace tupix {
namespace {

using namespace std::chrono_literals;
using Time = LiveCore::Time;

// A platform that records what the core asks of it. Its waits pass no real time: a wait jumps
// the core's clock to the deadline, and input that "comes meanwhile" is handed over after it.
struct Platform : LivePlatform {
  void waitUntil(Time deadline) override {
    waits.push_back(deadline);
    if (deadline != kNoDeadline) {
      RealClock& clock = core->clock();
      clock = RealClock(clock.start() - (deadline - std::chrono::steady_clock::now()));
    }
    incoming.insert(incoming.end(), duringWait.begin(), duringWait.end());
    duringWait.clear();
  }
  void takeInput(KeyboardBuffer& keys) override {
    for (const Typed& typed : incoming) {
      core->type(keys, typed);
      core->act(typed.action);
    }
    incoming.clear();
  }
  void resting() override { ++rests; }
  bool canShow() const override { return screen; }
  void show(const Frame& frame) override { frames.push_back(frame); }
  void toggleFullscreen() override { ++fullscreenToggles; }
  bool muted() const override { return mute; }
  void setMuted(bool value) override { mute = value; }
  void beep() override { ++beeps; }
  void saveScreenshot(const Frame& shot) override { shots.push_back(shot); }
  void copyText(const std::string& text) override { copied.push_back(text); }
  std::optional<int> endAsked() override {
    ++endAsks;
    return end;
  }

  LiveCore* core = nullptr;
  std::vector<Typed> incoming;    // handed over at the next takeInput
  std::vector<Typed> duringWait;  // come during the next wait
  std::vector<Time> waits;
  std::vector<Frame> frames;
  std::vector<Frame> shots;
  std::vector<std::string> copied;
  bool screen = true;
  bool mute = false;
  int rests = 0;
  int fullscreenToggles = 0;
  int beeps = 0;
  int endAsks = 0;
  std::optional<int> end;
};

struct Live {
  explicit Live(std::string_view keyList = "") : core(platform, 16ms, harness::keys(keyList)) {
    platform.core = &core;
  }
  Platform platform;
  LiveCore core;
  KeyboardBuffer keys;
};

Typed typing(std::string_view text) {
  Typed typed;
  for (char c : text) typed.keys.push_back(Keystroke{static_cast<std::uint8_t>(c), 0});
  return typed;
}

std::string drain(KeyboardBuffer& keys) {
  std::string out;
  while (std::optional<Keystroke> key = keys.pop()) out += static_cast<char>(key->character);
  return out;
}

constexpr Tick kLater = 100000;  // about three minutes on

TEST(LiveCore, AWaitSleepsUntilTheMachinesNextChangeAndTypesWhatCameMeanwhile) {
  for (bool sleeping : {false, true}) {  // an empty poll, a tone running out
    Live live;
    Tick tick = live.core.now() + kLater;
    Time deadline = live.core.clock().timeOf(tick);
    live.platform.duringWait.push_back(typing("a"));
    if (sleeping)
      live.core.sleepUntil(live.keys, tick);
    else
      live.core.idle(live.keys, tick);
    EXPECT_EQ(live.platform.waits, std::vector<Time>{deadline}) << sleeping;
    EXPECT_EQ(drain(live.keys), "a") << sleeping;
    EXPECT_EQ(live.platform.rests, sleeping ? 0 : 1);
    if (sleeping) {
      EXPECT_GE(live.core.now(), tick);
    }
  }
}

TEST(LiveCore, AnEmptyPollWaitsForTheUserOnlyWhenThereIsNoKey) {
  Live live;
  // Nothing the machine changes by itself: the wait is for the user alone.
  live.core.idle(live.keys, kNever);
  EXPECT_EQ(live.platform.waits, std::vector<Time>{LiveCore::kNoDeadline});

  // A key already in the buffer, or one that came before the poll, is the program's at once.
  live.platform.waits.clear();
  live.keys.push(Keystroke{'b', 0});
  live.core.idle(live.keys, kNever);
  live.platform.incoming.push_back(typing("c"));
  live.core.idle(live.keys, kNever);
  EXPECT_TRUE(live.platform.waits.empty());
  EXPECT_EQ(drain(live.keys), "bc");
}

TEST(LiveCore, TheKeyListIsTypedOnTheClock) {
  Live live("a @" + std::to_string(kLater) + ":b c");
  Tick until = kLater * 2;
  live.core.idle(live.keys, until);  // an untimed key at the poll, without waiting
  EXPECT_TRUE(live.platform.waits.empty());
  EXPECT_EQ(drain(live.keys), "a");
  // The timed key, not the machine's change, ends the next wait.
  Time keyDue = live.core.clock().timeOf(kLater);
  live.core.idle(live.keys, until);
  EXPECT_EQ(live.platform.waits, std::vector<Time>{keyDue});
  EXPECT_EQ(drain(live.keys), "b");
  live.core.idle(live.keys, until);
  EXPECT_EQ(drain(live.keys), "c");
}

TEST(LiveCore, AKeystrokeTheFullBufferRefusesBeeps) {
  Live live;
  live.core.type(live.keys, typing("abcdefghijklmno"));  // 15: the buffer is full
  EXPECT_EQ(live.platform.beeps, 0);
  live.core.type(live.keys, typing("pq"));
  EXPECT_EQ(live.platform.beeps, 1);
  EXPECT_EQ(live.keys.size(), KeyboardBuffer::kCapacity);

  Live listed("x y");
  for (int k = 0; k < 15; ++k) listed.keys.push(Keystroke{'k', 0});
  listed.core.sleepUntil(listed.keys, 0);  // no key list key without a tick outside a poll
  EXPECT_EQ(listed.platform.beeps, 0);
  listed.core.idle(listed.keys, kNever);
  EXPECT_EQ(listed.platform.beeps, 1);
}

TEST(LiveCore, TheHostsOwnKeys) {
  Live live;
  Typed fullscreen;
  fullscreen.action = HostAction::ToggleFullscreen;
  live.platform.incoming.push_back(fullscreen);
  live.core.idle(live.keys, kNever);
  EXPECT_EQ(live.platform.fullscreenToggles, 1);
  EXPECT_TRUE(live.keys.empty());

  live.core.act(HostAction::ToggleMute);
  EXPECT_TRUE(live.platform.mute);
  live.core.act(HostAction::ToggleMute);
  EXPECT_FALSE(live.platform.mute);

  // A screenshot is of the picture shown, at its native size; before the first, there is none.
  live.core.act(HostAction::Screenshot);
  EXPECT_TRUE(live.platform.shots.empty());
  Cga cga;
  cga.setMode(4);
  cga.setPixel(5, 7, 2);
  live.core.attach(cga);
  live.core.presentNow();
  live.core.act(HostAction::Screenshot);
  ASSERT_EQ(live.platform.shots.size(), 1u);
  const Frame& shot = live.platform.shots[0];
  EXPECT_EQ(shot.width, 320);
  EXPECT_EQ(shot.height, 200);
  EXPECT_EQ(shot.colours, live.platform.frames.back().colours);

  // Ctrl+C: the text on the screen shown, a blank screen's too (the platform says there is none).
  live.core.act(HostAction::CopyText);
  cga.writeChar(0, 2, 1, 'H', 3);
  cga.writeChar(0, 2, 2, 'i', 3);
  live.core.act(HostAction::CopyText);
  EXPECT_EQ(live.platform.copied, (std::vector<std::string>{"", "\n\n Hi\n"}));
}

TEST(LiveCore, AFrameGoesOnlyWhereItCanBeShown) {
  Live live;
  Cga cga;
  cga.setMode(4);
  live.core.attach(cga);
  live.platform.screen = false;  // a page whose canvas has no size yet
  live.core.idle(live.keys, kNever);
  EXPECT_TRUE(live.platform.frames.empty());
  live.platform.screen = true;  // the frame is still due, and shown at the next poll
  live.core.idle(live.keys, kNever);
  EXPECT_EQ(live.platform.frames.size(), 1u);
}

TEST(LiveCore, AnEndAskedEndsTheRunOnceAsExitDoes) {
  for (bool sleeping : {false, true}) {
    Live live;
    live.platform.end = 3;
    std::optional<ProgramEnd> end;
    try {
      if (sleeping)
        live.core.sleepUntil(live.keys, live.core.now() + kLater);
      else
        live.core.idle(live.keys, kNever);
    } catch (const ProgramEnd& thrown) {
      end = thrown;
    }
    ASSERT_TRUE(end) << sleeping;
    EXPECT_EQ(end->kind, ProgramEnd::Kind::Exit);
    EXPECT_EQ(end->status, 3);
    // The end-of-program work waits too: the end is not thrown again, nor asked for again.
    int asks = live.platform.endAsks;
    live.core.sleepUntil(live.keys, 0);
    EXPECT_EQ(live.platform.endAsks, asks);
  }
}

}  // namespace
}  // namespace tupix
