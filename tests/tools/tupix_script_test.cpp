/*
 * Runs the built script tool on small scripts and checks its exit status and the wording of its
 * findings: 0 for none, 1 for some, 2 for a command it refuses. Most scripts pass through script()
 * and check(), which write them as DATA in a folder of the test's own; tests about line ends write
 * raw bytes instead. Some tests also run the courseware program in that folder to show that it
 * behaves as the tool says. Findings count entries as the viewer reads them, and in a file with
 * proper line ends entry n is line n.
 */
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

using harness::TempDir;

// Joins the lines with the CR LF ends the viewer expects, the last line included. Tests of other
// line ends must not use it.
std::string script(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Writes the script as DATA, replacing an earlier one, and puts the file name after the options in
// `extra`.
harness::ProcessResult check(const TempDir& dir, const std::string& data,
                             std::vector<std::string> extra = {}) {
  dir.write("DATA", data);
  extra.push_back("DATA");
  return harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), extra);
}

TEST(ScriptCheck, ASoundScriptHasNoFindings) {
  TempDir dir;
  harness::ProcessResult result =
      check(dir, script({"1", "Atoms are small.", "2", "Elements have symbols.", "7", "*"}));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("pages: 3, waiting at entries 0 3 5"), std::string::npos);
  EXPECT_NE(result.output.find("ends at code 7 at entry 5"), std::string::npos);
  EXPECT_NE(result.output.find("0 findings"), std::string::npos);
}

TEST(ScriptCheck, ReportsWhatWouldGoWrong) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::string finding;
  };
  // Each finding is the part of the output that must appear, with an entry number that can be
  // counted off the list. A script without its end line is reported at the entry after its last:
  // three lines give entry 4, four give 5. The text area has 8 rows of 40 columns, filled by
  // entries 2-9, so the "x" at entry 10 is too much. In the paging case the last code line is
  // entry 31, and 31 - 19 = 12 is the "g" inside the page that begins at entry 9.
  std::vector<Case> cases = {
      {"code out of range",
       {"1", "text", "300", "*"},
       "entry 3: the viewer stops here with \"Illegal function call\""},
      {"value beyond 16 bits",
       {"1", "40000", "*"},
       "entry 2: the viewer stops here with \"Overflow\""},
      {"no end line",
       {"1", "text", "7"},
       "entry 4: start-up stops with \"Input past end\" while loading: a script ends with a line "
       "that is exactly \"*\", and this one has none. Add a line \"*\" after the last."},
      {"end line with a blank",
       {"1", "text", "7", "* "},
       "entry 5: start-up stops with \"Input past end\" while loading: line 4 is \"* \", and only "
       "a line that is exactly \"*\" ends the script."},
      {"text run that scrolls",
       {"1", std::string(40, 'a'), std::string(40, 'b'), std::string(40, 'c'), std::string(40, 'd'),
        std::string(40, 'e'), std::string(40, 'f'), std::string(40, 'g'), std::string(40, 'h'), "x",
        "7", "*"},
       "entry 2: the text run up to entry 10 does not fit rows 16-23"},
      {"back paging into the middle of a page",
       {"1", "a", "2", "b", "3", "c", "4", "d", "10", "e", "f", "g", "h", "i", "j", "k",
        "l", "6", "m", "n", "o", "p", "q", "r", "s",  "t", "u", "v", "w", "x", "7", "*"},
       "entry 31: \"-\" here goes to entry 12, and the page shown from there begins with text "
       "before its code line: \"-\" goes back 19 entries"},
      {"animated scene elsewhere",
       {"5", "a", "b", "c", "d", "e", "f", "g", "h", "7", "*"},
       "entry 1: the animated scene's code line is expected at entry 38"},
  };
  // A new folder for each case keeps one script's files away from the next.
  for (const Case& c : cases) {
    TempDir dir;
    harness::ProcessResult result = check(dir, script(c.lines));
    EXPECT_EQ(result.status, 1) << c.name << "\n" << result.output;
    EXPECT_NE(result.output.find(c.finding), std::string::npos) << c.name << "\n" << result.output;
  }
}

// Every line that would stop the program is listed, reached or not; the one the pages reach
// stops a real run of the program with the same message; lines no page reaches are named.
TEST(ScriptCheck, ListsEveryStoppingLineAndAgreesWithARealRun) {
  TempDir dir;
  // The checker needs only DATA, but the real run further down loads the pictures at start-up.
  harness::writePictures(dir);
  harness::ProcessResult result =
      check(dir, script({"1", "text", "2", "40000", "x", "7", "300", "1e40", "*"}));
  EXPECT_EQ(result.status, 1) << result.output;
  for (const char* finding :
       {"entry 4: the viewer stops here with \"Overflow\": a line that begins with a number is a "
        "code line, and its number must round to -32768 to 32767 (16 bits for &H and &O). Begin "
        "a text line with a word, or give the code line a code from 0 to 255.  [line \"40000\"]",
        "entry 7: the viewer would stop here with \"Illegal function call\", but no page "
        "reaches it: a line that begins with a number is a code line, and codes run from 0 to "
        "255. Begin a text line with a word, or give the code line a code from 0 to 255.  [line "
        "\"300\"]",
        "entry 8: the viewer would stop here with \"Overflow\", but no page reaches it: a line",
        "[line \"1e40\"]",
        "entry 5: no page reaches this line: a page shows the lines after its code line up to "
        "the next",
        "Put it on a page, or remove it.  [line \"x\"]", "entry 6: no page reaches this line: "})
    EXPECT_NE(result.output.find(finding), std::string::npos) << finding << "\n" << result.output;
  // Entries 4 to 8 give one finding each: 4 stops the run, and no page gets to 5, 6, 7 and 8
  // behind it.
  EXPECT_NE(result.output.find("5 findings"), std::string::npos) << result.output;

  harness::ProcessResult run =
      harness::runProgram(dir.path(), {"--video=none", "--keys=+ + + +", "--trace=trace.txt"});
  // The process ends with the number of the fatal error, 6 for Overflow.
  EXPECT_EQ(run.status, 6) << run.errors;
  std::vector<std::string> trace = harness::readLines(dir.path() / "trace.txt");
  // An ASSERT, because with fewer lines the index size() - 2 below would wrap round. The fatal
  // event is the last line but one.
  ASSERT_GE(trace.size(), 2u);
  EXPECT_NE(trace[trace.size() - 2].find(" fatal Overflow"), std::string::npos);
}

// "-" reaches a line that "+" alone passes over: code 8 at 21 passes over entry 22, and "-" at
// the page waiting at 41 shows the page from 41 - 19 = 22.
TEST(ScriptCheck, PagingBackReachesWhatPagingOnPassesOver) {
  std::vector<std::string> entries(42, "t");  // entries 1-41; entry 0 is not in the file
  entries[9] = "1";
  entries[11] = "2";
  entries[21] = "8";
  entries[22] = "passed over";
  entries[23] = "3";
  entries[41] = "7";
  entries.push_back("*");
  for (int i = 1; i <= 8; ++i) entries[static_cast<std::size_t>(i)] = "";
  TempDir dir;
  // Element 0 is left out, so that the index in the vector is both the line number in the file and
  // the entry number in the findings.
  harness::ProcessResult result =
      check(dir, script(std::vector<std::string>(entries.begin() + 1, entries.end())));
  // A check that followed only "+" would name entry 22 here. The jump back is still reported,
  // since entry 22 is text and not a code line.
  EXPECT_EQ(result.output.find("no page reaches this line"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("entry 41: \"-\" here goes to entry 22"), std::string::npos)
      << result.output;
}

TEST(ScriptCheck, FortyCharacterLinesFillTheTextAreaExactly) {
  std::vector<std::string> lines = {"1"};
  // Eight lines of 40 characters are 320 cells, just rows 16 to 23. One line more is the scrolling
  // case in the table of findings above.
  for (int i = 0; i < 8; ++i) lines.push_back(std::string(40, static_cast<char>('a' + i)));
  lines.insert(lines.end(), {"7", "*"});
  TempDir dir;
  harness::ProcessResult result = check(dir, script(lines));
  EXPECT_EQ(result.status, 0) << result.output;
}

// Line ends and text that an editor shows as meant but the viewer reads otherwise: each is told
// for what it is, with its line, and a "*" that is there is never called missing.
TEST(ScriptCheck, TellsLineEndsAndTextTheViewerReadsOtherwise) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> findings;
  };
  const std::string lineFeedAlone =
      "with a line feed alone, which the viewer reads as part of the line, not as its end";
  const std::string starNotALine =
      "start-up stops with \"Input past end\" while loading: the \"*\" on line 4 is not a line "
      "of its own to the viewer";
  // Here line numbers and entry numbers part: lines are counted as an editor shows them, entries
  // as the viewer splits them at CR LF. With line feeds alone the whole file is entry 1, so
  // loading fails at entry 2. The byte order mark makes "1" a text line, as it no longer begins
  // with a digit; its literal is split because the hex escape would otherwise take in the "1".
  // Bytes C3 and A9 are two characters in code page 437, which the finding prints in UTF-8.
  std::vector<Case> cases = {
      {"line feeds alone",
       "1\nAtoms are small.\n7\n*\n",
       {"lines 1-4: end " + lineFeedAlone, "entry 2: " + starNotALine}},
      {"mixed line ends",
       "1\r\nAtoms are small.\n2\r\nAtoms\n7\r\n*\r\n",
       {"lines 2, 4: end " + lineFeedAlone}},
      {"only the end line's own line feed",
       "1\r\nAtoms are small.\r\n7\r\n*\n",
       {"line 4: ends " + lineFeedAlone, "entry 5: " + starNotALine}},
      {"UTF-8 text",
       "1\r\nAtoms\r\nIn a caf\xC3\xA9 they meet.\r\n7\r\n*\r\n",
       {"line 3: UTF-8 text, \"caf\xC3\xA9\" shows as \"caf\xE2\x94\x9C\xE2\x8C\x90\": the viewer "
        "shows every byte as a character of code page 437."}},
      {"UTF-8 byte order mark",
       "\xEF\xBB\xBF"
       "1\r\nAtoms\r\n7\r\n*\r\n",
       {"line 1: begins with a UTF-8 byte order mark",
        "entry 0: \"-\" here goes to entry 0, and the page shown from there begins with text "
        "before its code line: \"-\" at a wait at entry 0-8 or 19-27 shows the first page "
        "again"}},
      {"end line after a byte 26",
       "1\r\nAtoms\r\n7\r\n\x1A*\r\n",
       {"entry 4: start-up stops with \"Input past end\" while loading: the \"*\" on line 4 "
        "stands after a byte 26 (Ctrl-Z) on line 4"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    harness::ProcessResult result = check(dir, c.bytes);
    EXPECT_EQ(result.status, 1) << c.name << "\n" << result.output;
    // The two blanks in front tie the match to where a finding begins, so its line or entry number
    // cannot match inside another text.
    for (const std::string& finding : c.findings)
      EXPECT_NE(result.output.find("  " + finding), std::string::npos)
          << c.name << ": " << finding << "\n"
          << result.output;
    // "has none" is the wording for a script without any end line; each of these scripts does hold
    // a "*".
    EXPECT_EQ(result.output.find("has none"), std::string::npos) << c.name << "\n" << result.output;
  }

  // Text in code page 437 is what the viewer reads: nothing to tell.
  TempDir dir;
  // Byte 82 is the e with an acute accent in code page 437, the single byte that the UTF-8 case
  // above lacks.
  harness::ProcessResult result = check(dir, script({"1", "In a caf\x82 they meet.", "7", "*"}));
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST(ScriptConvert, WritesTheFormTheViewerReadsAndTheConvertedScriptRuns) {
  TempDir dir;
  harness::writePictures(dir);
  // The run below ends by handing over to this file. Its content is plain text, as the test only
  // looks for the hand-over in the trace.
  dir.write("NUMO.EXE", "the module code 7 hands over to\n");
  // The line ends are LF, CR LF, CR, LF and LF, so four of the five have to change. The two
  // accented letters have a place in code page 437; the long dash has none, so it becomes "?" and
  // is told as a finding, which makes the status 1.
  const std::string written = "6\nCaf\xC3\xA9 au lait \xE2\x80\x94 cr\xC3\xA8me.\r\nHot\r7\n*\n";
  dir.write("script.txt", written);
  harness::ProcessResult result =
      harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), {"--convert=DATA", "script.txt"});
  EXPECT_EQ(result.status, 1) << result.output << result.errors;
  EXPECT_NE(result.output.find("DATA written: 4 line ends made CR LF, 2 characters put in code "
                               "page 437"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("  line 2: U+2014 \"\xE2\x80\x94\"\n"), std::string::npos)
      << result.output;
  EXPECT_EQ(harness::readFile(dir.path() / "DATA"),
            "6\r\nCaf\x82 au lait ? cr\x8Ame.\r\nHot\r\n7\r\n*\r\n");
  EXPECT_EQ(harness::readFile(dir.path() / "script.txt"), written);

  // The converted file has no findings of its own: the "?" is an ordinary character by now.
  EXPECT_EQ(harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), {"DATA"}).status, 0);
  harness::ProcessResult run = harness::runProgram(
      dir.path(), {"--video=none", "--keys=+ +", "--dump=dumps", "--trace=trace.txt"});
  // The page of code 6 is on the text screen, where its dump shows the text; the pages run
  // through to code 7's hand-over.
  std::string trace = harness::readFile(dir.path() / "trace.txt");
  EXPECT_NE(trace.find(" handover NUMO.EXE\n"), std::string::npos) << trace << run.errors;
  // The dump is in UTF-8, so the accents are back in their two-byte form. "Hot" follows the full
  // stop directly because the viewer puts the lines of a page one after another without a break.
  EXPECT_NE(harness::readFile(dir.path() / "dumps" / "0002.txt")
                .find("Caf\xC3\xA9 au lait ? cr\xC3\xA8me.Hot"),
            std::string::npos);
}

TEST(ScriptConvert, NeverWritesOverItsInputAndLeavesNothingHalfWritten) {
  TempDir dir;
  const std::string written = "1\nText\n7\n*\n";
  dir.write("DATA", written);
  // The input by its own name, the same file by another spelling, and a folder that does not
  // exist. The second shows that comparing the names as text would not be enough.
  for (const char* out : {"DATA", "./DATA", "missing/DATA"}) {
    harness::ProcessResult result =
        harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), {"--convert", out, "DATA"});
    EXPECT_EQ(result.status, 2) << out << "\n" << result.output;
    EXPECT_NE(result.errors.find(out), std::string::npos) << result.errors;
    // Compared after each attempt, as all three share this one input file.
    EXPECT_EQ(harness::readFile(dir.path() / "DATA"), written) << out;
  }
  // A refused conversion must not leave a new folder behind either.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  // Converting and making pages are separate jobs, and asking for both at once is refused.
  EXPECT_EQ(
      harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), {"--convert=x", "--pages=p", "DATA"})
          .status,
      2);
}

TEST(ScriptCheck, RefusesWhatItCannotRead) {
  TempDir dir;
  EXPECT_EQ(harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), {"missing"}).status, 2);
  EXPECT_EQ(harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), {}).status, 2);
  EXPECT_EQ(harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), {"--frobnicate", "DATA"}).status,
            2);
}

}  // namespace
}  // namespace tupix

namespace tupix {
namespace {

TEST(ScriptPages, ARunThatStopsNamesTheFileAtFault) {
  harness::TempDir dir;
  harness::writeCourseware(dir, "1\r\nAtoms are small.\r\n7\r\n*\r\n");
  // The folder is complete before this, so B3.DAT is the only possible cause of the "File not
  // found" that ends the run.
  std::filesystem::remove(dir.path() / "B3.DAT");
  // HOME is set to the parent of the test's folder, so the report shortens the path to "~/" and
  // the folder's name, which the test can predict wherever temporary folders are kept.
  harness::ProcessResult result =
      harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), {"--pages", "out", "DATA"},
                          {"HOME=" + dir.path().parent_path().string()});
  EXPECT_EQ(result.status, 1) << result.errors;
  EXPECT_NE(
      result.output.find("(the run ended with \"File not found\")\nB3.DAT is missing from ~/" +
                         dir.path().filename().string() +
                         ": a courseware folder holds DATA, B1.DAT ... B8.DAT"),
      std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace tupix
