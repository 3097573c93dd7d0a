#include "host/modules/dosbox/dos_runner.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace tupix {

namespace {

constexpr int kCannotStart = 127;

// The signal that ends DOSBox: SIGTERM, which it takes as the request to close and ends within a
// fraction of a second as at any other end, unless DOSBox would start with it blocked or
// ignored, as this program may have been started; then SIGKILL.
int endSignal(const sigset_t& childMask) {
  struct sigaction current {};
  if (::sigismember(&childMask, SIGTERM) == 1 ||
      (::sigaction(SIGTERM, nullptr, &current) == 0 && current.sa_handler == SIG_IGN))
    return SIGKILL;
  return SIGTERM;
}

// Starts the command as a child process that is sent `deathSignal` when this program ends,
// however it ends, and keeps `keptHandle` open; its pid, or -1.
pid_t spawn(std::vector<std::string> command, const sigset_t& childMask, int deathSignal,
            int keptHandle) {
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child == 0) {
    // The signal comes when the thread that forked ends: main's thread, which ends only with the
    // process. Had this program ended before the signal was asked for, the child already has
    // another parent, and ends at once.
    if (::prctl(PR_SET_PDEATHSIG, deathSignal) != 0 || ::getppid() != parent) ::_exit(kCannotStart);
    ::fcntl(keptHandle, F_SETFD, 0);  // open across execve
    ::pthread_sigmask(SIG_SETMASK, &childMask, nullptr);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(kCannotStart);
  }
  return child;
}

// Waits for the child to end without reaping it, so that its pid cannot be taken by another
// process while a request to end may still signal it.
void awaitEnd(pid_t child) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
}

}  // namespace

DosRunEnd runDosModule(const std::filesystem::path& emulator, const std::string& moduleFile,
                       const sigset_t& childMask, EndRequest& endRequest) {
  DosRunEnd result;
  std::error_code ignored;
  std::filesystem::path tempRoot = std::filesystem::temp_directory_path(ignored);
  std::unique_ptr<DosSession> session = DosSession::prepare(tempRoot, result.problem);
  if (!session) {
    result.status = 1;
    return result;
  }
  int ending = endSignal(childMask);
  pid_t child = spawn(session->emulatorCommand(emulator, moduleFile), childMask, ending,
                      session->lockHandle());
  if (child < 0) {
    result.problem = std::string("cannot start ") + emulator.string() + ": " + std::strerror(errno);
    result.status = 1;
    return result;
  }
  endRequest.setWake([child, ending] { ::kill(child, ending); });
  awaitEnd(child);
  endRequest.setWake({});  // from here on nothing signals the child
  int wait = 0;
  while (::waitpid(child, &wait, 0) < 0 && errno == EINTR) {
  }
  result.endRequested = endRequest.requested();
  result.outcome = session->outcome();
  switch (result.outcome.kind) {
    case DosOutcome::Kind::Returned:
      result.status = result.outcome.status;
      break;
    case DosOutcome::Kind::HandedBack:
      break;
    case DosOutcome::Kind::Unfinished:
      if (WIFSIGNALED(wait)) {
        result.status = 128 + WTERMSIG(wait);
        result.problem = emulator.filename().string() + " was ended by signal " +
                         std::to_string(WTERMSIG(wait)) + " before " + moduleFile + " returned";
      } else if (WIFEXITED(wait) && WEXITSTATUS(wait) == kCannotStart) {
        result.status = 1;
        result.problem = "cannot start " + emulator.string();
      } else {
        result.status = WIFEXITED(wait) && WEXITSTATUS(wait) != 0 ? WEXITSTATUS(wait) : 1;
        result.problem =
            emulator.filename().string() + " was closed before " + moduleFile + " returned";
      }
      break;
  }
  // Asked to end: what DOSBox was doing is over, and this program ends as Exit does.
  if (result.endRequested) {
    result.status = 0;
    result.problem.clear();
  }
  return result;
}

}  // namespace tupix
