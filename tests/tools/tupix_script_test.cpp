#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

using harness::TempDir;

std::string script(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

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
  std::vector<Case> cases = {
      {"code out of range",
       {"1", "text", "300", "*"},
       "entry 3: the viewer stops here with \"Illegal function call\""},
      {"value beyond 16 bits",
       {"1", "40000", "*"},
       "entry 2: the viewer stops here with \"Overflow\""},
      {"no end line", {"1", "text", "7"}, "\"Input past end\" while loading (no \"*\" line)"},
      {"text run that scrolls",
       {"1", std::string(40, 'a'), std::string(40, 'b'), std::string(40, 'c'), std::string(40, 'd'),
        std::string(40, 'e'), std::string(40, 'f'), std::string(40, 'g'), std::string(40, 'h'), "x",
        "7", "*"},
       "entry 2: the text run up to entry 10 does not fit rows 16-23"},
      {"back paging into the middle of a page",
       {"1", "a", "2", "b", "3", "c", "4", "d", "10", "e", "f", "g", "h", "i", "j", "k",
        "l", "6", "m", "n", "o", "p", "q", "r", "s",  "t", "u", "v", "w", "x", "7", "*"},
       "entry 31: \"-\" here goes to entry 12: the page shown from there begins with text"},
      {"animated scene elsewhere",
       {"5", "a", "b", "c", "d", "e", "f", "g", "h", "7", "*"},
       "entry 1: the animated scene's code line is expected at entry 38"},
  };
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
  harness::writePictures(dir);
  harness::ProcessResult result =
      check(dir, script({"1", "text", "2", "40000", "x", "7", "300", "1e40", "*"}));
  EXPECT_EQ(result.status, 1) << result.output;
  for (const char* finding :
       {"entry 4: the viewer stops here with \"Overflow\"  [line \"40000\"]",
        "entry 7: the viewer would stop here with \"Illegal function call\", but no page "
        "reaches it  [line \"300\"]",
        "entry 8: the viewer would stop here with \"Overflow\", but no page reaches it  [line "
        "\"1e40\"]",
        "entry 5: no page reaches this line  [line \"x\"]",
        "entry 6: no page reaches this line  [line \"7\"]"})
    EXPECT_NE(result.output.find(finding), std::string::npos) << finding << "\n" << result.output;
  EXPECT_NE(result.output.find("5 findings"), std::string::npos) << result.output;

  harness::ProcessResult run =
      harness::runProgram(dir.path(), {"--video=none", "--keys=+ + + +", "--trace=trace.txt"});
  EXPECT_EQ(run.status, 6) << run.errors;
  std::vector<std::string> trace = harness::readLines(dir.path() / "trace.txt");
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
  harness::ProcessResult result =
      check(dir, script(std::vector<std::string>(entries.begin() + 1, entries.end())));
  EXPECT_EQ(result.output.find("no page reaches this line"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("entry 41: \"-\" here goes to entry 22"), std::string::npos)
      << result.output;
}

TEST(ScriptCheck, FortyCharacterLinesFillTheTextAreaExactly) {
  std::vector<std::string> lines = {"1"};
  for (int i = 0; i < 8; ++i) lines.push_back(std::string(40, static_cast<char>('a' + i)));
  lines.insert(lines.end(), {"7", "*"});
  TempDir dir;
  harness::ProcessResult result = check(dir, script(lines));
  EXPECT_EQ(result.status, 0) << result.output;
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
  std::filesystem::remove(dir.path() / "B3.DAT");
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
