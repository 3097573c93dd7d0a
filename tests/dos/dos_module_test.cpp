// DOS modules of our own, assembled with nasm, run by the real DOSBox without a display.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "dos/dos_fixture.h"
#include "host/modules/dosbox/dos_session.h"
#include "support/harness.h"

namespace tupix::dos {
namespace {

namespace fs = std::filesystem;
using harness::readFile;
using harness::readLines;
using harness::TempDir;

const std::vector<std::string> kToPracticeLab = {"--video=none", "--keys=esc space enter",
                                                 "--trace=trace.txt", "--idle-limit=100"};

// A courseware folder with the module NUMO.EXE from `source` and, unless `withOriginal` is
// false, the DOS original of TUPIX.EXE.
class DosModule : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!findTool("dosbox") || !findTool("nasm")) GTEST_SKIP() << "needs dosbox and nasm";
    harness::writeCourseware(folder_);
  }
  void module(const std::string& source, const std::vector<std::string>& defines = {}) {
    assemble(source, folder() / "NUMO.EXE", defines);
  }
  void original() { assemble("original", folder() / "TUPIX.EXE"); }
  const fs::path& folder() const { return folder_.path(); }
  bool has(const std::string& name) const { return fs::exists(folder() / name); }

  // The run left nothing in its temporary folder and kept the user's DOSBox settings.
  void expectNothingLeft(const TupixRun& run) const {
    EXPECT_TRUE(fs::is_empty(run.temp())) << fs::directory_iterator(run.temp())->path();
  }

  TempDir folder_;
};

TEST_F(DosModule, TheModulesStatusIsPassedOnAndItsFileIsInTheRealFolder) {
  for (int status : {0, 7, 255}) {
    SCOPED_TRACE(status);
    module("returns", {"STATUS=" + std::to_string(status)});
    fs::remove(folder() / "SCORE.TXT");
    TupixRun run(folder(), kToPracticeLab);
    harness::ProcessResult result = run.wait();
    EXPECT_EQ(result.status, status) << result.errors;
    EXPECT_EQ(readFile(folder() / "SCORE.TXT"), "score 42\r\n");
    EXPECT_EQ(readLines(folder() / "trace.txt").back(), "0 handover NUMO.EXE");
    expectNothingLeft(run);
  }
}

TEST_F(DosModule, TheUsersDosboxSettingsAreReadButNeitherChangedNorTheirStartUpRun) {
  module("returns", {"STATUS=3"});
  TempDir home;
  // The user's own start-up commands would leave a file in the courseware folder.
  fs::create_directories(home.path() / ".dosbox");
  const std::string settings = "[sdl]\nfullscreen=false\n[autoexec]\nmount c " + folder().string() +
                               "\nc:\necho x>AUTOEXEC.TXT\n";
  fs::path config = home.path() / ".dosbox" / "dosbox-0.74-3.conf";
  std::ofstream(config) << settings;
  fs::file_time_type written = fs::last_write_time(config);
  TupixRun run(folder(), kToPracticeLab, {"HOME=" + home.path().string()});
  harness::ProcessResult result = run.wait();
  EXPECT_EQ(result.status, 3) << result.errors;
  EXPECT_EQ(readFile(config), settings);
  EXPECT_EQ(fs::last_write_time(config), written);
  EXPECT_FALSE(has("AUTOEXEC.TXT"));
}

TEST_F(DosModule, HandingOverToTupixExeStartsTheNativeProgramAgain) {
  module("hands_back");
  original();
  TupixRun run(folder(), kToPracticeLab);
  harness::ProcessResult result = run.wait();
  // The module took B1.DAT away before it handed over: the new run's start-up misses it. That
  // report comes from this program; the DOS original would have left ORIGINAL.TXT.
  EXPECT_EQ(result.status, 53) << result.errors;
  EXPECT_NE(result.errors.find("tupix: File not found at address "), std::string::npos)
      << result.errors;
  EXPECT_FALSE(has("ORIGINAL.TXT"));
  EXPECT_FALSE(has("B1.DAT"));
  EXPECT_EQ(readFile(folder() / "LEFT.TXT"), "left for the menu\r\n");
  // The first run's trace is kept: the new run was started without the records of the first.
  EXPECT_EQ(readLines(folder() / "trace.txt").back(), "0 handover NUMO.EXE");
  expectNothingLeft(run);
}

TEST_F(DosModule, WithoutTupixExeTheModulesStartOfItFailsAsInDos) {
  module("hands_back");
  TupixRun run(folder(), kToPracticeLab);
  harness::ProcessResult result = run.wait();
  EXPECT_EQ(result.status, 9) << result.errors;  // the module's answer to the failed start
  EXPECT_TRUE(has("LEFT.TXT"));
  expectNothingLeft(run);
}

TEST_F(DosModule, DamagedModulesAreRefusedBeforeDosboxStarts) {
  struct Case {
    const char* what;
    std::string content;
    int status;
    const char* report;
  };
  const Case cases[] = {
      {"shorter than its header", harness::exeFile(0, 8, 0, 2, 0, 28, 600), 1, "Error in EXE file"},
      {"too large", harness::exeFile(0, 2, 0, 2, 0xFFFF, 28, 1024), 7, "Out of memory at address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder_.write("NUMO.EXE", c.content);
    TupixRun run(folder(), {"--video=none", "--keys=esc space enter", "--dump=out"});
    harness::ProcessResult result = run.wait();
    EXPECT_EQ(result.status, c.status) << result.errors;
    std::vector<std::string> screens;
    for (const auto& entry : fs::directory_iterator(folder() / "out"))
      if (entry.path().extension() == ".txt") screens.push_back(entry.path());
    std::sort(screens.begin(), screens.end());
    ASSERT_FALSE(screens.empty());
    EXPECT_NE(readFile(screens.back()).find(c.report), std::string::npos);
    EXPECT_TRUE(fs::is_empty(run.home())) << "DOSBox ran";
    fs::remove_all(folder() / "out");
  }
}

TEST_F(DosModule, AKilledDosboxLosesNothingTheModuleSavedAndLeavesNothingBehind) {
  module("works_on");
  TupixRun run(folder(), kToPracticeLab);
  ASSERT_TRUE(run.waitFor([&] { return has("SAVED.TXT") && !run.children().empty(); }));
  for (pid_t child : run.children()) ::kill(child, SIGKILL);
  harness::ProcessResult result = run.wait();
  EXPECT_EQ(result.status, 128 + SIGKILL);
  EXPECT_NE(result.errors.find("tupix: dosbox was ended by signal 9 before NUMO.EXE returned"),
            std::string::npos)
      << result.errors;
  EXPECT_EQ(readFile(folder() / "SAVED.TXT"), "saved work\r\n");
  expectNothingLeft(run);
}

TEST_F(DosModule, EndingTupixEndsDosboxFirst) {
  module("works_on");
  TupixRun run(folder(), kToPracticeLab);
  ASSERT_TRUE(run.waitFor([&] { return has("SAVED.TXT") && !run.children().empty(); }));
  ::kill(run.pid(), SIGTERM);
  harness::ProcessResult result = run.wait();
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_TRUE(has("SAVED.TXT"));
  expectNothingLeft(run);
}

TEST_F(DosModule, KillingTupixEndsDosboxAndTheNextRunRemovesTheFolderLeft) {
  module("waits_for_key");
  // tupix started with SIGTERM ignored, as a job may be, passes that on to DOSBox.
  for (auto terminate : {SIG_DFL, SIG_IGN}) {
    const char* what = terminate == SIG_IGN ? "SIGTERM ignored" : "SIGTERM as usual";
    SCOPED_TRACE(what);
    fs::remove(folder() / "WAITING.TXT");
    ::signal(SIGTERM, terminate);
    TupixRun run(folder(), kToPracticeLab);
    ::signal(SIGTERM, SIG_DFL);
    ASSERT_TRUE(run.waitFor([&] { return has("WAITING.TXT") && !run.children().empty(); }));
    // Readable once DOSBox has ended, all of its threads and their open files with it.
    int dosbox = static_cast<int>(::syscall(SYS_pidfd_open, run.children().front(), 0));
    if (dosbox < 0) GTEST_SKIP() << "needs pidfd_open (Linux 5.3)";
    auto killed = std::chrono::steady_clock::now();
    ::kill(run.pid(), SIGKILL);
    pollfd end{dosbox, POLLIN, 0};
    int bound = static_cast<int>(std::chrono::milliseconds(TupixRun::kBound).count());
    int ready = 0;
    while ((ready = ::poll(&end, 1, bound)) < 0 && errno == EINTR) {
    }
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - killed);
    ::close(dosbox);
    if (ready != 1) ::kill(-run.pid(), SIGKILL);  // its process group, which DOSBox is still in
    run.wait();
    ASSERT_EQ(ready, 1) << "dosbox outlived tupix by " << TupixRun::kBound.count() << " s";
    std::printf("[ measured ] %s: dosbox ended %lld ms after tupix was killed\n", what,
                static_cast<long long>(took.count()));
    // The killed run could not remove its folder; the next run does.
    ASSERT_EQ(std::distance(fs::directory_iterator(run.temp()), fs::directory_iterator()), 1);
    fs::path left = fs::directory_iterator(run.temp())->path();
    std::string error;
    std::unique_ptr<DosSession> next = DosSession::prepare(run.temp(), error);
    ASSERT_TRUE(next) << error;
    EXPECT_FALSE(fs::exists(left));
  }
}

// Choosing Introduction where TUPIX.EXE is the DOS original starts this program again; no DOS
// emulator is needed for that, and none is started.
TEST(OwnDosFile, IntroductionStartsTheNativeProgramAgain) {
  if (!findTool("nasm")) GTEST_SKIP() << "needs nasm";
  TempDir folder;
  harness::writeCourseware(folder);
  assemble("original", folder.path() / "TUPIX.EXE");
  fs::create_directories(folder.path() / "bin");
  folder.write("bin/dosbox", "#!/bin/sh\ntouch dosbox-started\n", 0755);
  TupixRun run(folder.path(),
               {"--video=none", "--keys=esc enter", "--trace=trace.txt", "--idle-limit=100"},
               {"PATH=" + (folder.path() / "bin").string()});
  harness::ProcessResult result = run.wait();
  // The new run has no keys: it shows the introduction's directions and ends idle.
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(readLines(folder.path() / "trace.txt").back(), "0 handover TUPIX.EXE");
  EXPECT_FALSE(fs::exists(folder.path() / "ORIGINAL.TXT"));
  EXPECT_FALSE(fs::exists(folder.path() / "dosbox-started"));
}

}  // namespace
}  // namespace tupix::dos
