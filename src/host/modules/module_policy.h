#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "machine/host.h"

namespace tupix {

// How a module program is started on a POSIX system: an executable of this system (ELF, or a
// "#!" script) with execute permission replaces this program; TUPIX.EXE as a DOS program is the
// DOS original of this program, so this program starts again instead; any other DOS program
// goes to the DOS emulator `dosbox` from the search path; anything else is not a program.
class ModulePolicy {
 public:
  // `searchPath` is a PATH-style list of folders to find the emulator in; empty entries are
  // skipped, since they would mean the courseware's own folder.
  explicit ModulePolicy(std::string searchPath = {}) : searchPath_(std::move(searchPath)) {}

  ModuleRoute route(const std::filesystem::path& file, bool dosProgram) const;

  static constexpr const char* kEmulator = "dosbox";

 private:
  std::optional<std::filesystem::path> findEmulator() const;

  std::string searchPath_;
};

}  // namespace tupix
