/*
 * Starts other programs with fork and exec and reports how they ended. Each launch goes through
 * spawn, which works out arguments, environment and program path in the parent and leaves
 * descriptors, signals and folder to the child. runChild waits for the end at once, while Process
 * keeps the pid so that a test can poll, signal or kill the child later. In Process a set status_
 * means that the pid has been reaped and may belong to another process, so nothing more is sent to
 * it.
 */
#include "support/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace tupix::harness {

namespace {

// The result points into `strings`, so that vector must stay alive and unchanged until exec has
// read it. The null marks the end of the list for exec.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// This process's environment with `added` put in, each replacing an entry of its name.
std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  for (const std::string& entry : added) {
    std::size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    // The name keeps its equals sign, so adding "A=1" removes "A=0" but leaves "AB=2" alone.
    std::string name = entry.substr(0, equals + 1);
    std::erase_if(entries, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    entries.push_back(entry);
  }
  return entries;
}

// Where `program` is in the folders of `path` (as PATH lists them).
std::optional<std::filesystem::path> search(const std::string& program, const std::string& path) {
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty element, as in "/bin::/usr/bin", is passed over and not taken as the current
    // folder.
    if (folder.empty()) continue;
    std::filesystem::path candidate = std::filesystem::path(folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Where `file` goes as the descriptor `target`; false when it cannot be opened.
bool redirect(const char* file, int target) {
  // The copy that dup2 makes does not inherit close-on-exec, so `target` survives exec while `fd`
  // itself closes.
  int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  return ::dup2(fd, target) == target;
}

// Starts the child; with `outputFd`, that is its standard output. Everything the child needs
// is made before the fork: between fork and exec a process of several threads may only make
// calls that take no lock (another thread may have held the allocator's).
pid_t spawn(const ChildCommand& command, int outputFd) {
  std::vector<std::string> argv = command.argv;
  if (argv.empty()) return -1;
  std::vector<std::string> environment = environmentWith(command.environment);
  // Looked for on the child's PATH, as execvp would after setting its environment.
  std::string program = argv[0];
  if (program.find('/') == std::string::npos) {
    std::string path;
    for (const std::string& entry : environment)
      if (entry.rfind("PATH=", 0) == 0) path = entry.substr(5);
    if (std::optional<std::filesystem::path> found = search(program, path)) program = *found;
  }
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(environment);
  std::string folder = command.folder.string(), output = command.output.string(),
              errors = command.errors.string();

  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid != 0) {
    if (pid > 0 && command.ownGroup) ::setpgid(pid, pid);  // either side may get there first
    return pid;
  }
  if (command.ownGroup) ::setpgid(0, 0);
  // Exec resets handlers but keeps ignored signals and the blocked mask, so both are put back
  // here. The calls for SIGKILL and SIGSTOP fail, and their results are not looked at.
  if (command.defaultSignals) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) ::sigaction(number, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
  }
  if (outputFd >= 0) {
    if (::dup2(outputFd, 1) != 1) ::_exit(126);
  } else if (!output.empty() && !redirect(output.c_str(), 1)) {
    ::_exit(126);
  }
  if (!errors.empty() && !redirect(errors.c_str(), 2)) ::_exit(126);
  // Changed after the files are open, so that relative file names are not taken from the new
  // folder; a relative program path with a slash is.
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
  ::execve(program.c_str(), args.data(), envp.data());
  ::_exit(127);
}

}  // namespace

pid_t startChild(const ChildCommand& command) {
  return spawn(command, -1);
}

int exitStatus(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

ChildResult runChild(const ChildCommand& command, bool captureOutput) {
  ChildResult result;
  int pipeFds[2] = {-1, -1};
  if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  pid_t pid = spawn(command, pipeFds[1]);
  // This process's write end has to go first, or the loop below would never see an end of file.
  // Reading comes before waitpid because a child that fills the pipe stops until someone empties
  // it.
  if (captureOutput) {
    ::close(pipeFds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
  }
  if (pid < 0) return result;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = exitStatus(status);
  return result;
}

ChildResult runTool(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment) {
  ChildCommand command;
  command.argv = argv;
  command.environment = environment;
  command.errors = "/dev/null";
  command.defaultSignals = true;
  return runChild(command, true);
}

std::optional<std::filesystem::path> findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  return search(program, path ? path : "");
}

bool onPath(const std::string& program) {
  return findOnPath(program).has_value();
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Asked before the clock is looked at, so a zero timeout still gives one try.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Process::Process(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment) {
  ChildCommand command;
  command.argv = argv;
  command.folder = folder;
  command.environment = environment;
  command.output = folder / ".stdout";
  command.errors = folder / ".stderr";
  command.defaultSignals = true;
  pid_ = startChild(command);
}

Process::~Process() {
  // An ended child keeps its pid until it is waited for, so the kill cannot hit another process.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> Process::waitFor(std::chrono::milliseconds timeout) {
  // A second waitpid on a reaped pid would fail, so the first answer is kept and given again.
  if (status_ || pid_ <= 0) return status_;
  eventually(
      [&] {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = exitStatus(status);
        return true;
      },
      timeout);
  return status_;
}

void Process::signal(int number) const {
  if (pid_ > 0 && !status_) ::kill(pid_, number);
}

// The SigBlk line is a hexadecimal mask with signal n at bit n - 1: for SIGINT, which is 2, a mask
// of 2 shifted right by 1 leaves 1, so it is blocked.
bool blocksSignal(pid_t process, int signal) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigBlk:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
  return false;
}

}  // namespace tupix::harness
