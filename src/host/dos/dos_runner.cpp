#include "host/dos/dos_runner.h"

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

// Starts the command as a child process; its pid, or -1.
pid_t spawn(std::vector<std::string> command, const sigset_t& childMask) {
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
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
  pid_t child = spawn(session->emulatorCommand(emulator, moduleFile), childMask);
  if (child < 0) {
    result.problem = std::string("cannot start ") + emulator.string() + ": " + std::strerror(errno);
    result.status = 1;
    return result;
  }
  endRequest.setWake([child] { ::kill(child, SIGTERM); });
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
