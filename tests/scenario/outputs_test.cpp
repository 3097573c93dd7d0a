// Outputs that cannot be written and a run ended from outside. One that cannot be made at the
// start is refused before the run; one that fails during the run (a full device, a full disk, a
// dump that cannot be made) is told once, the run goes on without it and exits with status 4,
// and no half-written file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "support/child.h"
#include "support/harness.h"

namespace tupix {
namespace {

namespace fs = std::filesystem;
using harness::readFile;
using harness::readLines;
using harness::runProcess;
using harness::runProgram;
using harness::TempDir;
using harness::writeCourseware;

const fs::path kDemo = TUPIX_DEMO_BUILD;
// From the directions to the menu and out by Exit: six dumps, all in text modes.
const std::string kMenuAndExit = "--keys=esc space space space enter";
// Three pages of the demo (pictures among them), a wait of some seconds, then the menu and Exit.
const std::string kDemoAndExit = "--keys=+ + + @3000:esc esc space space space enter";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The built tupix run by a shell that first limits the size of the files it writes to `blocks`
// of 512 bytes, as a full disk would stop them. Writes past it fail with EFBIG.
harness::ProcessResult runWithFileLimit(const fs::path& folder, int blocks,
                                        std::vector<std::string> arguments) {
  arguments.insert(
      arguments.begin(),
      {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$0\" \"$@\"",
       TUPIX_BINARY});
  return runProcess("/bin/sh", folder, arguments);
}

// Files a write left behind under a temporary name.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") found.push_back(name);
  }
  return found;
}

// The demo courseware's files in a folder of their own.
void copyDemo(const TempDir& dir) {
  for (const fs::directory_entry& entry : fs::directory_iterator(kDemo))
    if (entry.is_regular_file()) fs::copy(entry.path(), dir.path() / entry.path().filename());
}

bool completePng(const std::string& png) {
  return png.size() > 20 && png.substr(1, 3) == "PNG" && png.substr(png.size() - 8, 4) == "IEND";
}

TEST(Outputs, AFullDeviceEndsAnExitWithStatusFourAndOneLine) {
  for (std::string option : {"--trace=/dev/full", "--text=/dev/full", "--wav=/dev/full"}) {
    TempDir dir;
    writeCourseware(dir);
    harness::ProcessResult result =
        runProgram(dir.path(), {"--video=none", kMenuAndExit, option, "--dump=out"});
    EXPECT_EQ(result.status, 4) << option;
    EXPECT_EQ(result.errors, "tupix: cannot write /dev/full: No space left on device\n") << option;
    // The other outputs are whole.
    EXPECT_TRUE(completePng(readFile(dir.path() / "out/0006.png"))) << option;
  }
}

TEST(Outputs, AFatalErrorKeepsItsNumberWhenAnOutputFails) {
  TempDir dir;
  writeCourseware(dir);
  harness::ProcessResult result =
      runProgram(dir.path(), {"--video=none", "--keys=esc space enter", "--trace=/dev/full"});
  EXPECT_EQ(result.status, 53);
  std::vector<std::string> errors = linesOf(result.errors);
  ASSERT_EQ(errors.size(), 3u) << result.errors;
  EXPECT_EQ(errors[0].rfind("tupix: File not found at address ", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("tupix: NUMO.EXE is missing from ", 0), 0u) << errors[1];
  EXPECT_EQ(errors[2], "tupix: cannot write /dev/full: No space left on device");
}

TEST(Outputs, DumpsStopAtTheFirstThatCannotBeWritten) {
  TempDir dir;
  writeCourseware(dir);
  // Where the third dump's picture should go, a folder is in the way.
  fs::create_directories(dir.path() / "out/0003.png");
  harness::ProcessResult result =
      runProgram(dir.path(), {"--video=none", kMenuAndExit, "--dump=out", "--trace=t.txt"});
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.errors, "tupix: cannot write out/0003.png: Is a directory\n");
  for (const char* name : {"0001.png", "0002.png"})
    EXPECT_TRUE(completePng(readFile(dir.path() / "out" / name))) << name;
  EXPECT_EQ(readLines(dir.path() / "out/0002.txt").size(), 51u);
  for (const char* name : {"0003.txt", "0004.png", "0004.txt", "0006.png"})
    EXPECT_FALSE(fs::exists(dir.path() / "out" / name)) << name;
  EXPECT_TRUE(leftovers(dir.path() / "out").empty());
  // The trace, still whole, tells which dumps there are.
  std::vector<std::string> trace = readLines(dir.path() / "t.txt");
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& line) { return line.find(" dump ") != line.npos; }),
            2);
  EXPECT_EQ(trace.back(), "0 exit 0");
}

TEST(Outputs, AReadOnlyDumpFolderIsRefusedBeforeTheRun) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder all the same";
  TempDir dir;
  writeCourseware(dir);
  fs::create_directory(dir.path() / "out");
  fs::permissions(dir.path() / "out", fs::perms::owner_read | fs::perms::owner_exec);
  harness::ProcessResult result =
      runProgram(dir.path(), {"--video=none", kMenuAndExit, "--dump=out", "--trace=t.txt"});
  fs::permissions(dir.path() / "out", fs::perms::owner_all);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "tupix: cannot use out for dumps: Permission denied\n");
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
  EXPECT_FALSE(fs::exists(dir.path() / "t.txt"));
}

// Known before a long run, not after it: status 2, one line, nothing run and nothing left.
TEST(Outputs, AnOutputThatCannotBeMadeIsRefusedBeforeTheRun) {
  struct Case {
    std::string option, error;
  };
  // /proc is a folder where nobody, root included, can make a file.
  for (const Case& c :
       {Case{"--trace=missing/t.txt", "cannot write missing/t.txt: No such file or directory"},
        Case{"--wav=missing/a.wav", "cannot write missing/a.wav: No such file or directory"},
        Case{"--text=missing/s.txt", "cannot write missing/s.txt: No such file or directory"},
        Case{"--dump=/proc", "cannot use /proc for dumps: "},
        Case{"--dump=/proc/tupix-dumps", "cannot use /proc/tupix-dumps for dumps: "}}) {
    TempDir dir;
    writeCourseware(dir);
    harness::ProcessResult result =
        runProgram(dir.path(), {"--video=none", kMenuAndExit, "--trace=t.txt", c.option});
    EXPECT_EQ(result.status, 2) << c.option;
    EXPECT_EQ(result.errors.rfind("tupix: " + c.error, 0), 0u) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    EXPECT_FALSE(fs::exists(dir.path() / "t.txt")) << c.option;
    EXPECT_TRUE(leftovers(dir.path()).empty()) << c.option;
  }
}

TEST(Outputs, AFullDiskLeavesCompleteFilesOrNone) {
  TempDir dir;
  copyDemo(dir);
  // The trace fits; every graphics screen's text dump (64 KB) and the sound do not.
  harness::ProcessResult result = runWithFileLimit(
      dir.path(), 24, {"--video=none", kDemoAndExit, "--dump=out", "--trace=t.txt", "--wav=a.wav"});
  EXPECT_EQ(result.status, 4) << result.errors;
  std::vector<std::string> errors = linesOf(result.errors);
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{"tupix: cannot write a.wav: File too large",
                                              "tupix: cannot write out/0002.txt: File too large"}));

  EXPECT_FALSE(fs::exists(dir.path() / "a.wav"));
  EXPECT_TRUE(completePng(readFile(dir.path() / "out/0001.png")));
  EXPECT_EQ(readLines(dir.path() / "out/0001.txt").size(), 51u);
  for (const char* name : {"0002.png", "0002.txt", "0003.png"})
    EXPECT_FALSE(fs::exists(dir.path() / "out" / name)) << name;
  EXPECT_TRUE(leftovers(dir.path()).empty());
  EXPECT_TRUE(leftovers(dir.path() / "out").empty());
  std::string last = readLines(dir.path() / "t.txt").back();
  EXPECT_EQ(last.substr(last.find(' ')), " exit 0");
}

TEST(Outputs, ATraceThatCannotBeFinishedLeavesNoFileNotEvenAnOldOne) {
  TempDir dir;
  writeCourseware(dir);
  dir.write("t.txt", "a trace of an earlier run\n");
  // Keys that the directions screen ignores, each a line or two of trace: more than 512 bytes.
  std::string keys = "--keys=";
  for (int i = 0; i < 40; ++i) keys += "x ";
  harness::ProcessResult result = runWithFileLimit(
      dir.path(), 1, {"--video=none", keys + "esc space space space enter", "--trace=t.txt"});
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.errors, "tupix: cannot write t.txt: File too large\n");
  EXPECT_FALSE(fs::exists(dir.path() / "t.txt"));
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(Outputs, AHeadlessRunEndedByASignalEndsAsExitWithItsTraceComplete) {
  // Pages that go round without reading the keyboard, with an idle limit far away: the run
  // goes on until the signal comes.
  TempDir dir;
  writeCourseware(dir, harness::pagesGoingRound());
  for (int signal : {SIGTERM, SIGINT}) {
    harness::Process program(dir.path(),
                             {TUPIX_BINARY, "--video=none", "--keys=+ + - -", "--trace=t.txt",
                              "--idle-limit=4294967295"},
                             {});
    // The trace is being written under its temporary name once the run has started.
    ASSERT_TRUE(harness::eventually([&] { return !leftovers(dir.path()).empty(); },
                                    std::chrono::seconds(60)))
        << signal;
    program.signal(signal);
    ASSERT_EQ(program.waitFor(harness::kPatience), std::optional<int>(0))
        << signal << ": " << readFile(dir.path() / ".stderr");
    std::vector<std::string> trace = readLines(dir.path() / "t.txt");
    ASSERT_GE(trace.size(), 2u) << signal;
    EXPECT_EQ(trace.back().substr(trace.back().find(' ')), " exit 0") << signal;
    EXPECT_EQ(trace[trace.size() - 2].substr(trace[trace.size() - 2].find(' ')), " mode 3")
        << signal;
    EXPECT_TRUE(leftovers(dir.path()).empty());
  }
}

}  // namespace
}  // namespace tupix
