#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tupix::harness {

// How long a test waits for what it expects of another process: generous, since the machines
// running the tests are shared.
inline constexpr std::chrono::seconds kPatience{30};

// Another program, as a test starts it.
struct ChildCommand {
  // The program (looked for on PATH unless it is a path) and its arguments.
  std::vector<std::string> argv;
  // Where it starts; empty: where this process is.
  std::filesystem::path folder;
  // "NAME=value" entries added to this process's environment; a later one wins.
  std::vector<std::string> environment;
  // Files its standard output and error go to, made or emptied; empty: this process's own.
  // Relative paths are taken from where this process is, not from `folder`.
  std::filesystem::path output, errors;
  // A process group of its own, so that everything it starts can be ended with it.
  bool ownGroup = false;
  // The signals as a terminal gives them, none ignored and none blocked, whatever this process
  // was started with (a background job of a script ignores SIGINT); otherwise this process's.
  bool defaultSignals = false;
};

// Starts the child, this process's pending output written out first, so that it comes before
// the child's and is never written twice; its pid, or -1 when no process could be made. The child
// exits with 126 when it cannot have its folder or files, 127 when the program cannot be run.
// Descriptors of this process that are not close-on-exec stay open in it.
pid_t startChild(const ChildCommand& command);

// The exit status in a status waitpid gives; -1 when a signal ended the process.
int exitStatus(int waitStatus);

struct ChildResult {
  int status = -1;     // exit status, or -1 when it did not exit normally
  std::string output;  // its standard output, when captured
};
// Runs the child to its end; with `captureOutput`, its standard output is read into the result
// instead of going where `command` says.
ChildResult runChild(const ChildCommand& command, bool captureOutput = false);

// Runs a tool found on PATH to its end with `environment` added, the signals at their defaults;
// its standard output captured, its errors discarded.
ChildResult runTool(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment = {});
// Where `program` is on PATH; nullopt when it is not there.
std::optional<std::filesystem::path> findOnPath(const std::string& program);
bool onPath(const std::string& program);

// Polls `condition` every 20 ms until it holds or `timeout` has passed.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A program started in the background, the signals at their defaults, killed if still running
// when this goes.
class Process {
 public:
  // Starts `argv` in `folder`; `environment` entries ("NAME=value") are added to this
  // process's environment. Standard output and error go to the files .stdout and .stderr in
  // the folder.
  Process(const std::filesystem::path& folder, const std::vector<std::string>& argv,
          const std::vector<std::string>& environment);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // Its exit status once it has ended within `timeout` (-1 when a signal ended it); nullopt
  // while it still runs.
  std::optional<int> waitFor(std::chrono::milliseconds timeout);
  void signal(int number) const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Whether a process has `signal` blocked (from /proc; false where there is none).
bool blocksSignal(pid_t process, int signal);

}  // namespace tupix::harness
