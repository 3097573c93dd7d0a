#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/harness.h"

namespace tupix::dos {

// A program found on the search path, or nothing.
std::optional<std::filesystem::path> findTool(const std::string& name);

// Assembles tests/dos/modules/SOURCE.asm with nasm into `output`; `defines` as "NAME=value".
// Its includes are found there and in demo/modules.
// Fails the test when nasm fails.
void assemble(const std::string& source, const std::filesystem::path& output,
              const std::vector<std::string>& defines = {});

// tupix run in a folder of its own as a process group of its own (it and DOSBox), so that a
// run that does not end in time is ended, the emulator with it. The environment is this
// process's with HOME and TMPDIR in folders of the run (DOSBox keeps its settings under HOME;
// the DOS session's private folder is made in TMPDIR) and SDL's dummy video and audio drivers,
// so DOSBox runs without a display.
class TupixRun {
 public:
  // Time for a run, DOSBox included, on a loaded machine.
  static constexpr std::chrono::seconds kBound{120};

  TupixRun(const std::filesystem::path& folder, std::vector<std::string> arguments,
           std::vector<std::string> environment = {});
  ~TupixRun();

  // Waits for the end; on the bound, ends the group and fails the test.
  harness::ProcessResult wait();
  // Waits until `condition` holds, polling; false at the bound.
  template <typename Condition>
  bool waitFor(Condition condition) const {
    auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pause();
    }
    return true;
  }
  // The children of the run's process (DOSBox while a module runs).
  std::vector<pid_t> children() const;
  pid_t pid() const { return pid_; }

  const std::filesystem::path& home() const { return home_.path(); }
  const std::filesystem::path& temp() const { return temp_.path(); }

 private:
  static void pause();

  harness::TempDir home_;
  harness::TempDir temp_;
  harness::TempDir outputs_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

}  // namespace tupix::dos
