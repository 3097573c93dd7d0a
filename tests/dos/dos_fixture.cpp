/*
 * Builds small DOS programs with NASM and runs the tupix binary as a child process for the tests.
 * A run starts in the constructor, with its output and errors going to files that are read back
 * once the child has ended. Waiting collects the child's exit status; a run dropped without that
 * is killed and collected by the destructor.
 */
#include "dos/dos_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>
#include <utility>

#include "support/child.h"

namespace tupix::dos {

std::optional<std::filesystem::path> findTool(const std::string& name) {
  return harness::findOnPath(name);
}

// The assertions return from this function only, so a caller goes on after a failure unless it
// checks for one.
void assemble(const std::string& source, const std::filesystem::path& output,
              const std::vector<std::string>& defines) {
  std::optional<std::filesystem::path> nasm = findTool("nasm");
  ASSERT_TRUE(nasm) << "nasm is not installed";
  std::filesystem::path modules = std::filesystem::path(TUPIX_TESTS_SOURCE) / "dos" / "modules";
  // The demo's modules and these share the header of a small DOS program.
  std::filesystem::path shared =
      std::filesystem::path(TUPIX_TESTS_SOURCE).parent_path() / "demo" / "modules";
  std::vector<std::string> arguments = {
      "-f", "bin", "-i", modules.string() + "/", "-i", shared.string() + "/"};
  for (const std::string& define : defines) arguments.push_back("-D" + define);
  arguments.insert(arguments.end(),
                   {"-o", output.string(), (modules / (source + ".asm")).string()});
  harness::ProcessResult result =
      harness::runProcess(nasm->string(), output.parent_path(), arguments);
  ASSERT_EQ(result.status, 0) << source << ": " << result.errors;
}

TupixRun::TupixRun(const std::filesystem::path& folder, std::vector<std::string> arguments,
                   std::vector<std::string> environment) {
  // The defaults go in front, so a caller's own SDL_VIDEODRIVER=x11 comes after the dummy entry.
  environment.insert(environment.begin(), {"HOME=" + home().string(), "TMPDIR=" + temp().string(),
                                           "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
  arguments.insert(arguments.begin(), TUPIX_BINARY);
  harness::ChildCommand command;
  command.argv = std::move(arguments);
  command.folder = folder;
  command.environment = std::move(environment);
  command.output = outputs_.path() / "stdout";
  command.errors = outputs_.path() / "stderr";
  // With a process group of its own, a kill on the negative pid also reaches processes tupix
  // started in that group.
  command.ownGroup = true;
  pid_ = harness::startChild(command);
}

TupixRun::~TupixRun() {
  if (reaped_ || pid_ <= 0) return;
  ::kill(-pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void TupixRun::pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

harness::ProcessResult TupixRun::wait() {
  harness::ProcessResult result;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child still runs, so the condition can be tried
  // repeatedly.
  bool ended = waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
  if (!ended) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    ADD_FAILURE() << "tupix did not end within " << kBound.count() << " s";
  }
  // Both paths have collected the child, and its pid may be reused: the destructor must not signal
  // it.
  reaped_ = true;
  result.status = harness::exitStatus(status);
  result.output = harness::readFile(outputs_.path() / "stdout");
  result.errors = harness::readFile(outputs_.path() / "stderr");
  return result;
}

std::vector<pid_t> TupixRun::children() const {
  std::vector<pid_t> pids;
  std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
  std::error_code problem;
  // Linux lists children per thread, hence the walk over all tasks. A folder that cannot be opened
  // gives an empty list.
  for (const auto& task : std::filesystem::directory_iterator(tasks, problem)) {
    std::ifstream in(task.path() / "children");
    for (pid_t child; in >> child;) pids.push_back(child);
  }
  return pids;
}

}  // namespace tupix::dos
