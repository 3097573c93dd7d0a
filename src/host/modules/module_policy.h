#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "machine/host.h"

namespace tupix {

// A program of this computer that execve could start: an ELF program or a "#!" script, with
// execute permission.
bool isHostProgram(const std::filesystem::path& file);

// How a module program is started on a POSIX system. TUPIX.EXE is this program's own file in the
// courseware: this program starts again instead, whatever the file holds. Any other DOS program
// goes to the DOS emulator `dosbox` from the search path. An executable of this system (ELF, or
// a "#!" script) with execute permission replaces this program, but only when the user allowed
// it (--native-modules): a courseware folder is data, copied from disks and archives, and must
// not run programs of this computer unasked. Anything else is not a program.
class ModulePolicy {
 public:
  // `searchPath` is a PATH-style list of folders to find the emulator in; empty entries are
  // skipped, since they would mean the courseware's own folder.
  explicit ModulePolicy(std::string searchPath = {}, bool nativeModules = false)
      : searchPath_(std::move(searchPath)), nativeModules_(nativeModules) {}

  ModuleRoute route(const std::filesystem::path& file, bool dosProgram) const;

  static constexpr const char* kEmulator = "dosbox";

 private:
  std::optional<std::filesystem::path> findEmulator() const;

  std::string searchPath_;
  bool nativeModules_;
};

}  // namespace tupix
