/*
 * Runs the end-of-program work on a simulated machine and checks what it leaves behind: screen
 * rows, display mode, cursor, interrupt vectors, open files and the event log. Each test builds
 * its own ServiceRig, puts the screen into a known state, then hands a ProgramEnd to finish or
 * calls endOfProgram directly. Fatal ends come from a helper that captures the end raised by
 * fatalError, so that finish can report it.
 */
#include "services/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "services/fatal_error.h"
#include "support/harness.h"

namespace tupix {
namespace {

using harness::endOf;
using harness::padded;
using harness::ServiceRig;
using harness::TempDir;

// endOf yields an optional end; dereferencing it directly is valid because fatalError ends the
// program instead of returning.
ProgramEnd fatal(ErrorCode code, Location where) {
  return *endOf([&] { fatalError(code, where); });
}

TEST(FatalReport, MessageOnTheRowAfterALineEndInTheCurrentColours) {
  // As after "Please wait..." in green on the 40-column screen.
  ServiceRig rig(3);
  rig.fortyColumns();
  rig.screen.setColors(2);
  rig.screen.locate(13, 13, 0);
  rig.screen.printLine("Please wait...");

  // printLine has left the cursor on row 14. The report starts with a line end of its own, so row
  // 14 stays blank and the message lands on row 15.
  ProgramEnd result = rig.cw.platform.finish(fatal(ErrorCode::FileNotFound, {0x0A1C, 0x02E4}));
  EXPECT_EQ(result.kind, ProgramEnd::Kind::Fatal);
  EXPECT_EQ(result.status, 53);
  EXPECT_EQ(rig.row(13), padded("            Please wait..."));
  EXPECT_EQ(rig.row(14), padded(""));
  EXPECT_EQ(rig.row(15), padded("File not found at address 0A1C:02E4"));
  // The message is 14 + 12 + 9 = 35 characters long, so the loop covers its cells alone; 0x02 is
  // the green set before the end.
  for (int c = 1; c <= 35; ++c) EXPECT_EQ(rig.attribute(15, c), 0x02) << c;
  // The display mode is not restored after a fatal error.
  EXPECT_EQ(rig.machine.cga.mode(), 0);
  // The end-of-program work still shows the cursor and puts Ctrl-Break back.
  EXPECT_TRUE(rig.machine.cga.cursorVisible());
  EXPECT_EQ(rig.machine.cga.cursorStart(), 6);
  EXPECT_EQ(rig.machine.cga.cursorStop(), 7);
  EXPECT_FALSE(rig.machine.vectors.ctrlBreakInert);

  std::vector<std::string> events = rig.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "fatal File not found");
  EXPECT_EQ(events.back(), "exit 53");
}

TEST(FatalReport, LongMessageWrapsAndTheBottomRowScrolls) {
  ServiceRig rig(3);
  rig.fortyColumns();
  rig.screen.locate(23, 1);
  rig.screen.print("last words");
  rig.cw.platform.finish(fatal(ErrorCode::IllegalFunctionCall, {0x0D2F, 0x0165}));
  // Line end to row 24, 42 characters wrap once and the closing line end scrolls: the report
  // ends on rows 22-23, then the end-of-program line end scrolls once more.
  EXPECT_EQ(rig.row(20), padded("last words"));
  // The 21 characters of the message, 12 of " at address " and 7 of the address fill all 40
  // columns; the last two digits wrap.
  EXPECT_EQ(rig.row(21), "Illegal function call at address 0D2F:01");
  EXPECT_EQ(rig.row(22), padded("65"));
  EXPECT_EQ(rig.row(23), padded(""));
  EXPECT_EQ(rig.cursor(), std::make_pair(24, 1));
}

TEST(FatalReport, InGraphicsTheReportIsDrawnAndTheModeStays) {
  ServiceRig rig(3);
  rig.fortyColumns();
  rig.screen.setScreen(1, 0);
  rig.screen.setColors(1, 0);
  rig.cw.platform.finish(fatal(ErrorCode::Overflow, {0x1234, 0xABCD}));
  const Cga& cga = rig.machine.cga;
  EXPECT_EQ(cga.mode(), 4);
  EXPECT_EQ(cga.colourSelect(), 0x01);
  // "Overflow" on row 2 (y 8-15) in pixel value 3; row 1 stays blank.
  int lit = 0, other = 0;
  // Covers text rows 1 to 3, so a report drawn one row too high or too low trips the blank check.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 320; ++x) {
      int value = cga.pixel(x, y);
      if (value == 3 && y >= 8 && y < 16) ++lit;
      if (value != 0 && value != 3) ++other;
      if (y < 8 || y >= 16) {
        ASSERT_EQ(value, 0) << x << "," << y;
      }
    }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(other, 0);
}

TEST(EndOfProgram, RestoresTheStartModeWhenItDiffers) {
  TempDir dir;
  dir.write("DATA", "x");
  ServiceRig rig(3, dir.path());
  // This handle is still open when the program ends, so the zero openCount below shows that finish
  // closes files.
  ASSERT_GE(rig.machine.dos.open("DATA").handle, 0);
  rig.keyboard.disableBreakKeys();
  rig.fortyColumns();
  rig.screen.locate(5, 5, 0);
  rig.screen.print("gone");

  ProgramEnd result = rig.cw.platform.finish(ProgramEnd::exit(0));
  EXPECT_EQ(result.kind, ProgramEnd::Kind::Exit);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(rig.machine.cga.mode(), 3);
  EXPECT_EQ(rig.row(5), padded("", 80));
  EXPECT_EQ(rig.cursor(), std::make_pair(1, 1));
  EXPECT_TRUE(rig.machine.cga.cursorVisible());
  EXPECT_EQ(rig.machine.dos.openCount(), 0u);
  EXPECT_FALSE(rig.machine.vectors.ctrlBreakInert);
  EXPECT_TRUE(rig.machine.vectors.printScreenInert);  // never put back
  EXPECT_EQ(rig.events().back(), "exit 0");
}

TEST(EndOfProgram, KeepsTheScreenWhenTheModeIsTheStartMode) {
  ServiceRig rig(0);
  rig.screen.locate(13, 13, 0);
  rig.screen.printLine("Please wait...");
  rig.cw.platform.finish(ProgramEnd::exit(0));
  EXPECT_EQ(rig.machine.cga.mode(), 0);
  EXPECT_EQ(rig.row(13), padded("            Please wait..."));
  EXPECT_EQ(rig.cursor(), std::make_pair(15, 1));  // the platform's line end
  EXPECT_TRUE(rig.machine.cga.cursorVisible());
  // The one mode event comes from the rig's preparation; a second would mean that the start mode
  // was selected again, which clears the screen.
  std::vector<std::string> expected = {"mode 0", "exit 0"};
  EXPECT_EQ(rig.events(), expected);
}

TEST(EndOfProgram, SwitchesTheKeyLineOffAndSilencesTheMusic) {
  ServiceRig rig(0);
  int stops = 0;
  rig.cw.platform.setMusicStop([&stops] { ++stops; });
  rig.keyboard.setKeyLine(true);
  rig.cw.platform.endOfProgram(true);
  EXPECT_FALSE(rig.screen.keyLineOn());
  // Once switched off, row 25 holds character code 0 rather than blanks.
  EXPECT_EQ(rig.row(25), std::string(40, '\0'));
  EXPECT_EQ(stops, 1);
}

}  // namespace
}  // namespace tupix
