#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "flow/scenes.h"
#include "services/pictures.h"
#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

using harness::PictureDir;
using harness::ProgramRun;

constexpr std::int16_t kCodeLine = 38;

// The animated scene called as the viewer calls it: graphics mode 1, cleared, `scriptPos` on
// the code line, and the eight lines after it in the script.
struct AnimationRun {
  PictureDir dir;
  ProgramRun run;
  std::optional<ProgramEnd> end;

  explicit AnimationRun(std::string_view keys, Tick idleLimit = 20000)
      : run(keys, dir.path(), idleLimit) {
    Courseware& cw = run.cw;
    cw.platform.prepare();
    loadAllPictures(run.machine, cw.pictures);
    cw.screen.setScreen(1);
    cw.screen.clearScreen();
    cw.scriptPos = kCodeLine;
    cw.scriptLines[kCodeLine] = "5";
    for (int i = 1; i <= 8; ++i) cw.scriptLines[kCodeLine + i] = "Line " + std::to_string(i) + ".";
    cw.scriptLines[kCodeLine + 9] = "Never shown.";
    run.host.lines.clear();
  }

  void show() {
    end = harness::endOf([&] { showScene(run.cw, *sceneFor(5)); });
  }

  // The files of the frames drawn, in order.
  std::vector<std::string> frames() const {
    std::vector<std::string> out;
    for (const std::string& event : run.events())
      if (event.rfind("put ", 0) == 0) {
        EXPECT_EQ(event.substr(0, 11), "put 130 40 ");
        EXPECT_EQ(event.substr(event.size() - 5), " pset");
        out.push_back(event.substr(11, event.size() - 16));
      }
    return out;
  }
};

std::vector<std::string> cycles(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i)
    for (int k = 1; k <= 8; ++k) out.push_back("B" + std::to_string(k) + ".DAT");
  return out;
}

TEST(AnimatedScene, AnyKeyEndsItAtTheNextCycleAndGoesToAnimationKey) {
  struct Case {
    const char* keys;
    std::string key;
  };
  // Typed at the first poll, which still finds nothing: one whole cycle is drawn.
  for (const Case& c : {Case{"+", "+"}, Case{"-", "-"}, Case{"esc", "\x1b"}, Case{"a", "a"},
                        Case{"f1", std::string{'\0', 59}}}) {
    AnimationRun scene(c.keys);
    scene.show();
    EXPECT_FALSE(scene.end) << c.keys;
    EXPECT_EQ(scene.frames(), cycles(1)) << c.keys;
    EXPECT_EQ(scene.run.cw.animationKey, c.key) << c.keys;
    EXPECT_EQ(scene.run.cw.scriptPos, kCodeLine + 8) << c.keys;
    EXPECT_EQ(scene.run.cw.pageKey, "XXX") << c.keys;
  }
}

TEST(AnimatedScene, ScreenTextAndLastFrame) {
  AnimationRun scene("x");
  Cga& cga = scene.run.machine.cga;
  scene.show();
  EXPECT_EQ(cga.mode(), 4);
  EXPECT_EQ(cga.colourSelect(), 0x01);  // blue background, palette 0
  // The eight lines back to back from row 16, column 1, as a text run is shown.
  EXPECT_EQ(harness::cellText(cga, 16, 1, 40), "Line 1.Line 2.Line 3.Line 4.Line 5.     ");
  EXPECT_EQ(harness::cellText(cga, 17, 1, 40), "Line 6.Line 7.Line 8.                   ");
  EXPECT_EQ(scene.run.cw.screen.cursorRow(), 17);
  EXPECT_EQ(scene.run.cw.screen.cursorColumn(), 22);

  // Frame 8 at (130, 40); nothing else above the text is touched.
  for (int y = 0; y < 120; ++y)  // above the text area
    for (int x = 0; x < 320; ++x) {
      bool inFrame =
          x >= 130 && x < 130 + harness::kFrameWidth && y >= 40 && y < 40 + harness::kFrameHeight;
      int want = inFrame ? harness::framePixel(8, x - 130, y - 40) : 0;
      ASSERT_EQ(cga.pixel(x, y), want) << x << "," << y;
    }
}

TEST(AnimatedScene, KeyWaitingAtTheFirstPollEndsItAtOnce) {
  // The rest of an F10 expansion survives the flush and is there at the first poll.
  AnimationRun scene("");
  Courseware& cw = scene.run.cw;
  cw.keyboard.setFunctionKey(10, "width 80");
  scene.run.machine.keyboard.push(Keystroke{0, 68});
  ASSERT_EQ(cw.keyboard.pollKey(), "w");
  scene.show();
  EXPECT_FALSE(scene.end);
  EXPECT_TRUE(scene.frames().empty());
  EXPECT_EQ(cw.animationKey, "i");
  EXPECT_EQ(cw.scriptPos, kCodeLine + 8);
  EXPECT_EQ(cw.pageKey, "XXX");
  EXPECT_EQ(harness::cellText(scene.run.machine.cga, 17, 1, 21), "Line 6.Line 7.Line 8.");
}

TEST(AnimatedScene, KeysTypedBeforeTheFlushDoNotCount) {
  AnimationRun scene("b");
  scene.run.machine.keyboard.push(Keystroke{'x', 45});
  scene.show();
  EXPECT_EQ(scene.run.cw.animationKey, "b");
  EXPECT_EQ(scene.frames(), cycles(1));
}

TEST(AnimatedScene, ShownAgainItStartsOverWithTheTextOfItsNewPosition) {
  AnimationRun scene("a b");
  scene.show();
  Courseware& cw = scene.run.cw;
  cw.scriptPos = kCodeLine;
  cw.scriptLines[kCodeLine + 1] = "Again.";
  cw.screen.clearScreen();
  scene.show();
  EXPECT_EQ(cw.animationKey, "b");
  EXPECT_EQ(cw.scriptPos, kCodeLine + 8);
  EXPECT_EQ(scene.frames(), cycles(2));
  EXPECT_EQ(harness::cellText(scene.run.machine.cga, 16, 1, 13), "Again.Line 2.");
}

TEST(AnimatedScene, NearTheEndOfTheScriptTheMissingEntriesAreEmpty) {
  AnimationRun scene("a");
  Courseware& cw = scene.run.cw;
  cw.scriptPos = Courseware::kScriptEntries - 3;  // entries 499 and 500, then none
  cw.scriptLines[499] = "Last but one.";
  cw.scriptLines[500] = "Last.";
  scene.show();
  EXPECT_EQ(harness::cellText(scene.run.machine.cga, 16, 1, 18), "Last but one.Last.");
  EXPECT_EQ(cw.scriptPos, Courseware::kScriptEntries + 5);
}

// --- Timing, in virtual ticks ------------------------------------------------------------------
// These need the music player's rests and notes to take their time: with nothing else to let
// time pass, timed keys would never come and the frames would cycle for ever.

bool restsTakeTime() {
  ProgramRun run;
  run.cw.music.play("p8");
  run.cw.music.play("p8");
  return run.machine.now() > 0;
}

struct Timed {
  Tick tick;
  std::string event;
};

std::vector<Timed> timedEvents(const ProgramRun& run, std::string_view prefix) {
  std::vector<Timed> out;
  for (const std::string& line : run.host.lines) {
    std::size_t blank = line.find(' ');
    std::string event = line.substr(blank + 1);
    if (event.rfind(prefix, 0) == 0) out.push_back({std::stoull(line.substr(0, blank)), event});
  }
  return out;
}

std::vector<Tick> ticksOf(const std::vector<Timed>& events) {
  std::vector<Tick> out;
  for (const Timed& e : events) out.push_back(e.tick);
  return out;
}

TEST(AnimatedScene, TimingTable) {
  ASSERT_TRUE(restsTakeTime());
  // A key at 2000 is seen at the fourth poll, 2441.
  AnimationRun scene("@2000:a", 20000);
  scene.show();
  ASSERT_FALSE(scene.end);

  std::vector<Tick> frames;
  for (int k = 1; k <= 8; ++k) frames.push_back(k == 1 ? 0 : Tick(157 * k - 176));
  for (int k = 1; k <= 8; ++k) frames.push_back(k == 1 ? 1237 : Tick(1256 + 79 * (k - 2)));
  for (int k = 1; k <= 8; ++k) frames.push_back(Tick(1809 + 79 * (k - 1)));
  EXPECT_EQ(ticksOf(timedEvents(scene.run, "put ")), frames);
  EXPECT_EQ(frames[7], 1080u);
  EXPECT_EQ(frames.back(), 2362u);

  // Polls that find nothing, and the one that finds the key.
  EXPECT_EQ(ticksOf(timedEvents(scene.run, "wait")), (std::vector<Tick>{0, 1237, 1809}));
  std::vector<Timed> keys = timedEvents(scene.run, "key ");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].tick, 2441u);
  EXPECT_EQ(scene.run.cw.animationKey, "a");

  // The tune sounds on the first cycle only, a note after each frame's rest.
  std::vector<std::string> notes;
  std::vector<Tick> noteTicks;
  for (const Timed& tone : timedEvents(scene.run, "tone ")) {
    if (tone.event.rfind("tone 0 ", 0) == 0) continue;
    notes.push_back(tone.event);
    noteTicks.push_back(tone.tick);
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"tone 523 59", "tone 784 59", "tone 622 59",
                                             "tone 932 59", "tone 699 59", "tone 1047 59",
                                             "tone 466 59", "tone 699 59"}));
  for (std::size_t k = 0; k < noteTicks.size(); ++k) EXPECT_EQ(noteTicks[k], 79 + 157 * k) << k;
}

TEST(AnimatedScene, KeyDuringTheFirstCycleEndsItAtTheSecondPoll) {
  ASSERT_TRUE(restsTakeTime());
  AnimationRun scene("@500:+");
  scene.show();
  std::vector<Timed> keys = timedEvents(scene.run, "key ");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].tick, 1237u);
  EXPECT_EQ(scene.frames(), cycles(1));
  EXPECT_EQ(scene.run.cw.animationKey, "+");
}

TEST(AnimatedScene, KeyJustAfterASilentPollIsSeenACycleLater) {
  ASSERT_TRUE(restsTakeTime());
  AnimationRun scene("@1810:-");
  scene.show();
  std::vector<Timed> keys = timedEvents(scene.run, "key ");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].tick, 1809u + 632u);
  EXPECT_EQ(scene.frames(), cycles(3));
}

TEST(AnimatedScene, OnlyTheFirstOfSeveralKeysIsTaken) {
  ASSERT_TRUE(restsTakeTime());
  AnimationRun scene("@1:a @1:b @1:c");
  scene.show();
  EXPECT_EQ(scene.run.cw.animationKey, "a");
  EXPECT_EQ(scene.run.machine.keyboard.size(), 2u);
  EXPECT_EQ(scene.run.cw.keyboard.pollKey(), "b");
}

}  // namespace
}  // namespace tupix
