/*
 * Runs the introduction in-process against a temporary folder and a fixed key list, then checks
 * where it stopped, what the screen shows and which events it traced. Most tests build an Intro,
 * which writes the script before the program object is made, call run() once, and read the state
 * left behind. When the keys run out at a wait, the run ends as Idle, so scriptPos tells which
 * entry the last wait stands on. The directions screen comes first and takes one key itself, so
 * the first "+" brings up the first page and later ones turn pages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/font.h"
#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

using harness::expectStartUpReport;
using harness::padded;
using harness::ProgramRun;
using harness::TempDir;

// Script lines joined with the DOS line end.
std::string script(std::initializer_list<std::string_view> lines) {
  // An empty element becomes a bare line end and so still takes up one entry of the script.
  std::string out;
  for (std::string_view line : lines) out.append(line).append("\r\n");
  return out;
}

std::string script(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out.append(line).append("\r\n");
  return out;
}

// A script of code lines without a scene: every "+" moves the page on by one line.
std::string codesOnly(int lines) {
  // The "*" becomes entry lines + 1, so codesOnly(70) holds codes at 1 to 70 and its end mark at
  // 71.
  std::vector<std::string> all(static_cast<std::size_t>(lines), "10");
  all.emplace_back("*");
  return script(all);
}

// The trailing space lets a caller append one more key directly: keys("+", 2) + "-" gives "+ + -".
// Zero times gives an empty string.
std::string keys(std::string_view key, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out.append(key).append(" ");
  return out;
}

// The introduction run in a folder with its script and, unless left out, the practice lab.
struct Intro {
  // The folder is filled while run is being initialised, so the script is in place before the
  // program object exists.
  Intro(std::string_view data, std::string_view keyList, bool withModule = true)
      : run(keyList, prepare(dir, data, withModule)) {}
  static std::filesystem::path prepare(const TempDir& folder, std::string_view data,
                                       bool withModule) {
    harness::writeCourseware(folder, data);
    if (withModule) folder.write("NUMO.EXE", "#!/bin/sh\nexit 0\n", 0755);
    return folder.path();
  }
  // Must stay declared before run: members are initialised in this order, and run's initialiser
  // already writes into dir. Destruction goes the other way, so the folder outlives the program
  // that uses it.
  TempDir dir;
  ProgramRun run;
};

// The character whose glyph a cell of graphics mode 1 shows ('?' for none).
char graphicsCell(const Cga& cga, int row, int column) {
  // One byte per pixel line, leftmost pixel in the top bit: a cell lit only at its left edge gives
  // 0x80 in all eight bytes. Any non-zero colour counts as lit. Row and column count from 0 here.
  std::array<std::uint8_t, 8> bits{};
  for (int line = 0; line < 8; ++line)
    for (int bit = 0; bit < 8; ++bit)
      if (cga.pixel(column * 8 + bit, row * 8 + line) != 0) bits[line] |= 0x80 >> bit;
  // Printable characters first, so that a blank cell reads as a space.
  for (int i = 0; i < 256; ++i) {
    // Starts at code 32 and wraps round, so codes 0 to 31 are tried last (i = 224 gives 0). Where
    // two codes share a glyph, the first in this order wins.
    auto code = static_cast<std::uint8_t>((i + 32) % 256);
    if (std::memcmp(fontGlyph(code), bits.data(), bits.size()) == 0) return static_cast<char>(code);
  }
  return '?';
}

// A screen row as text, in text modes and in graphics mode 1 alike.
std::string screenRow(const ProgramRun& run, int r) {
  // Rows count from 1, as in run.row(); only the call to graphicsCell shifts to its count from 0.
  const Cga& cga = run.machine.cga;
  if (cga.isText()) return run.row(r);
  std::string out;
  for (int c = 0; c < cga.columns(); ++c) out += graphicsCell(cga, r - 1, c);
  return out;
}

// Counts exact matches of the whole event text, so "wait" doesn't match a longer event that
// contains it.
std::size_t count(const std::vector<std::string>& events, std::string_view event) {
  return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
}

const std::string kBlankRow(40, ' ');

TEST(Viewer, DirectionsScreen) {
  Intro intro(script({"1", "*"}), "");
  ProgramRun& run = intro.run;
  EXPECT_EQ(run.run().kind, ProgramEnd::Kind::Idle);
  EXPECT_EQ(run.machine.cga.mode(), 0);
  // The frame's sides stand in columns 4 and 36: three blanks, the bar, 31 blanks, the bar.
  std::string side = "   \xBA" + std::string(31, ' ') + "\xBA";
  EXPECT_EQ(run.row(5), padded("   \xC9" + std::string(31, '\xCD') + "\xBB"));
  for (int r : {6, 7, 8, 10, 12, 14, 16, 17, 18}) EXPECT_EQ(run.row(r), padded(side)) << r;
  EXPECT_EQ(run.row(19), padded("   \xC8" + std::string(31, '\xCD') + "\xBC"));
  struct Caption {
    int row, column;
    std::string_view text;
  };
  for (const Caption& c :
       {Caption{9, 15, "DIRECTIONS"}, Caption{11, 8, "Press  +  to advance page"},
        Caption{13, 7, "Press  -  for previous page"},
        Caption{15, 7, "Press Esc to return to menu"}}) {
    std::string expected = padded(side);
    // Caption columns count from 1 and string offsets from 0, so column 15 overwrites from offset
    // 14. The frame around the caption stays part of the comparison.
    expected.replace(static_cast<std::size_t>(c.column - 1), c.text.size(), c.text);
    EXPECT_EQ(run.row(c.row), expected) << c.text;
  }
  for (int r : {1, 4, 20, 24}) EXPECT_EQ(run.row(r), kBlankRow) << r;
  for (int c = 1; c <= 40; ++c) EXPECT_EQ(run.attribute(13, c), 0x07) << c;
  EXPECT_FALSE(run.machine.cga.cursorVisible());
  // No script entry has been used yet, but the file is already open; -1 is the value it has once
  // closed.
  EXPECT_EQ(run.cw.scriptPos, 0);
  EXPECT_NE(run.cw.scriptFile, -1);
  EXPECT_EQ(run.cw.captionTable[3].text, "Press Esc to return to menu");
  EXPECT_EQ(run.cw.captionTable[3].column, 7);
}

// Entries 1-7: 1, 31 characters, 6 characters, 2, 37 characters, 7, "*".
TEST(Viewer, SevenLineExampleKeyByKey) {
  // 31 + 6 = 37 characters fit in one 40-column row, so both texts of the first page are expected
  // side by side on row 16.
  const std::string first(31, 'a'), second(6, 'b'), third(37, 'c');
  const std::string data = script({"1", first, second, "2", third, "7", "*"});
  struct Step {
    std::string keys;
    int scriptPos;
    std::string row16;  // what the page has printed from column 1
  };
  // At the directions screen "-" moves on just as "+" does. At entry 4 it shows the first page
  // again and comes back to 4, so "+ - +" reaches 6 as "+ +" would.
  for (const Step& step : {Step{"+", 4, first + second}, Step{"+ -", 4, first + second},
                           Step{"- a", 4, first + second}, Step{"+ - +", 6, third}}) {
    Intro intro(data, step.keys);
    ProgramRun& run = intro.run;
    EXPECT_EQ(run.run().kind, ProgramEnd::Kind::Idle) << step.keys;
    EXPECT_EQ(run.cw.scriptPos, step.scriptPos) << step.keys;
    EXPECT_EQ(run.machine.cga.mode(), 4) << step.keys;
    EXPECT_EQ(screenRow(run, 16).substr(0, step.row16.size()), step.row16) << step.keys;
    // The cursor stays where the run left it, hidden.
    Cga::Cursor cursor = run.machine.cga.cursor(0);
    // The cursor counts from 0: row 15 is screen row 16, and after 37 characters the column is 37.
    EXPECT_EQ(cursor.row, 15) << step.keys;
    EXPECT_EQ(cursor.column, static_cast<int>(step.row16.size())) << step.keys;
    EXPECT_FALSE(run.machine.cga.cursorVisible());
    // Script entries count from 1; index 0 stays empty.
    EXPECT_EQ(run.cw.scriptLines[0], "");
    EXPECT_EQ(run.cw.scriptLines[7], "*");
  }

  // Code 7 closes the script and hands over to the practice lab.
  Intro done(data, "+ - + +");
  ProgramEnd end = done.run.run();
  EXPECT_EQ(end.kind, ProgramEnd::Kind::HandOver);
  EXPECT_EQ(end.moduleName, "NUMO.EXE");
  EXPECT_EQ(done.run.cw.scriptFile, -1);
  EXPECT_EQ(done.run.cw.scriptPos, 6);
  EXPECT_TRUE(done.run.traced("handover NUMO.EXE"));
}

TEST(Viewer, EscAtAWaitLeadsToTheMenu) {
  // Esc is tried at the directions screen, after the first page and after the second. From each
  // the script must be closed and the menu shown in text mode.
  for (std::string_view keyList : {"esc", "+ esc", "+ - + esc"}) {
    Intro intro(script({"1", "text", "2", "more", "7", "*"}), keyList);
    ProgramRun& run = intro.run;
    EXPECT_EQ(run.run().kind, ProgramEnd::Kind::Idle) << keyList;
    EXPECT_EQ(run.cw.scriptFile, -1) << keyList;
    EXPECT_EQ(run.machine.cga.mode(), 0) << keyList;
    EXPECT_EQ(run.row(9).substr(13, 12), "Introduction") << keyList;
    EXPECT_EQ(run.row(23).substr(8, 6), "Press ") << keyList;
  }
}

TEST(Viewer, MinusByPositionAtTheWait) {
  // With a code line on every entry, a page moves on by one line: the first page waits at 2.
  const std::string data = codesOnly(70);
  struct Case {
    int position;  // where the wait stands
    int after;     // where "-" leaves the next wait
  };
  // Expected results by range: from 0 to 8 the first page comes again, 9, 10, 12 and 18 move
  // forward by one, and 11 stays put. 19 to 27 return to the first page, while 28 and 40 go back
  // by 18, to 10 and 22.
  for (const Case& c : {Case{0, 2}, Case{2, 2}, Case{5, 2}, Case{8, 2}, Case{9, 10}, Case{10, 11},
                        Case{11, 11}, Case{12, 13}, Case{18, 19}, Case{19, 2}, Case{20, 2},
                        Case{27, 2}, Case{28, 10}, Case{40, 22}}) {
    // The first "+" leads to entry 2 and each further one adds 1, so position p takes p - 1
    // presses: 5 needs four. Position 0 is the directions screen and needs none.
    Intro intro(data, keys("+", c.position == 0 ? 0 : c.position - 1) + "-");
    ProgramRun& run = intro.run;
    run.run();
    EXPECT_EQ(run.cw.scriptPos, c.after) << c.position;
    EXPECT_EQ(run.events().back(), "exit 0");
  }
  // At 11 the "-" is read and the wait goes on.
  Intro intro(data, keys("+", 10) + "- +");
  intro.run.run();
  std::vector<std::string> events = intro.run.events();
  // 2d is the code of "-". Seeing it once proves the key was taken at 11, not left unread, before
  // the "+" moved on to 12.
  EXPECT_EQ(count(events, "key 2d"), 1u);
  EXPECT_EQ(intro.run.cw.scriptPos, 12);
}

TEST(Viewer, OtherKeysAreIgnoredAtAWait) {
  // Only the two "+" count: the first leads from the directions screen to entry 2, the second to
  // 3.
  Intro intro(codesOnly(20), "a up f1 f10 ctrl-break enter space 9 + x f2 +");
  intro.run.run();
  EXPECT_EQ(intro.run.cw.scriptPos, 3);
  EXPECT_EQ(intro.run.cw.pageKey, "");
}

TEST(Viewer, TextRunsPrintBackToBack) {
  // 20 characters don't fit in the 10 columns left after the 30, so they start a new row. The full
  // row of 40 leaves no blank row after it, and the empty entry adds nothing between "ddddd" and
  // "e".
  Intro intro(script({"10", std::string(30, 'a'), std::string(20, 'b'), std::string(40, 'c'),
                      std::string(5, 'd'), "", "e", "10", "*"}),
              "+");
  ProgramRun& run = intro.run;
  run.run();
  EXPECT_EQ(run.cw.scriptPos, 8);
  EXPECT_EQ(screenRow(run, 16), padded(std::string(30, 'a')));
  EXPECT_EQ(screenRow(run, 17), padded(std::string(20, 'b')));
  EXPECT_EQ(screenRow(run, 18), std::string(40, 'c'));
  EXPECT_EQ(screenRow(run, 19), padded("ddddde"));
  for (int r : {1, 15, 20, 23, 24, 25}) EXPECT_EQ(screenRow(run, r), kBlankRow) << r;
}

TEST(Viewer, AClearLineKeepsOnlyTheTextAfterIt) {
  // Different spellings of exactly 9. They clear in the middle of a run, so a single "+" carries
  // on past entry 4 to the code at 7.
  for (std::string_view clear : {"9", " 9", "09", "+9", "9.0"}) {
    Intro intro(script({"10", "gone", std::string(50, 'g'), clear, "kept", "too", "10", "*"}), "+");
    ProgramRun& run = intro.run;
    run.run();
    EXPECT_EQ(run.cw.scriptPos, 7) << clear;
    EXPECT_EQ(screenRow(run, 16), padded("kepttoo")) << clear;
    for (int r = 17; r <= 24; ++r) EXPECT_EQ(screenRow(run, r), kBlankRow) << clear << r;
  }
}

TEST(Viewer, CodesEightAndNinePassOverTheNextLine) {
  // Unlike an exact 9, these end the page: the first "+" waits at entry 3. The second skips entry
  // 4, prints entry 5 and waits at 6.
  for (std::string_view code : {"8", "9.2", "8.5", "9.4"}) {
    Intro intro(script({"10", "first page", code, "never shown", "shown", "10", "*"}), "+ +");
    ProgramRun& run = intro.run;
    run.run();
    EXPECT_EQ(run.cw.scriptPos, 6) << code;
    EXPECT_EQ(screenRow(run, 16), padded("shown")) << code;
    for (int r = 17; r <= 24; ++r) EXPECT_EQ(screenRow(run, r), kBlankRow) << code << r;
  }
}

TEST(Viewer, CodesWithoutAScene) {
  // Values that round to something from 0 to 255: 0.3, -0.4 and 3E-39 to 0, 255.4 to 255. They
  // draw nothing above the text, which starts at row 16.
  for (std::string_view code : {"0.3", "-0.4", "10", "255", "3E-39", "&HFF", "255.4"}) {
    Intro intro(script({code, "after the code", "10", "*"}), "+");
    ProgramRun& run = intro.run;
    EXPECT_EQ(run.run().kind, ProgramEnd::Kind::Idle) << code;
    EXPECT_EQ(run.cw.scriptPos, 3) << code;
    EXPECT_EQ(screenRow(run, 16), padded("after the code")) << code;
    for (int r = 1; r <= 15; ++r) EXPECT_EQ(screenRow(run, r), kBlankRow) << code << r;
  }
}

TEST(Viewer, BadLinesAreFatal) {
  struct Case {
    std::string_view line;
    int status;
    std::string_view message;
  };
  // Values that fit 16 bits but fall outside 0 to 255 give status 5; &HFFFF is -1 as a signed
  // 16-bit number. 32768 and &H10000 no longer fit 16 bits, and those give status 6. -0.5 is
  // refused where -0.4 is still accepted.
  for (const Case& c :
       {Case{"-1", 5, "Illegal function call"}, Case{"-0.5", 5, "Illegal function call"},
        Case{"256", 5, "Illegal function call"}, Case{"&HFFFF", 5, "Illegal function call"},
        Case{"32768", 6, "Overflow"}, Case{"1E39", 6, "Overflow"},
        Case{"&H10000", 6, "Overflow"}}) {
    Intro intro(script({"10", "text", c.line, "7", "*"}), "+ +");
    ProgramRun& run = intro.run;
    ProgramEnd end = run.run();
    EXPECT_EQ(end.kind, ProgramEnd::Kind::Fatal) << c.line;
    EXPECT_EQ(end.status, c.status) << c.line;
    EXPECT_EQ(end.message, c.message) << c.line;
    EXPECT_TRUE(run.traced("fatal " + std::string(c.message))) << c.line;
  }
}

TEST(Viewer, APageThatReachesSixtyFourEndsWithoutAWait) {
  struct Case {
    int codeAt;  // the code line that ends the second run of the first page
    ProgramEnd::Kind end;
  };
  for (const Case& c : {Case{63, ProgramEnd::Kind::Idle}, Case{64, ProgramEnd::Kind::HandOver},
                        Case{90, ProgramEnd::Kind::HandOver}}) {
    std::vector<std::string> lines = {"10"};
    // Odd entries are empty and even ones hold a word, so nothing before codeAt can be taken for a
    // code. Even for 90 that is 44 words of 4 characters, less than five rows.
    for (int i = 2; i < c.codeAt; ++i) lines.push_back(i % 2 ? "" : "line");
    lines.emplace_back("10");
    lines.emplace_back("*");
    Intro intro(script(lines), "+");
    ProgramRun& run = intro.run;
    EXPECT_EQ(run.run().kind, c.end) << c.codeAt;
    // The position isn't cut off at 64: with the code at 90 the run goes on to 90 before the
    // introduction ends.
    EXPECT_EQ(run.cw.scriptPos, c.codeAt) << c.codeAt;
    // The directions screen is waited on; the page only when it stops before 64.
    std::size_t waits = count(run.events(), "wait");
    EXPECT_EQ(waits, c.end == ProgramEnd::Kind::Idle ? 2u : 1u) << c.codeAt;
  }
}

TEST(Viewer, ARunStopsAtTheEndOfTheTable) {
  // No code line at all: the first page runs through every entry, then the introduction ends.
  Intro intro(script({"only text", "*"}), "+");
  ProgramEnd end = intro.run.run();
  EXPECT_EQ(end.kind, ProgramEnd::Kind::HandOver);
  EXPECT_EQ(count(intro.run.events(), "wait"), 1u);
}

TEST(Viewer, EndShowsPleaseWaitBeforeTheHandOver) {
  // Without the practice lab the hand-over fails, which leaves the last screen standing.
  Intro intro(script({"10", "text", "7", "*"}), "+ +", false);
  ProgramRun& run = intro.run;
  ProgramEnd end = run.run();
  EXPECT_EQ(end.status, 53);
  EXPECT_EQ(run.cw.scriptFile, -1);
  EXPECT_EQ(run.machine.cga.mode(), 4);
  // The waiting notice is still there because the failed start only adds its report at row 15; the
  // page's own text on row 16 is gone.
  EXPECT_EQ(screenRow(run, 13), padded("            Please wait..."));
  EXPECT_EQ(screenRow(run, 15), padded("File not found at address 0A1C:02E4"));
  EXPECT_EQ(screenRow(run, 16), kBlankRow);
}

TEST(Viewer, TheStoppingKeyOfTheAnimationPagesAtFortySeven) {
  struct Case {
    std::string animationKey;
    int after;
  };
  // 46 pages bring the wait to 47, where a pass may start without one.
  for (const Case& c :
       {Case{"+", 48}, Case{"-", 29}, Case{"x", 47}, Case{"\x1b", 47}, Case{"", 47}}) {
    Intro intro(codesOnly(70), keys("+", 46));
    ProgramRun& run = intro.run;
    // Set by hand before the run, since a script of plain "10" codes shows no scene that could
    // leave a key here.
    run.cw.animationKey = c.animationKey;
    run.run();
    EXPECT_EQ(run.cw.scriptPos, c.after) << c.animationKey;
    EXPECT_EQ(run.cw.scriptFile != -1, true) << c.animationKey;
  }
}

TEST(Viewer, SixtyFourLineScriptPagedToItsEnd) {
  // Pages of a code line and two text lines; the last page's run reaches 64.
  std::vector<std::string> lines;
  // Codes fall on 1, 4, 7 and so on up to 64. After k presses the wait stands at 3k + 1: the 20th
  // reaches 61, and the 21st runs to 64 and ends. With the directions screen that makes 21 waits.
  for (int i = 1; i <= 64; ++i)
    lines.push_back(i % 3 == 1 ? "10" : "Line " + std::to_string(i) + " of the script.");
  lines.emplace_back("*");
  Intro intro(script(lines), keys("+", 21));
  ProgramEnd end = intro.run.run();
  EXPECT_EQ(end.kind, ProgramEnd::Kind::HandOver);
  EXPECT_EQ(intro.run.cw.scriptPos, 64);
  EXPECT_EQ(count(intro.run.events(), "wait"), 21u);
}

TEST(Viewer, ScriptFailuresAtStart) {
  struct Case {
    std::string name;
    std::optional<std::string> data;  // nothing: no file
    int status;
    std::string report;
  };
  std::string tooLong;
  // 501 codes and the "*" make 502 entries, more than the table takes, so reading fails before the
  // end mark is stored.
  for (int i = 0; i < 501; ++i) tooLong += "10\r\n";
  tooLong += "*\r\n";
  for (const Case& c :
       {Case{"missing", std::nullopt, 53, "File not found at address 0B40:0036"},
        Case{"empty", "", 62, "Input past end at address 0B40:0061"},
        Case{"no star", "1\r\ntext\r\n", 62, "Input past end at address 0B40:0061"},
        Case{"too long", tooLong, 9, "Subscript out of range at address 0B40:0074"}}) {
    // The folder is filled by hand because Intro always writes a script, and the first case needs
    // none. An empty DATA is a different case: it opens, but the first read finds nothing.
    TempDir dir;
    harness::writePictures(dir);
    if (c.data) dir.write("DATA", *c.data);
    ProgramRun run("+", dir.path());
    expectStartUpReport(run, run.run(), c.status, c.report, c.name);
  }
}

TEST(Viewer, ScriptNameIgnoresLetterCaseAndReadFaultsAreMediaErrors) {
  TempDir lower;
  harness::writePictures(lower);
  // Written in lower case, while the other tests of a start failure use "DATA"; on a
  // case-sensitive file system the two are different names.
  lower.write("data", script({"1", "*"}));
  ProgramRun found("", lower.path());
  EXPECT_EQ(found.run().kind, ProgramEnd::Kind::Idle);
  EXPECT_EQ(found.cw.scriptLines[1], "1");

  // A file that cannot be read: the kernel refuses to read a process's memory at address 0.
  TempDir broken;
  harness::writePictures(broken);
  // The link can be opened, so the failure comes from the read: status 72, not the 53 of a missing
  // file.
  std::filesystem::create_symlink("/proc/self/mem", broken.path() / "DATA");
  ProgramRun failed("", broken.path());
  ProgramEnd end = failed.run();
  EXPECT_EQ(end.status, 72);
  EXPECT_EQ(end.message, "Disk Media Error");
}

}  // namespace
}  // namespace tupix
