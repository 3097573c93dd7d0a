/*
 * Exercises the text screen through a ServiceRig: printing, locating, choosing modes and widths,
 * setting colours and drawing text in graphics. Most tests walk a table, building a fresh rig per
 * case so that no cursor, colour or page carries over, then compare the simulated adapter's cells,
 * pixels and registers with the expected state. Rows and columns count from 1 in the text screen's
 * calls and from 0 in the adapter's. Refused calls are observed through fatalStatus. Order matters
 * in the setups, because entering a new BIOS mode clears the screen, shows the cursor and returns
 * to page 0.
 */
#include "services/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/font.h"
#include "support/harness.h"

namespace tupix {
namespace {

using harness::fatalStatus;
using harness::padded;
using harness::ServiceRig;

// The status a refused call ends with; fatalStatus gives 0 when the call returns normally.
constexpr int kIllegalFunctionCall = 5;

// ---- print, printLine and the line end ----

TEST(TextScreenPrint, WrapsFitsAndScrolls) {
  // A textRow of 0 marks a case without visible text and skips the text check.
  struct Case {
    int width;
    int row, column;
    std::string text;
    bool line;                // printLine instead of print
    int textRow, textColumn;  // where the text's first character ends up
    int endRow, endColumn;    // cursor afterwards
    int scrolls;              // rows 1-24 moved up this many times
  };
  const std::string forty(40, 'a'), ten(10, 'b'), eighty(80, 'c');
  // In the fit cases, ten characters at column 35 meet only 6 free cells and move to row 6, while
  // at column 31 they end exactly on column 40 and the cursor wraps. In the last case, 40
  // characters fill columns 41 to 80, wrap to row 6, and the line end goes on to row 7.
  const Case cases[] = {
      // The last column wraps at once: at row 24 that scrolls.
      {40, 24, 1, forty, false, 23, 1, 24, 1, 1},
      {40, 23, 1, forty, false, 23, 1, 24, 1, 0},
      // The wrap and the line end each move down a row.
      {40, 1, 1, forty, true, 1, 1, 3, 1, 0},
      // The fit test: a string that does not fit starts on the next row, one that fits
      // exactly stays.
      {40, 5, 35, ten, false, 6, 1, 6, 11, 0},
      {40, 5, 31, ten, false, 5, 31, 6, 1, 0},
      {40, 5, 40, "ab", false, 6, 1, 6, 3, 0},
      {40, 5, 40, "z", false, 5, 40, 6, 1, 0},
      {40, 5, 1, ten, false, 5, 1, 5, 11, 0},
      {40, 13, 13, "Please wait...", true, 13, 13, 14, 1, 0},
      // Row 25 is written but never scrolled; its line end lands on row 24.
      {40, 25, 1, "x", true, 25, 1, 24, 1, 1},
      {40, 25, 40, "z", false, 25, 40, 24, 1, 1},
      {40, 25, 35, ten, false, 24, 1, 24, 11, 1},
      {40, 24, 5, "", true, 0, 0, 24, 1, 1},
      {80, 24, 1, eighty, false, 23, 1, 24, 1, 1},
      {80, 5, 75, ten, false, 6, 1, 6, 11, 0},
      {80, 5, 41, forty, true, 5, 41, 7, 1, 0},
  };
  for (const Case& c : cases) {
    ServiceRig rig;
    // A rig left as built has 80 columns, which is what the other cases use.
    if (c.width == 40) rig.fortyColumns();
    TextScreen& screen = rig.screen;
    // MARK measures scrolling: it starts on row 10 and is found on row 9 after one scroll. It has
    // to be printed before the case's own locate, since printing moves the cursor.
    screen.locate(10, 1);
    screen.print("MARK");
    screen.locate(c.row, c.column);
    if (c.line)
      screen.printLine(c.text);
    else
      screen.print(c.text);

    std::string where =
        std::to_string(c.row) + "," + std::to_string(c.column) + " '" + c.text.substr(0, 12) + "'";
    EXPECT_EQ(rig.cursor(), std::make_pair(c.endRow, c.endColumn)) << where;
    EXPECT_EQ(rig.row(10 - c.scrolls).substr(0, 4), "MARK") << where;
    if (c.textRow > 0) {
      // Compares no further than the right edge: from column 31 of 40 there are 40 - 31 + 1 = 10
      // cells.
      std::size_t shown = std::min<std::size_t>(c.text.size(), c.width - c.textColumn + 1);
      EXPECT_EQ(rig.row(c.textRow).substr(c.textColumn - 1, shown), c.text.substr(0, shown))
          << where;
    }
  }
}

TEST(TextScreenPrint, ScrollKeepsRowTwentyFiveAndBlanksRowTwentyFourInTheClearColours) {
  ServiceRig rig;
  rig.fortyColumns();
  TextScreen& screen = rig.screen;
  screen.locate(25, 1);
  screen.print("status");
  screen.locate(1, 1);
  screen.print("first");
  screen.locate(2, 1);
  screen.print("second");
  // The colours change after the first three texts are printed, so their cells keep 07 and only
  // what comes later takes 0x16.
  screen.setColors(6, 1);
  screen.locate(24, 1);
  // The carriage return is a line end on row 24, so rows 1-24 move up: "first" is lost, "second"
  // reaches row 1 and "last" row 23.
  screen.print("last\r");

  EXPECT_EQ(rig.row(1), padded("second"));
  EXPECT_EQ(rig.row(23), padded("last"));
  EXPECT_EQ(rig.row(24), padded(""));
  EXPECT_EQ(rig.row(25).substr(0, 6), "status");
  // An attribute holds the background in its high digit and the foreground in its low one:
  // background 1 and foreground 6 make 0x16.
  for (int c = 1; c <= 40; ++c) EXPECT_EQ(rig.attribute(24, c), 0x16) << c;
  EXPECT_EQ(rig.attribute(25, 1), 0x07);
  EXPECT_EQ(rig.cursor(), std::make_pair(24, 1));
}

TEST(TextScreenPrint, ControlCodes) {
  struct Case {
    int row, column;
    std::string text;
    int endRow, endColumn;
    std::string written;  // cells changed from the cursor on (in row `row`), '.' = unchanged
  };
  // For "ab\tc" from column 1, the tab starts at column 3, writes six blanks up to column 8, and c
  // goes to column 9, leaving the cursor on 10. From column 37 the next stop would be 41, so four
  // blanks fill the row and the cursor wraps.
  const Case cases[] = {
      // Tab: blanks up to the next column 8k + 1.
      {5, 1, "\t", 5, 9, "        ."},
      {5, 4, "\t", 5, 9, "     ."},
      {5, 9, "\t", 5, 17, "        ."},
      {5, 1, "ab\tc", 5, 10, "ab      c."},
      {5, 37, "\t", 6, 1, "    "},
      // 28: one column right without writing, wrapping like a character.
      {5, 3, "\x1C", 5, 4, ".."},
      {5, 3,
       "\x1C"
       "x",
       5, 5, ".x."},
      {5, 40, "\x1C", 6, 1, "."},
      // 29: one column left, from column 1 to the end of the previous row, never before 1,1.
      {5, 3, "\x1D", 5, 2, "."},
      {5, 1, "\x1D", 4, 40, "."},
      {1, 1, "\x1D", 1, 1, "."},
      {5, 3, "x\x1Dy", 5, 4, "y."},
      // Carriage return and line feed are both a line end.
      {5, 7, "\r", 6, 1, "."},
      {5, 7, "\n", 6, 1, "."},
      {5, 7, "a\rb", 6, 2, "a."},
      // The bell moves nothing.
      {5, 7, "\a", 5, 7, "."},
      {5, 7, "a\ab", 5, 9, "ab."},
  };
  for (const Case& c : cases) {
    ServiceRig rig;
    rig.fortyColumns();
    TextScreen& screen = rig.screen;
    int bells = 0;
    // The bell is a callback, so the test can count its calls without any sound.
    screen.setBell([&bells] { ++bells; });
    screen.clearScreen();
    screen.setColors(14, 1);  // written cells get 1E; the rest keeps 07
    screen.locate(c.row, c.column);
    screen.print(c.text);

    std::string where = std::to_string(c.row) + "," + std::to_string(c.column) + " code " +
                        std::to_string(static_cast<unsigned char>(c.text.back()));
    EXPECT_EQ(rig.cursor(), std::make_pair(c.endRow, c.endColumn)) << where;
    // Only the starting row is examined; text that went on to another row is covered by the cursor
    // check. The column limit keeps the loop inside the 40 cells.
    for (std::size_t i = 0; i < c.written.size() && c.column + static_cast<int>(i) <= 40; ++i) {
      int column = c.column + static_cast<int>(i);
      if (c.written[i] == '.') {
        // The attribute tells a blank written by a tab from a cell never touched, as both contain
        // a space.
        EXPECT_EQ(rig.attribute(c.row, column), 0x07) << where << " column " << column;
      } else {
        EXPECT_EQ(rig.attribute(c.row, column), 0x1E) << where << " column " << column;
        EXPECT_EQ(rig.row(c.row)[column - 1], c.written[i]) << where << " column " << column;
      }
    }
    EXPECT_EQ(bells, static_cast<int>(std::count(c.text.begin(), c.text.end(), '\a'))) << where;
  }
}

TEST(TextScreenPrint, FormFeedClearsTheScreen) {
  ServiceRig rig;
  rig.fortyColumns();
  rig.screen.locate(5, 5);
  rig.screen.print("old");
  rig.screen.locate(9, 9);
  // The x is printed on row 9 and then wiped by the form feed, which also moves the cursor home,
  // so "new" starts at 1,1.
  rig.screen.print("x\fnew");
  EXPECT_EQ(rig.row(1), padded("new"));
  EXPECT_EQ(rig.row(5), padded(""));
  EXPECT_EQ(rig.row(9), padded(""));
  EXPECT_EQ(rig.cursor(), std::make_pair(1, 4));
}

TEST(TextScreenPrint, TheFitTestCountsControlCodes) {
  ServiceRig rig;
  rig.fortyColumns();
  int bells = 0;
  rig.screen.setBell([&bells] { ++bells; });
  rig.screen.locate(5, 35);
  // Seven characters, of which only "ab" take a cell: more than the six columns left.
  rig.screen.print(
      "\a\a\a\a\a"
      "ab");
  // The bells still ring although the whole string has moved on. If control codes were not
  // counted, "ab" would fit into columns 35 and 36 and stay on row 5.
  EXPECT_EQ(bells, 5);
  EXPECT_EQ(rig.row(6).substr(0, 2), "ab");
  EXPECT_EQ(rig.cursor(), std::make_pair(6, 3));
}

// ---- row 25 and the key line ----

TEST(TextScreenKeyLine, RowTwentyFiveIsRedrawnWithCodeZeroInTheClearColours) {
  ServiceRig rig;
  rig.fortyColumns();
  TextScreen& screen = rig.screen;
  screen.setColors(6, 1);
  screen.clearScreen();
  EXPECT_EQ(rig.row(1), padded(""));
  // Clearing treats row 25 apart from the others: rows 1-24 get spaces, row 25 gets code 0, all of
  // them in the clear colours.
  EXPECT_EQ(rig.row(25), std::string(40, '\0'));
  for (int r : {1, 24, 25})
    for (int c : {1, 40}) EXPECT_EQ(rig.attribute(r, c), 0x16) << r << "," << c;

  // Off, row 25 is an ordinary row for locate and print...
  screen.setColors(7, 0);
  screen.locate(25, 1);
  screen.print("row 25");
  EXPECT_EQ(rig.row(25).substr(0, 6), "row 25");
  // ...until the next redraw blanks it; switching the line off when it is off redraws nothing.
  rig.keyboard.setKeyLine(false);
  EXPECT_EQ(rig.row(25).substr(0, 6), "row 25");
  // Assigning a function key redraws row 25 even while the key line is off, and the redraw uses
  // the colours set last, hence 07 rather than 0x16.
  rig.keyboard.setFunctionKey(1, "");
  EXPECT_EQ(rig.row(25), std::string(40, '\0'));
  EXPECT_EQ(rig.attribute(25, 1), 0x07);
}

TEST(TextScreenKeyLine, OnItTakesRowTwentyFiveAwayFromLocate) {
  ServiceRig rig;
  rig.fortyColumns();
  rig.keyboard.setFunctionKey(10, "width 80");
  rig.keyboard.setKeyLine(true);
  EXPECT_TRUE(rig.screen.keyLineOn());
  EXPECT_NE(rig.row(25), std::string(40, '\0'));
  // While the key line is on, row 24 is the last row locate accepts; switching it off blanks row
  // 25 and gives it back.
  EXPECT_EQ(fatalStatus([&] { rig.screen.locate(25, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(fatalStatus([&] { rig.screen.locate(24, 1); }), 0);
  rig.keyboard.setKeyLine(false);
  EXPECT_EQ(rig.row(25), std::string(40, '\0'));
  EXPECT_EQ(fatalStatus([&] { rig.screen.locate(25, 1); }), 0);
}

// ---- locate ----

TEST(TextScreenLocate, RangesOfEveryArgument) {
  // An empty Arg stands for an omitted argument, which differs from passing 0.
  struct Case {
    int width;
    Arg row, column, visible, start, stop;
    bool accepted;
  };
  // Any number is accepted for visibility, even -3 or 7, but start and stop must lie in 0-31. Each
  // is checked when given, so a stop of 32 is refused even with no visibility or start.
  const Case cases[] = {
      {40, 25, 1, {}, {}, {}, true},  {40, 26, 1, {}, {}, {}, false},
      {40, 0, 1, {}, {}, {}, false},  {40, -1, 1, {}, {}, {}, false},
      {40, 1, 40, {}, {}, {}, true},  {40, 1, 41, {}, {}, {}, false},
      {40, 1, 0, {}, {}, {}, false},  {80, 1, 80, {}, {}, {}, true},
      {80, 1, 81, {}, {}, {}, false}, {40, {}, {}, 7, {}, {}, true},
      {40, {}, {}, -3, {}, {}, true}, {40, {}, {}, 1, 0, 31, true},
      {40, {}, {}, 1, 32, {}, false}, {40, {}, {}, 1, -1, {}, false},
      {40, {}, {}, 1, 0, 32, false},  {40, {}, {}, {}, {}, 32, false},
      {40, {}, {}, {}, {}, {}, true},
  };
  for (const Case& c : cases) {
    ServiceRig rig;
    if (c.width == 40) rig.fortyColumns();
    int status =
        fatalStatus([&] { rig.screen.locate(c.row, c.column, c.visible, c.start, c.stop); });
    // Omitted arguments appear as -99 in the failure message, a value no case uses.
    EXPECT_EQ(status, c.accepted ? 0 : kIllegalFunctionCall)
        << c.width << " row " << c.row.value_or(-99) << " column " << c.column.value_or(-99)
        << " start " << c.start.value_or(-99) << " stop " << c.stop.value_or(-99);
  }
}

TEST(TextScreenLocate, VisibilityAndShapeOnlyFromTheThirdArgumentOn) {
  ServiceRig rig;
  rig.fortyColumns();
  TextScreen& screen = rig.screen;
  const Cga& cga = rig.machine.cga;
  ASSERT_TRUE(screen.cursorVisible());  // the mode selection showed it

  screen.locate(16, 1);
  EXPECT_TRUE(cga.cursorVisible());
  // Row 16 of the text screen is row 15 for the adapter, which counts from 0.
  EXPECT_EQ(cga.cursor(0).row, 15);
  EXPECT_EQ(cga.cursor(0).column, 0);

  // A third argument of 0 hides the cursor; later calls that omit it leave that as it is.
  screen.locate(13, 13, 0);
  EXPECT_FALSE(cga.cursorVisible());
  screen.locate(16, 1);
  EXPECT_FALSE(cga.cursorVisible());  // stays hidden
  screen.clearScreen();
  EXPECT_FALSE(cga.cursorVisible());  // clearing does not show it

  screen.locate({}, {}, 2, 3);  // a start without a stop gives a one-line cursor
  EXPECT_TRUE(cga.cursorVisible());
  EXPECT_EQ(cga.cursorStart(), 3);
  EXPECT_EQ(cga.cursorStop(), 3);
  // Omitting visibility while giving a shape keeps the cursor shown and changes just the lines.
  screen.locate({}, {}, {}, 0, 7);
  EXPECT_EQ(cga.cursorStart(), 0);
  EXPECT_EQ(cga.cursorStop(), 7);
  // A stop alone keeps the start set earlier, here 0, unlike a start alone, which also sets the
  // stop.
  screen.locate({}, {}, {}, {}, 5);
  EXPECT_EQ(cga.cursorStart(), 0);
  EXPECT_EQ(cga.cursorStop(), 5);
  EXPECT_EQ(rig.cursor(), std::make_pair(1, 1));  // nothing moved

  // The next mode selection shows it again with the standard shape.
  screen.locate(1, 1, 0);
  // The change from 40 to 80 columns is a new BIOS mode. Asking for the width already in use would
  // select nothing and leave the cursor hidden.
  screen.setWidth(80);
  EXPECT_TRUE(cga.cursorVisible());
  EXPECT_EQ(cga.cursorStart(), 6);
  EXPECT_EQ(cga.cursorStop(), 7);
}

// ---- setScreen and setWidth ----

TEST(TextScreenModes, FromEightyColumnColourTextToFortyColumns) {
  ServiceRig rig(3);
  rig.screen.locate(5, 5);
  rig.screen.print("left over");
  // A burst of 0 chooses BIOS mode 2 instead of 3 at 80 columns. Setting the width afterwards
  // keeps that choice, so 40 columns become mode 0, not 1.
  rig.screen.setScreen(0, 0, 0);
  EXPECT_EQ(rig.screen.biosMode(), 2);
  EXPECT_EQ(rig.screen.width(), 80);
  rig.screen.setWidth(40);
  EXPECT_EQ(rig.screen.biosMode(), 0);
  EXPECT_EQ(rig.screen.width(), 40);
  EXPECT_EQ(rig.machine.cga.mode(), 0);
  EXPECT_EQ(rig.row(5), padded(""));
  std::vector<std::string> expected = {"mode 3", "mode 2", "mode 0"};
  EXPECT_EQ(rig.events(), expected);
}

TEST(TextScreenModes, TheSameBiosModeClearsNothingAndKeepsTheColours) {
  ServiceRig rig(0);
  TextScreen& screen = rig.screen;
  screen.setColors(6, 1);
  screen.locate(5, 5, 0);
  screen.print("kept");
  // Both calls resolve to BIOS mode 0, which is already active, so neither may touch the screen,
  // the colours, the cursor or the event log.
  screen.setScreen(0, 0, 0);
  screen.setWidth(40);
  EXPECT_EQ(rig.row(5), padded("    kept"));
  EXPECT_EQ(screen.printAttribute(), 0x16);
  EXPECT_EQ(screen.clearAttribute(), 0x16);
  // Four characters printed from column 5 leave the cursor on column 9.
  EXPECT_EQ(rig.cursor(), std::make_pair(5, 9));
  EXPECT_FALSE(rig.machine.cga.cursorVisible());
  std::vector<std::string> expected = {"mode 0"};  // the preparation's only
  EXPECT_EQ(rig.events(), expected);
}

TEST(TextScreenModes, ANewBiosModeResetsColoursAndClears) {
  ServiceRig rig;
  rig.fortyColumns();
  TextScreen& screen = rig.screen;
  // The third colour is the border. All three values differ from the defaults, so the checks below
  // can tell a reset from colours that were kept.
  screen.setColors(6, 1, 3);
  screen.locate(5, 5, 0);
  screen.print("gone");

  screen.setScreen(1, 0);
  EXPECT_EQ(screen.biosMode(), 4);
  EXPECT_EQ(screen.width(), 40);
  EXPECT_EQ(screen.printAttribute(), 7);
  // Graphics clears with 0 and prints with 7, whereas the return to text below resets both
  // attributes to 7.
  EXPECT_EQ(screen.clearAttribute(), 0);
  EXPECT_EQ(screen.textForeground(), 7);
  EXPECT_EQ(screen.textBackground(), 0);
  EXPECT_EQ(screen.border(), 0);
  // This value comes from the mode selection; an explicit setColors(0, 1) gives 0x20 instead.
  EXPECT_EQ(rig.machine.cga.colourSelect(), 0x30);  // palette 1 on black
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(rig.cursor(), std::make_pair(1, 1));

  // Gives the graphics colours values other than their defaults, so the checks after the return to
  // text show that they were kept.
  screen.setColors(1, 0);
  screen.setScreen(0);
  EXPECT_EQ(screen.biosMode(), 0);
  EXPECT_EQ(screen.printAttribute(), 7);
  EXPECT_EQ(screen.clearAttribute(), 7);
  EXPECT_EQ(rig.row(5), padded(""));
  for (int r : {1, 25}) EXPECT_EQ(rig.attribute(r, 1), 0x07) << r;
  // The last graphics colours are remembered, not re-applied.
  EXPECT_EQ(screen.graphicsBackground(), 1);
  EXPECT_EQ(screen.palette(), 0);
}

TEST(TextScreenModes, ModeBurstAndPagesChooseTheBiosMode) {
  // The two pages are not examined in refused cases, since the loop moves on after the status
  // check.
  struct Case {
    int width;  // before the call
    Arg mode, burst, active, visual;
    int biosMode;  // -1: refused
    int activePage, visualPage;
  };
  // Burst picks between 0 and 1, 2 and 3, or 4 and 5, but graphics mode 2 is BIOS mode 6 either
  // way. Forty-column text has pages 0-7, eighty-column text 0-3, and graphics page 0 alone. A
  // visual page left out follows the active page when that one is given, so 7 yields 7,7.
  const Case cases[] = {
      {40, 0, 0, 0, {}, 0, 0, 0},    {40, 0, 1, 0, {}, 1, 0, 0},   {80, 0, 0, 0, {}, 2, 0, 0},
      {80, 0, 1, 0, {}, 3, 0, 0},    {40, 1, 0, 0, {}, 4, 0, 0},   {80, 1, 0, 0, {}, 4, 0, 0},
      {40, 1, 1, 0, {}, 5, 0, 0},    {40, 2, 0, 0, {}, 6, 0, 0},   {40, 2, 1, 0, {}, 6, 0, 0},
      {40, 3, 0, 0, {}, -1, 0, 0},   {40, -1, 0, 0, {}, -1, 0, 0}, {40, 1, 0, 1, {}, -1, 0, 0},
      {40, 2, 0, 0, 1, -1, 0, 0},    {40, 0, 0, 7, {}, 0, 7, 7},   {40, 0, 0, 8, {}, -1, 0, 0},
      {40, 0, 0, 0, 8, -1, 0, 0},    {80, 0, 0, 3, 1, 2, 3, 1},    {80, 0, 0, 4, {}, -1, 0, 0},
      {80, 0, 0, 0, 4, -1, 0, 0},    {40, 0, 0, -1, {}, -1, 0, 0}, {40, {}, {}, 2, {}, 0, 2, 2},
      {40, {}, {}, {}, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ServiceRig rig;
    if (c.width == 40) rig.fortyColumns();
    // Starting in BIOS mode 2 matters for the page cases: a request for pages 3,1 then stays
    // within the mode, while a change from mode 3 would put both pages to 0.
    if (c.width == 80) rig.screen.setScreen(0, 0, 0);
    int status = fatalStatus([&] { rig.screen.setScreen(c.mode, c.burst, c.active, c.visual); });
    std::string what = std::to_string(c.width) + " mode " + std::to_string(c.mode.value_or(-9)) +
                       " burst " + std::to_string(c.burst.value_or(-9)) + " pages " +
                       std::to_string(c.active.value_or(-9)) + "," +
                       std::to_string(c.visual.value_or(-9));
    if (c.biosMode < 0) {
      EXPECT_EQ(status, kIllegalFunctionCall) << what;
      continue;
    }
    EXPECT_EQ(status, 0) << what;
    EXPECT_EQ(rig.screen.biosMode(), c.biosMode) << what;
    EXPECT_EQ(rig.machine.cga.mode(), c.biosMode) << what;
    EXPECT_EQ(rig.screen.activePage(), c.activePage) << what;
    EXPECT_EQ(rig.screen.visualPage(), c.visualPage) << what;
    EXPECT_EQ(rig.machine.cga.visualPage(), c.visualPage) << what;
  }
}

TEST(TextScreenModes, PagesChangeOnlyWithinTheMode) {
  ServiceRig rig;
  rig.fortyColumns();
  TextScreen& screen = rig.screen;
  // Printing goes to the active page 1 while page 0 remains on view.
  screen.setScreen(0, 0, 1, 0);
  screen.locate(1, 1);
  screen.print("page one");
  // The adapter's cell takes page, row and column, all counted from 0.
  EXPECT_EQ(rig.machine.cga.cell(1, 0, 0).code, 'p');
  EXPECT_EQ(rig.machine.cga.cell(0, 0, 0).code, ' ');  // the page on view is untouched
  EXPECT_EQ(rig.machine.cga.visualPage(), 0);

  // Omitted pages are the remembered ones, which graphics refuses.
  EXPECT_EQ(fatalStatus([&] { screen.setScreen(1, 0); }), kIllegalFunctionCall);
  // A new BIOS mode puts both pages to 0 whatever was asked.
  screen.setScreen(1, 0, 0);
  // Pages 3 and 2 are valid for 40-column text, so the call is accepted, but leaving graphics is a
  // new BIOS mode and the request for them has no effect.
  screen.setScreen(0, 0, 3, 2);
  EXPECT_EQ(screen.biosMode(), 0);
  EXPECT_EQ(screen.activePage(), 0);
  EXPECT_EQ(screen.visualPage(), 0);
}

TEST(TextScreenModes, ARefusedSetScreenChangesNothing) {
  ServiceRig rig;
  rig.fortyColumns();
  EXPECT_EQ(fatalStatus([&] { rig.screen.setScreen(1, 0, 2); }), kIllegalFunctionCall);
  // The refused request is not remembered: an omitted mode still means text.
  rig.screen.setScreen({}, {}, 0);
  // Had the refused mode 1 been remembered, the call with an omitted mode would have selected
  // graphics, BIOS mode 4.
  EXPECT_EQ(rig.screen.biosMode(), 0);
}

TEST(TextScreenModes, SetWidthSwitchesToTheOtherWidthOfTheMode) {
  struct Case {
    Arg mode, burst;  // setScreen before (from 40-column text)
    int from;
    int columns;
    int to;  // -1: refused
  };
  // Text keeps its burst choice across widths: 0 pairs with 2, and 1 with 3. In graphics, 80
  // columns lead to mode 6 from either 4 or 5, but 40 columns lead from 6 to 4. Widths other than
  // 40 and 80 are refused in text and graphics alike.
  const Case cases[] = {
      {0, 0, 0, 80, 2},  {0, 0, 0, 40, 0}, {0, 1, 1, 80, 3},  {1, 0, 4, 80, 6},
      {1, 0, 4, 40, 4},  {1, 1, 5, 80, 6}, {2, 0, 6, 40, 4},  {2, 0, 6, 80, 6},
      {0, 0, 0, 60, -1}, {0, 0, 0, 0, -1}, {1, 0, 4, 20, -1},
  };
  for (const Case& c : cases) {
    ServiceRig rig;
    rig.fortyColumns();
    rig.screen.setScreen(c.mode, c.burst);
    // Stops the test if the setup did not reach the intended mode, since the width result would
    // then mean nothing.
    ASSERT_EQ(rig.screen.biosMode(), c.from);
    int status = fatalStatus([&] { rig.screen.setWidth(c.columns); });
    std::string what = "mode " + std::to_string(c.from) + " width " + std::to_string(c.columns);
    if (c.to < 0) {
      EXPECT_EQ(status, kIllegalFunctionCall) << what;
      EXPECT_EQ(rig.screen.biosMode(), c.from) << what;
      continue;
    }
    EXPECT_EQ(status, 0) << what;
    EXPECT_EQ(rig.screen.biosMode(), c.to) << what;
    EXPECT_EQ(rig.screen.width(), rig.machine.cga.columns()) << what;
  }
}

TEST(TextScreenModes, SetWidthLeavesAMonochromeModeAlone) {
  ServiceRig rig(7);
  // The request is accepted rather than refused, yet the mode stays as it was.
  EXPECT_EQ(fatalStatus([&] { rig.screen.setWidth(40); }), 0);
  EXPECT_EQ(rig.screen.biosMode(), 7);
}

TEST(TextScreenModes, SetWidthKeepsTheColours) {
  ServiceRig rig;
  rig.fortyColumns();
  rig.screen.setColors(6, 1);
  rig.screen.locate(5, 5);
  rig.screen.print("gone");
  // The width change clears the screen and moves the cursor home like any new BIOS mode, but
  // unlike setScreen it does not reset the colours.
  rig.screen.setWidth(80);
  EXPECT_EQ(rig.screen.printAttribute(), 0x16);
  EXPECT_EQ(rig.screen.clearAttribute(), 0x16);
  EXPECT_EQ(rig.row(5), padded("", 80));
  EXPECT_EQ(rig.attribute(25, 80), 0x16);  // row 25 redrawn in the clear colours
  EXPECT_EQ(rig.cursor(), std::make_pair(1, 1));
}

// ---- setColors ----

TEST(TextScreenColors, TextModeAttributesAndColourSelect) {
  struct Case {
    Arg first, second, third;
    std::uint8_t attribute;
    std::uint8_t colourSelect;
  };
  // Take 20, 9, 3: foreground 20 is 16 + 4, giving the blink bit 0x80 and colour 4; background 9
  // keeps its low three bits, 1, as 0x10, so the attribute is 0x94. The border 3 goes to the
  // colour select register, with 0x10 added because the background is 8 or more. Omitted colours
  // keep their current values.
  const Case cases[] = {
      {6, 1, {}, 0x16, 0x00},  {7, 0, {}, 0x07, 0x00},  {2, {}, {}, 0x02, 0x00},
      {20, 9, 3, 0x94, 0x13},  {15, 8, {}, 0x0F, 0x10}, {31, 15, 15, 0xFF, 0x1F},
      {{}, {}, 5, 0x07, 0x05}, {0, 7, {}, 0x70, 0x00},  {{}, {}, {}, 0x07, 0x00},
  };
  for (const Case& c : cases) {
    ServiceRig rig;
    rig.fortyColumns();
    rig.screen.setColors(c.first, c.second, c.third);
    std::string what = std::to_string(c.first.value_or(-9)) + "," +
                       std::to_string(c.second.value_or(-9)) + "," +
                       std::to_string(c.third.value_or(-9));
    EXPECT_EQ(rig.screen.printAttribute(), c.attribute) << what;
    EXPECT_EQ(rig.screen.clearAttribute(), c.attribute) << what;
    EXPECT_EQ(rig.machine.cga.colourSelect(), c.colourSelect) << what;
  }
}

TEST(TextScreenColors, TextModeRanges) {
  // Just outside the ranges on each side: the foreground runs from 0 to 31, the background and the
  // border from 0 to 15.
  const Arg refused[][3] = {{32, {}, {}}, {-1, {}, {}}, {0, 16, {}},
                            {0, -1, {}},  {0, 0, 16},   {{}, {}, -1}};
  for (const auto& args : refused) {
    ServiceRig rig;
    rig.fortyColumns();
    EXPECT_EQ(fatalStatus([&] { rig.screen.setColors(args[0], args[1], args[2]); }),
              kIllegalFunctionCall)
        << args[0].value_or(-9) << "," << args[1].value_or(-9) << "," << args[2].value_or(-9);
    // In some cases the first colour is valid and a later one is not. The attribute still stays
    // 07, so all arguments must be checked before one is applied.
    EXPECT_EQ(rig.screen.printAttribute(), 0x07);
  }
}

TEST(TextScreenColors, NewColoursApplyToWhatIsClearedAndPrintedAfterwards) {
  ServiceRig rig;
  rig.fortyColumns();
  TextScreen& screen = rig.screen;
  screen.locate(3, 1);
  screen.print("before");
  screen.setColors(6, 1);
  EXPECT_EQ(rig.attribute(3, 1), 0x07);  // the screen is not changed
  screen.clearScreen();
  // Row 25 is included: its code differs from the other rows, but its attribute does not.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 40; ++c) ASSERT_EQ(rig.attribute(r, c), 0x16) << r << "," << c;
  screen.print("brown");
  EXPECT_EQ(rig.row(1), padded("brown"));
  EXPECT_EQ(rig.attribute(1, 1), 0x16);
}

TEST(TextScreenColors, GraphicsBackgroundAndPalette) {
  struct Case {
    Arg before1, before2;  // an earlier setColors, if any
    Arg first, second;
    std::uint8_t colourSelect;
    int background, palette;
  };
  // The register takes the background's low four bits, plus 0x10 if those are 8 or more, plus 0x20
  // for palette 1. An odd second argument means palette 1, so 5 and -1 both select it. For 17, 5
  // the register gets 0x01 + 0x20 = 0x21, while the background is remembered as 17. An omitted
  // argument reuses the earlier value.
  const Case cases[] = {
      {{}, {}, 1, 2, 0x01, 1, 0},   {{}, {}, 0, 1, 0x20, 0, 1},   {{}, {}, 9, 0, 0x19, 9, 0},
      {{}, {}, 15, 3, 0x3F, 15, 1}, {{}, {}, 1, {}, 0x21, 1, 1},  {1, 2, 4, {}, 0x04, 4, 0},
      {4, 0, {}, 1, 0x24, 4, 1},    {{}, {}, 17, 5, 0x21, 17, 1}, {{}, {}, 2, -1, 0x22, 2, 1},
  };
  for (const Case& c : cases) {
    ServiceRig rig;
    rig.fortyColumns();
    rig.screen.setScreen(1, 0);
    // An Arg tests true when it holds a value, even 0, so the earlier call is skipped only if both
    // are omitted.
    if (c.before1 || c.before2) rig.screen.setColors(c.before1, c.before2);
    rig.screen.setColors(c.first, c.second);
    std::string what =
        std::to_string(c.first.value_or(-9)) + "," + std::to_string(c.second.value_or(-9));
    EXPECT_EQ(rig.machine.cga.colourSelect(), c.colourSelect) << what;
    EXPECT_EQ(rig.screen.graphicsBackground(), c.background) << what;
    EXPECT_EQ(rig.screen.palette(), c.palette) << what;
    // Graphics colours go to the register alone; the attributes for printing and clearing stay
    // fixed.
    EXPECT_EQ(rig.screen.clearAttribute(), 0) << what;
    EXPECT_EQ(rig.screen.printAttribute(), 7) << what;
  }
}

TEST(TextScreenColors, GraphicsModeTwoRefusesColours) {
  ServiceRig rig;
  rig.screen.setScreen(2);
  EXPECT_EQ(fatalStatus([&] { rig.screen.setColors(1); }), kIllegalFunctionCall);
  // Even a call without arguments is refused here, although text mode accepts one and changes
  // nothing.
  EXPECT_EQ(fatalStatus([&] { rig.screen.setColors(); }), kIllegalFunctionCall);
}

// ---- graphics mode 1 ----

// The 40-column screen in graphics mode 1, every pixel painted with `pixel(x, y)`.
Cga& paintedGraphics(ServiceRig& rig, int (*pixel)(int x, int y)) {
  rig.fortyColumns();
  // The mode has to be selected before painting, because the selection clears the picture. No
  // colours are set, so the register still holds the selection's default.
  rig.screen.setScreen(1, 0);
  Cga& cga = rig.machine.cga;
  for (int y = 0; y < Cga::kPictureHeight; ++y)
    for (int x = 0; x < cga.pictureWidth(); ++x) cga.setPixel(x, y, pixel(x, y));
  return cga;
}

TEST(TextScreenGraphics, TextIsDrawnInPixelValueThreeOverTheWholeCell) {
  ServiceRig rig;
  // A background of 1 reveals both effects of printing: lit pixels become 3 and unlit ones are
  // overwritten with 0.
  Cga& cga = paintedGraphics(rig, [](int, int) { return 1; });
  rig.screen.locate(2, 3);
  rig.screen.print("A");

  const std::uint8_t* glyph = fontGlyph('A');
  for (int line = 0; line < 8; ++line)
    for (int bit = 0; bit < 8; ++bit) {
      // Each glyph byte is one pixel line with its leftmost pixel in bit 0x80. Row 2, column 3
      // starts at x = (3 - 1) * 8 = 16 and y = 8.
      int expected = (glyph[line] & (0x80 >> bit)) ? 3 : 0;
      EXPECT_EQ(cga.pixel(16 + bit, 8 + line), expected) << bit << "," << line;
    }
  // Its neighbours are untouched.
  EXPECT_EQ(cga.pixel(15, 8), 1);
  EXPECT_EQ(cga.pixel(24, 8), 1);
  EXPECT_EQ(cga.pixel(16, 7), 1);
  EXPECT_EQ(cga.pixel(16, 16), 1);
  EXPECT_EQ(rig.cursor(), std::make_pair(2, 4));
}

TEST(TextScreenGraphics, ScrollMovesTheUpperPictureByEightLinesAndKeepsRowTwentyFive) {
  ServiceRig rig;
  // The pattern uses values 1 to 3 and never 0, so blanked lines stand out. It repeats every 3
  // lines, and as 8 is not a multiple of 3, a picture that failed to move would not match.
  Cga& cga = paintedGraphics(rig, [](int x, int y) { return (y + x / 8) % 3 + 1; });
  rig.screen.locate(24, 1);
  rig.screen.print("\r");

  for (int y = 0; y < 200; ++y) {
    int source = y < 184 ? y + 8 : y;
    for (int x : {0, 9, 161, 319}) {
      int expected = (y >= 184 && y < 192) ? 0 : (source + x / 8) % 3 + 1;
      ASSERT_EQ(cga.pixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(rig.cursor(), std::make_pair(24, 1));
}

TEST(TextScreenGraphics, ClearingBlanksEveryPixelAndRowTwentyFiveToo) {
  ServiceRig rig;
  Cga& cga = paintedGraphics(rig, [](int, int) { return 2; });
  rig.screen.setColors(1, 0);
  rig.screen.clearScreen();
  // Samples the picture instead of reading each pixel; the last line tested is 196, which lies in
  // row 25.
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 320; x += 13) ASSERT_EQ(cga.pixel(x, y), 0) << x << "," << y;
  EXPECT_EQ(cga.colourSelect(), 0x01);  // the background stays
}

// ---- the platform's preparation and the start mode ----

TEST(TextScreenPrepare, LaunchModeBecomesTextOfTheSameWidth) {
  struct Case {
    int launch;
    int mode;
    int width;
  };
  // Text modes 0-3 stay as they are. Graphics modes turn into burst-off text of their own width: 4
  // and 5 become 0, and 6 becomes 2.
  for (const Case& c : {Case{0, 0, 40}, Case{1, 1, 40}, Case{2, 2, 80}, Case{3, 3, 80},
                        Case{4, 0, 40}, Case{5, 0, 40}, Case{6, 2, 80}}) {
    ServiceRig rig(c.launch);
    TextScreen& screen = rig.screen;
    EXPECT_EQ(screen.biosMode(), c.mode) << c.launch;
    // The start mode is the text mode after this conversion, not the launch mode, so a program
    // launched in mode 4 is later restored to mode 0.
    EXPECT_EQ(screen.startMode(), c.mode) << c.launch;
    EXPECT_EQ(screen.width(), c.width) << c.launch;
    EXPECT_EQ(rig.machine.cga.mode(), c.mode) << c.launch;
    EXPECT_EQ(rig.events().front(), "mode " + std::to_string(c.mode)) << c.launch;
    // Preparation leaves the cursor hidden, unlike later mode selections, which show it.
    EXPECT_FALSE(rig.machine.cga.cursorVisible()) << c.launch;
    EXPECT_EQ(rig.cursor(), std::make_pair(1, 1)) << c.launch;
    EXPECT_EQ(screen.printAttribute(), 7) << c.launch;
    EXPECT_EQ(screen.clearAttribute(), 7) << c.launch;
    EXPECT_FALSE(screen.keyLineOn()) << c.launch;
    EXPECT_EQ(rig.row(25), std::string(c.width, '\0')) << c.launch;
    EXPECT_EQ(rig.row(1), std::string(c.width, ' ')) << c.launch;
  }
}

TEST(TextScreenPrepare, RestoreStartModeOnlyWhenTheModeDiffers) {
  ServiceRig rig(3);
  rig.screen.locate(4, 4);
  rig.screen.print("same mode");
  rig.screen.restoreStartMode();
  EXPECT_EQ(rig.row(4).substr(3, 9), "same mode");
  // The single event is the preparation's, so restoring an unchanged mode selected nothing and the
  // text survived.
  EXPECT_EQ(rig.events().size(), 1u);

  rig.fortyColumns();
  rig.screen.print("forty");
  // The mode is now 0 while the start mode is 3, so this call selects mode 3 again, which clears
  // the screen and moves the cursor home.
  rig.screen.restoreStartMode();
  EXPECT_EQ(rig.screen.biosMode(), 3);
  EXPECT_EQ(rig.machine.cga.mode(), 3);
  EXPECT_EQ(rig.row(1), padded("", 80));
  EXPECT_EQ(rig.cursor(), std::make_pair(1, 1));
  EXPECT_EQ(rig.events().back(), "mode 3");
}

}  // namespace
}  // namespace tupix
