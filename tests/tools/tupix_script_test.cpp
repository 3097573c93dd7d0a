#include <gtest/gtest.h>

#include "support/harness.h"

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
