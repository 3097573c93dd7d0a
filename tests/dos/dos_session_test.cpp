// The DOS session's own parts: the guard program, the files it leaves, the emulator's command.
#include "host/dos/dos_session.h"

#include <gtest/gtest.h>

#include <fstream>

#include "dos/dos_fixture.h"
#include "host/dos/guard_program.h"
#include "support/harness.h"

namespace tupix {
namespace {

namespace fs = std::filesystem;

TEST(GuardProgram, TheBytesAreWhatTheSourceAssemblesTo) {
  if (!dos::findTool("nasm")) GTEST_SKIP() << "needs nasm";
  harness::TempDir dir;
  harness::ProcessResult result =
      harness::runProcess(dos::findTool("nasm")->string(), dir.path(),
                          {"-f", "bin", "-o", "GUARD.COM", TUPIX_SOURCE "/src/host/dos/guard.asm"});
  ASSERT_EQ(result.status, 0) << result.errors;
  std::string assembled = harness::readFile(dir.path() / "GUARD.COM");
  EXPECT_EQ(assembled, std::string(kGuardProgram.begin(), kGuardProgram.end()));
}

TEST(DosSession, ItsFolderHoldsTheGuardAndTheBatchAndGoesAwayWithIt) {
  harness::TempDir root;
  std::string error;
  fs::path folder;
  {
    std::unique_ptr<DosSession> session = DosSession::prepare(root.path(), error);
    ASSERT_TRUE(session) << error;
    folder = session->folder();
    EXPECT_EQ(folder.parent_path(), root.path());
    EXPECT_EQ(fs::file_size(folder / "GUARD.COM"), kGuardProgram.size());
    EXPECT_EQ(harness::readFile(folder / "RUN.BAT"), DosSession::batch());
    std::vector<std::string> command = session->emulatorCommand("/usr/bin/dosbox", "NUMO.EXE");
    std::vector<std::string> expected = {"/usr/bin/dosbox",
                                         "-userconf",
                                         "-noautoexec",
                                         "-c",
                                         "mount c .",
                                         "-c",
                                         "mount y " + folder.string(),
                                         "-c",
                                         "y:\\RUN.BAT NUMO.EXE"};
    EXPECT_EQ(command, expected);
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST(DosSession, AFolderNameThatDosboxWouldMisreadIsNotUsed) {
  harness::TempDir root;
  fs::create_directory(root.path() / "100% sure");
  std::string error;
  std::unique_ptr<DosSession> session = DosSession::prepare(root.path() / "100% sure", error);
  ASSERT_TRUE(session) << error;
  EXPECT_EQ(session->folder().parent_path(), "/tmp");
}

TEST(DosSession, WhatTheSessionLeftTellsHowItEnded) {
  using Kind = DosOutcome::Kind;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    Kind kind;
    int status;
  };
  const Case cases[] = {
      {"nothing: DOSBox closed or killed", {}, Kind::Unfinished, 0},
      {"the status as DOS's ECHO writes it", {{"STATUS", "7\r\n"}}, Kind::Returned, 7},
      {"status 255", {{"STATUS", "255\r\n"}}, Kind::Returned, 255},
      {"a status cut short", {{"STATUS", ""}}, Kind::Unfinished, 0},
      {"the mark", {{"TUPIX.RUN", ""}}, Kind::HandedBack, 0},
      {"the mark and a status", {{"TUPIX.RUN", ""}, {"STATUS", "0\r\n"}}, Kind::HandedBack, 0},
  };
  harness::TempDir root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::unique_ptr<DosSession> session = DosSession::prepare(root.path(), error);
    ASSERT_TRUE(session) << error;
    for (const auto& [name, content] : c.files)
      std::ofstream(session->folder() / name, std::ios::binary) << content;
    DosOutcome outcome = session->outcome();
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.status, c.status);
  }
}

}  // namespace
}  // namespace tupix
