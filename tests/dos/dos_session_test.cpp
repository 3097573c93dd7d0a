// The DOS session's own parts: the guard program, the files it leaves, the emulator's command.
#include "host/modules/dosbox/dos_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "dos/dos_fixture.h"
#include "host/modules/dosbox/guard_program.h"
#include "support/harness.h"

namespace tupix {
namespace {

namespace fs = std::filesystem;

// A DOS session of another run: a process of its own that makes the session in `root` and keeps
// it until the process is killed, which leaves the folder behind as a killed run does.
class OtherRun {
 public:
  // The child makes the session and then sleeps for good, so the session stays alive for as long
  // as its process does. The parent returns only after reading the folder's path to its end, so
  // the folder is already there when the constructor is done. If the pipe or the session cannot be
  // made, folder() stays empty, which the test asserts against before it goes on.
  explicit OtherRun(const fs::path& root) {
    int channel[2];
    if (::pipe(channel) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      std::string error;
      std::unique_ptr<DosSession> session = DosSession::prepare(root, error);
      std::string folder = session ? session->folder().string() : "";
      // The child's memory is its own after the fork, so the path has to travel through the pipe.
      // An empty path writes no bytes, and the parent then reads end of file at once.
      if (::write(channel[1], folder.data(), folder.size()) < 0) ::_exit(1);
      ::close(channel[1]);
      while (true) ::pause();
    }
    ::close(channel[1]);
    char buffer[4096];
    // The read returns 0 only when no write end is open any more. That is why the parent closes
    // its own copy first and the child closes its copy after writing; otherwise this loop would
    // hang.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
      folder_.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
  }
  // Runs on a failed assertion's early return too, so the sleeping child does not outlive the
  // test.
  ~OtherRun() { kill(); }
  // SIGKILL gives the child no chance to run the session's destructor, so the folder stays. The
  // wait makes sure the process is gone before the caller goes on.
  void kill() {
    // Covers a failed fork and a second call. Passing -1 on to the system's kill would signal
    // every process this one may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Once reaped, the number may be given to another process, which the destructor must not hit.
    pid_ = -1;
  }
  fs::path folder() const { return folder_; }

 private:
  pid_t pid_ = -1;
  std::string folder_;
};

TEST(GuardProgram, TheBytesAreWhatTheSourceAssemblesTo) {
  if (!dos::findTool("nasm")) GTEST_SKIP() << "needs nasm";
  harness::TempDir dir;
  // The output name is relative, so the program lands in the temporary folder the assembler runs
  // in. The format "bin" gives bare bytes without an object file's headers, which can be compared
  // one to one.
  harness::ProcessResult result = harness::runProcess(
      dos::findTool("nasm")->string(), dir.path(),
      {"-f", "bin", "-o", "GUARD.COM", TUPIX_SOURCE "/src/host/modules/dosbox/guard.asm"});
  ASSERT_EQ(result.status, 0) << result.errors;
  std::string assembled = harness::readFile(dir.path() / "GUARD.COM");
  EXPECT_EQ(assembled, std::string(kGuardProgram.begin(), kGuardProgram.end()));
}

TEST(DosSession, ItsFolderHoldsTheGuardAndTheBatchAndGoesAwayWithIt) {
  harness::TempDir root;
  std::string error;
  // Declared outside the block so that the path outlives the session, whose destructor runs at the
  // closing brace.
  fs::path folder;
  {
    std::unique_ptr<DosSession> session = DosSession::prepare(root.path(), error);
    ASSERT_TRUE(session) << error;
    folder = session->folder();
    EXPECT_EQ(folder.parent_path(), root.path());
    EXPECT_EQ(fs::file_size(folder / "GUARD.COM"), kGuardProgram.size());
    EXPECT_EQ(harness::readFile(folder / "RUN.BAT"), DosSession::batch());
    std::vector<std::string> command = session->emulatorCommand("/usr/bin/dosbox", "NUMO.EXE");
    // DOSBox runs the -c commands in their order, so both drives are mounted before RUN.BAT is
    // started from y:. Drive c is the current folder, which ties the command to the folder the
    // emulator is started in.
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

TEST(DosSession, FoldersThatKilledRunsLeftAreRemovedByTheNextAndNothingElse) {
  harness::TempDir root, elsewhere;
  OtherRun live(root.path()), killed(root.path()), ofAnother(root.path());
  OtherRun away(elsewhere.path());
  for (const OtherRun* run : {&live, &killed, &ofAnother, &away})
    ASSERT_FALSE(run->folder().empty());
  killed.kill();
  ofAnother.kill();
  away.kill();
  // A killed run's folder under a name that is not ours, or behind a link.
  fs::path otherName = root.path() / "tupix-dos-1234567";
  // Copied while the folder still holds only the session's own files, its LOCK among them. The
  // name has seven characters after the prefix where the other made-up names have six, so only the
  // name can save this folder.
  fs::copy(killed.folder(), otherName);
  fs::path link = root.path() / "tupix-dos-link01";
  fs::create_directory_symlink(away.folder(), link);
  // What the killed run's folder holds is removed through it, links and all, never what they
  // lead to.
  fs::create_directories(killed.folder() / "SUB");
  std::ofstream(killed.folder() / "SUB" / "X") << "x";
  fs::path target = elsewhere.write("TARGET", "kept");
  fs::create_symlink(target, killed.folder() / "OUT");
  fs::create_directory_symlink(elsewhere.path(), killed.folder() / "SUB" / "OUT");
  // Folders without a lock.
  fs::path lockless = root.path() / "tupix-dos-young1";
  fs::path oldLockless = root.path() / "tupix-dos-old123";
  fs::create_directory(lockless);
  fs::create_directory(oldLockless);
  std::ofstream(oldLockless / "RUN.BAT") << "";
  // Set after RUN.BAT is written, because making a file in a folder renews the folder's time and
  // would make it look young again.
  fs::last_write_time(oldLockless, fs::file_time_type::clock::now() - std::chrono::hours(48));
  // Where this runs as root, a killed run's folder of another user.
  bool asRoot = ::geteuid() == 0;
  // Only root can give files away. Elsewhere this folder remains an ordinary killed run's and has
  // to be removed, which is why its case below expects `asRoot` instead of a fixed answer.
  if (asRoot) {
    for (const fs::path& path : {ofAnother.folder(), ofAnother.folder() / "LOCK"})
      ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
  }

  std::string error;
  std::unique_ptr<DosSession> session = DosSession::prepare(root.path(), error);
  ASSERT_TRUE(session) << error;

  struct Case {
    const char* what;
    fs::path path;
    bool kept;
  };
  const Case cases[] = {
      {"a live session's folder", live.folder() / "RUN.BAT", true},
      {"the killed run's folder", killed.folder(), false},
      {"a folder without a lock, made a moment ago", lockless, true},
      {"a folder without a lock, two days old", oldLockless, false},
      {"a name that is not ours", otherName / "LOCK", true},
      {"a link", link, true},
      {"what the link leads to", away.folder() / "LOCK", true},
      {"what a link in the removed folder leads to", target, true},
      {"what a folder link in the removed folder leads to", away.folder() / "RUN.BAT", true},
      {"a folder of another user", ofAnother.folder() / "LOCK", asRoot},
      {"the new session's folder", session->folder() / "RUN.BAT", true},
  };
  // symlink_status looks at the link itself, so the link's case does not depend on whether its
  // target is still there.
  for (const Case& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(c.path)), c.kept) << c.what;
}

TEST(DosSession, AFolderNameThatDosboxWouldMisreadIsNotUsed) {
  harness::TempDir root;
  fs::create_directory(root.path() / "100% sure");
  std::string error;
  // The unsuitable folder is no error: prepare still succeeds, but makes the session's folder
  // directly in /tmp.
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
  // An empty STATUS must not pass for status 0: it counts as unfinished. The mark outranks a
  // status, so TUPIX.RUN together with "0" is a hand-over and not a return.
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
    // Each case gets a session of its own, destroyed at the end of its turn, so no STATUS or mark
    // reaches the next case. The files are written by hand, and outcome() judges them without an
    // emulator.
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
