// The authoring tools' command lines: the GNU forms and their refusals.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace tupix {
namespace {

using harness::TempDir;

struct Case {
  std::vector<std::string> arguments;
  int status;
  std::string output;  // found in standard output
  std::string errors;  // standard error starts with it
};

// Runs the tool once for each case in the same folder. The checks are EXPECT, so one failing case
// does not hide the rest, and the first argument names the case in a failure; "(none)" stands in
// because front() needs an element.
void expectAll(const char* binary, const TempDir& dir, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    harness::ProcessResult result = harness::runProcess(binary, dir.path(), c.arguments);
    std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(result.status, c.status) << what << "\n" << result.errors;
    EXPECT_NE(result.output.find(c.output), std::string::npos) << what << "\n" << result.output;
    // Comparing a cut prefix, not searching, pins the message to the very start of standard error
    // and prints what was there when it differs.
    EXPECT_EQ(result.errors.substr(0, c.errors.size()), c.errors) << what;
  }
}

TEST(ToolCommandLine, ScriptTool) {
  TempDir dir;
  // The dash makes the file name look like an option: after "--" it is read as a file, without it
  // the tool refuses it as -D. The same holds the other way round for "--pages" after "--", which
  // is then one operand too many.
  dir.write("-DATA", "1\r\nAtoms.\r\n7\r\n*\r\n");
  expectAll(TUPIX_SCRIPT_BINARY, dir,
            {
                {{"-h"}, 0, "usage: tupix-script", ""},
                {{"--version"}, 0, "tupix-script " TUPIX_VERSION "\n", ""},
                {{"--", "-DATA"}, 0, "0 findings", ""},
                {{"-DATA"}, 2, "", "tupix-script: -D: unknown or extra argument\n"},
                {{"--pag", "x", "DATA"}, 2, "", "tupix-script: --pag: unknown or extra"},
                {{"--", "-DATA", "--pages"}, 2, "", "tupix-script: --pages: unknown or extra"},
                {{"-DATA", "--pages"}, 2, "", "tupix-script: -D: unknown"},
                {{"--pages"}, 2, "", "tupix-script: --pages: needs a value\nusage:"},
            });
}

TEST(ToolCommandLine, PictureTool) {
  TempDir dir;
  // The folder is empty, so the cases with "a" and "b" also show that a bad option is refused
  // before the input is opened. Only the last case gets as far as reading. Shortened names such as
  // --pal are not accepted.
  expectAll(TUPIX_PICTURE_BINARY, dir,
            {
                {{"--help"}, 0, "usage: tupix-picture", ""},
                {{"-V"}, 0, "tupix-picture " TUPIX_VERSION "\n", ""},
                {{"--palette", "2", "a", "b"}, 2, "", "tupix-picture: --palette: must be 0 or 1\n"},
                {{"--background=16", "a", "b"}, 2, "", "tupix-picture: --background: must be 0"},
                {{"--pal=1", "a", "b"}, 2, "", "tupix-picture: --pal: unknown option\n"},
                {{"--for"}, 2, "", "tupix-picture: --for: needs a value\n"},
                {{"--help=1"}, 2, "", "tupix-picture: --help: takes no value\n"},
                {{"-x", "a", "b"}, 2, "", "tupix-picture: -x: unknown option\n"},
                {{"a"}, 2, "", "usage: tupix-picture"},
                {{"--", "-missing", "b"}, 2, "", "tupix-picture: cannot read -missing\n"},
            });
}

}  // namespace
}  // namespace tupix
