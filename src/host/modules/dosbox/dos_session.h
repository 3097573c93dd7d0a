#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tupix {

// What came of a DOS session.
struct DosOutcome {
  enum class Kind {
    Returned,    // the module returned to DOS with `status`
    HandedBack,  // the module started TUPIX.EXE: this program is wanted again
    Unfinished,  // the session ended before the module did (DOSBox closed or killed)
  };
  Kind kind = Kind::Unfinished;
  int status = 0;
};

// The private side of one DOS session in DOSBox: a folder of its own, mounted as drive Y:,
// with the guard program and the batch that runs the module. The courseware folder (the
// current directory) is mounted as drive C: as it is, so whatever the module writes lands there
// at once. The folder goes away with the session.
//
// A run that is killed cannot remove its folder; the next one does. The folder holds a lock file
// that the session keeps locked (flock) as long as it lives, and DOSBox with it: a folder of ours
// whose lock nobody holds is left over.
class DosSession {
 public:
  // Removes the folders left over in `tempRoot`, then makes this session's there; null, with the
  // reason, when it cannot.
  static std::unique_ptr<DosSession> prepare(const std::filesystem::path& tempRoot,
                                             std::string& error);
  ~DosSession();
  DosSession(const DosSession&) = delete;
  DosSession& operator=(const DosSession&) = delete;

  // The command line that runs `moduleFile` (a file of the current directory, a DOS name) in
  // DOSBox: the user's own DOSBox settings without their start-up commands, drive C: made
  // current, DOSBox closing when the module returns. Only documented options of DOSBox 0.74.
  std::vector<std::string> emulatorCommand(const std::filesystem::path& emulator,
                                           const std::string& moduleFile) const;

  // Read once the emulator has ended.
  DosOutcome outcome() const;

  const std::filesystem::path& folder() const { return folder_; }
  // The open, locked lock file (close-on-exec): DOSBox is to keep it open, so that the folder
  // stays while DOSBox runs, whatever became of this program.
  int lockHandle() const { return lock_; }

  // The batch file: the session's batch (session_files.h) keeping the status in a file.
  static std::string batch();

 private:
  DosSession(std::filesystem::path folder, int lock) : folder_(std::move(folder)), lock_(lock) {}

  std::filesystem::path folder_;
  int lock_;
};

}  // namespace tupix
