// `tupix FOLDER`: the courseware of a folder run from anywhere, as if started in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/harness.h"

namespace tupix {
namespace {

namespace fs = std::filesystem;
using harness::readLines;
using harness::runProgram;
using harness::TempDir;

const fs::path kDemo = TUPIX_DEMO_BUILD;

// The demo's files in `folder`.
void copyDemoInto(const fs::path& folder) {
  fs::create_directories(folder);
  // Takes the regular files alone and does not descend into subfolders.
  for (const fs::directory_entry& entry : fs::directory_iterator(kDemo))
    if (entry.is_regular_file()) fs::copy(entry.path(), folder / entry.path().filename());
}

TEST(CoursewareFolder, RunsThereWithTheOutputsWhereTheUserIs) {
  TempDir dir;
  // The space in the name checks that the folder is taken as one argument.
  copyDemoInto(dir.path() / "my chemistry");
  harness::ProcessResult result =
      runProgram(dir.path(), {"--video=none", "--keys=+ esc space space space enter",
                              "--trace=t.txt", "--dump=out", "my chemistry"});
  EXPECT_EQ(result.status, 0) << result.errors;
  std::vector<std::string> trace = readLines(dir.path() / "t.txt");
  ASSERT_FALSE(trace.empty());
  EXPECT_NE(std::find_if(trace.begin(), trace.end(),
                         [](const std::string& line) { return line.find(" put ") != line.npos; }),
            trace.end());  // the demo's pictures were found
  // The text before the first space is dropped, so the check covers the event alone.
  EXPECT_EQ(trace.back().substr(trace.back().find(' ')), " exit 0");
  EXPECT_TRUE(fs::exists(dir.path() / "out/0001.png"));
  // Output names are resolved where the user started the program, so none may appear among the
  // courseware's files.
  for (const char* name : {"t.txt", "out"})
    EXPECT_FALSE(fs::exists(dir.path() / "my chemistry" / name)) << name;
}

TEST(CoursewareFolder, TheIntroductionStartsAgainInTheSameFolder) {
  // Started again, the program runs to its idle limit (status 0); anywhere but in the folder it
  // would find no script ("File not found", 53).
  TempDir dir;
  copyDemoInto(dir.path() / "chemistry");
  // The folder is given by a relative name, which would no longer lead there if it were entered a
  // second time on the restart.
  harness::ProcessResult result =
      runProgram(dir.path(), {"--video=none", "--keys=esc enter", "--trace=t.txt", "chemistry"});
  EXPECT_EQ(result.status, 0) << result.errors;
  std::vector<std::string> trace = readLines(dir.path() / "t.txt");
  ASSERT_FALSE(trace.empty());
  // The hand-over is the last trace line, so status 0 comes from the program started after it.
  EXPECT_EQ(trace.back().substr(trace.back().find(' ')), " handover TUPIX.EXE");
}

TEST(CoursewareFolder, AFolderThatCannotBeEnteredIsRefusedBeforeAnythingStarts) {
  TempDir dir;
  dir.write("notes", "not a folder\n");
  struct Case {
    std::string folder, reason;
  };
  // The cases share one folder: a refused run leaves nothing behind, so the next one still finds
  // it without outputs.
  for (const Case& c : {Case{"nowhere", "No such file or directory"},
                        Case{"notes", "Not a directory"}, Case{"", "No such file or directory"}}) {
    harness::ProcessResult result =
        runProgram(dir.path(), {"--video=none", "--trace=t.txt", "--dump=out", c.folder});
    // Status 2 marks a refused command line, apart from the error numbers, such as 53, that a
    // started program ends with.
    EXPECT_EQ(result.status, 2) << c.folder;
    EXPECT_EQ(result.errors, "tupix: cannot run the courseware in " + c.folder + ": " + c.reason +
                                 " (see tupix --help)\n");
    EXPECT_FALSE(fs::exists(dir.path() / "t.txt")) << c.folder;
    EXPECT_FALSE(fs::exists(dir.path() / "out")) << c.folder;
  }
}

}  // namespace
}  // namespace tupix
