/*
 * Drives the menu screen through whole program runs and checks what the machine shows when each
 * run ends. MenuRun fills a temporary folder, sends Esc to get past the introduction and then the
 * keys of the test. A run stops at the idle limit, at Exit or at a fatal error, and the tests then
 * read rows, attributes, cursor, vectors and trace events from the same ProgramRun. Because of
 * that order, run() has to come before the screen is examined. The caption centring is tested on
 * its own, without a machine.
 */
#include "flow/menu.h"

#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

using harness::padded;
using harness::ProgramRun;
using harness::TempDir;

// The menu as reached from the introduction's first wait with Esc, in a folder with a script.
struct MenuRun {
  // The folder is declared before the run, so it exists when withScript fills it and is removed
  // after the run is destroyed.
  explicit MenuRun(std::string_view keys) : run("esc " + std::string(keys), withScript(dir)) {}
  static std::filesystem::path withScript(const TempDir& folder) {
    harness::writeCourseware(folder);
    return folder.path();
  }
  TempDir dir;
  ProgramRun run;
};

// The expected columns follow 20 minus half the length, rounded down: 10 characters give 15, 25
// give 20 - 12 = 8, and an empty caption stays at 20.
TEST(CaptionColumn, CentresOnColumnTwenty) {
  struct Case {
    std::string_view caption;
    int column;
  };
  for (const Case& c : {Case{"DIRECTIONS", 15}, Case{"Press  +  to advance page", 8},
                        Case{"Press  -  for previous page", 7}, Case{"Introduction", 14},
                        Case{"Laboratory", 15}, Case{"Exit", 18}, Case{"", 20}, Case{"x", 20}})
    EXPECT_EQ(captionColumn(c.caption), c.column) << c.caption;
  // 39 characters still fit; 40 or more give a column that locate refuses.
  EXPECT_EQ(captionColumn(std::string(39, 'x')), 1);
  EXPECT_LE(captionColumn(std::string(40, 'x')), 0);
  EXPECT_LE(captionColumn(std::string(41, 'x')), 0);
}

TEST(Menu, ScreenCellByCell) {
  MenuRun menu("esc");  // ignored by the menu; the run ends at the idle limit
  ProgramRun& run = menu.run;
  ProgramEnd end = run.run();
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Idle);
  EXPECT_EQ(run.machine.cga.mode(), 0);

  std::string top = "\xC9" + std::string(29, '\xCD') + "\xBB";
  std::string side = "\xBA" + std::string(29, ' ') + "\xBA";
  std::string bottom = "\xC8" + std::string(29, '\xCD') + "\xBC";
  EXPECT_EQ(run.row(5), padded("    " + top));
  // The frame spans columns 5 to 35. These are its blank rows; the four captions stand on the odd
  // rows 9 to 15 between them.
  for (int r : {6, 7, 8, 10, 12, 14, 16, 17, 18}) EXPECT_EQ(run.row(r), padded("    " + side)) << r;
  EXPECT_EQ(run.row(19), padded("    " + bottom));
  EXPECT_EQ(run.row(9), padded("    \xBA        Introduction         \xBA"));
  EXPECT_EQ(run.row(11), padded("    \xBA        Practice Lab         \xBA"));
  EXPECT_EQ(run.row(13), padded("    \xBA         Laboratory          \xBA"));
  EXPECT_EQ(run.row(15), padded("    \xBA            Exit             \xBA"));
  EXPECT_EQ(run.row(23), padded("        Press \x11\xC4\xD9 to accept, or"));
  EXPECT_EQ(run.row(24), padded("       SPACE BAR for next choice."));

  // Colours: captions red when highlighted, grey otherwise; the glyph and "SPACE BAR " green.
  for (int c = 14; c <= 25; ++c) EXPECT_EQ(run.attribute(9, c), 0x04) << c;
  for (int c = 14; c <= 25; ++c) EXPECT_EQ(run.attribute(11, c), 0x07) << c;
  for (int c = 15; c <= 17; ++c) EXPECT_EQ(run.attribute(23, c), 0x02) << c;
  for (int c = 9; c <= 14; ++c) EXPECT_EQ(run.attribute(23, c), 0x07) << c;
  for (int c = 8; c <= 17; ++c) EXPECT_EQ(run.attribute(24, c), 0x02) << c;
  for (int c = 18; c <= 33; ++c) EXPECT_EQ(run.attribute(24, c), 0x07) << c;
  EXPECT_EQ(run.attribute(5, 5), 0x07);
  EXPECT_FALSE(run.machine.cga.cursorVisible());
}

// The selection counts from 0 and wraps after the fourth choice, so four spaces come back to
// Introduction.
TEST(Menu, SpaceMovesTheHighlightAndOtherKeysAreIgnored) {
  struct Case {
    std::string_view keys;
    int selection;
  };
  for (const Case& c :
       {Case{"space", 1}, Case{"space space", 2}, Case{"space space space", 3},
        Case{"space space space space", 0}, Case{"esc a 7 up f1 f9 tab backspace ctrl-break", 0},
        // F10 types "width 80": only its space counts.
        Case{"f10", 1}}) {
    MenuRun menu(c.keys);
    ProgramRun& run = menu.run;
    run.run();
    EXPECT_EQ(run.cw.menuSelection, c.selection) << c.keys;
    // Choice i stands on row 9 + 2 * i, and column 20 lies inside all four captions, even Exit at
    // columns 18 to 21. One cell per row therefore shows that exactly one caption is red.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(run.attribute(9 + 2 * i, 20), i == c.selection ? 0x04 : 0x07) << c.keys << i;
  }
}

TEST(Menu, IgnoredKeysRedrawNothing) {
  MenuRun menu("a b");
  menu.run.run();
  // Each ignored key is received and then the same screen is waited on again.
  std::vector<std::string> events = menu.run.events();
  // Counting starts at the Esc that leaves the introduction, which keeps the introduction's own
  // waits out. Three remain: the menu's first wait and one more after each of the two ignored
  // keys.
  auto shown = std::find(events.begin(), events.end(), "key 1b");
  EXPECT_EQ(std::count(shown, events.end(), "wait"), 3);
}

TEST(Menu, ExitLeavesAnEmptyEightyColumnScreen) {
  MenuRun menu("space space space enter");
  ProgramRun& run = menu.run;
  ProgramEnd end = run.run();
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Exit);
  EXPECT_EQ(end.status, 0);
  // Launched from BIOS mode 3: the exit's mode 2 screen gives way to mode 3 again.
  EXPECT_EQ(run.machine.cga.mode(), 3);
  // A cleared cell may hold a space or a zero byte. The explicit length 2 keeps the zero in the
  // search set, where a plain literal would end before it.
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(run.row(r).find_first_not_of(std::string(" \0", 2)), std::string::npos) << r;
  EXPECT_TRUE(run.machine.cga.cursorVisible());
  EXPECT_EQ(run.events().back(), "exit 0");
  // The two vectors end differently: Ctrl-Break works again after the exit, while Print Screen
  // stays inert.
  EXPECT_FALSE(run.machine.vectors.ctrlBreakInert);
  EXPECT_TRUE(run.machine.vectors.printScreenInert);
}

TEST(Menu, PracticeLabWithoutItsModuleReportsFileNotFound) {
  MenuRun menu("space enter");
  ProgramRun& run = menu.run;
  ProgramEnd end = run.run();
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Fatal);
  // The exit status is the number of the BASIC error, 53 for File not found, and the last trace
  // event repeats it.
  EXPECT_EQ(end.status, 53);
  EXPECT_EQ(run.machine.cga.mode(), 0);
  EXPECT_EQ(run.row(13), padded("            Please wait..."));
  EXPECT_EQ(run.row(15), padded("File not found at address 0A1C:02E4"));
  EXPECT_EQ(run.attribute(13, 13), 0x02);
  EXPECT_EQ(run.attribute(15, 1), 0x02);
  EXPECT_TRUE(run.traced("fatal File not found"));
  EXPECT_EQ(run.events().back(), "exit 53");
}

}  // namespace
}  // namespace tupix
