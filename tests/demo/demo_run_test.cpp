// The bundled demo as a user meets it: paged with "+" from the first page to the practice lab.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/harness.h"

namespace tupix {
namespace {

const std::filesystem::path kDemo = TUPIX_DEMO_BUILD;

// The practice lab is a DOS program, which this test's host cannot start (it has no DOSBox): the
// run ends there with the reason and "File not found", past the hand-over's own checks.
TEST(DemoRun, PagedToTheEndItHandsOverToThePracticeLab) {
  harness::TempDir dumps;
  harness::ProgramRun run("+ + + + + + +", kDemo);
  std::string error;
  ASSERT_TRUE(run.recorder.setDumpFolder(dumps.path(), error)) << error;
  ProgramEnd end = run.run();
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Fatal);
  EXPECT_EQ(end.status, 53);
  EXPECT_EQ(run.host.warnings,
            std::vector<std::string>{
                "NUMO.EXE is a DOS program and needs the DOS emulator dosbox, which is not "
                "installed"});
  std::vector<std::string> events = run.events();
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.rfind("fatal", 0) == 0; }),
            1);
  // The directions, the five pages waited on (the page after the animation is not: the "+"
  // that stopped it pages on), the animation's first look at the keyboard, and the end.
  EXPECT_EQ(run.recorder.dumpCount(), 8);
  for (int n = 1; n <= run.recorder.dumpCount(); ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", n);
    EXPECT_TRUE(std::filesystem::exists(dumps.path() / name)) << name;
  }
  // Every scene was drawn: the pictures with their actions, and the tune of the animation.
  for (const char* event : {"put 0 0 SPACE.dat pset", "put 0 0 CART.DAT pset",
                            "put 0 0 THIM2.B xor", "put 130 40 B8.DAT pset", "tone 1047 59"})
    EXPECT_TRUE(run.traced(event)) << event;
}

TEST(DemoRun, TheScriptCheckerFindsNothing) {
  harness::TempDir dir;
  harness::ProcessResult result =
      harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(), {(kDemo / "DATA").string()});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("0 findings"), std::string::npos) << result.output;
}

TEST(DemoRun, TheScriptCheckerRendersThePagesAndSaysWhenItCannot) {
  harness::TempDir dir;
  harness::ProcessResult result = harness::runProcess(
      TUPIX_SCRIPT_BINARY, dir.path(), {"--pages", "pages", (kDemo / "DATA").string()});
  EXPECT_EQ(result.status, 0) << result.output << result.errors;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "pages/0008.png")) << result.output;

  // A dump that cannot be written ends the dumps, and the check says so.
  std::filesystem::create_directories(dir.path() / "blocked/0002.png");
  result = harness::runProcess(TUPIX_SCRIPT_BINARY, dir.path(),
                               {"--pages", "blocked", (kDemo / "DATA").string()});
  EXPECT_EQ(result.status, 2) << result.output;
  EXPECT_EQ(result.errors, "tupix-script: cannot write blocked/0002.png: Is a directory\n");
  EXPECT_NE(result.output.find("pages: 1 screen dumps in blocked"), std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace tupix
