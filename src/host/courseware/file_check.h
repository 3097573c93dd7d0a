#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "services/pictures.h"

namespace tupix {

// How one file of a courseware folder stands, as the program would find and read it.
struct FileVerdict {
  enum class State {
    Present,    // as the program names it
    OtherCase,  // in another letter case, which the program ignores
    Missing,
    Damaged,  // the program would end with an error on it
  };
  State state = State::Missing;
  std::string onDisk;  // its name on disk, when found
  // Present: what it holds ("a picture of 24 x 14 pixels, Length 88 of 532"); damaged: what is
  // wrong with it and the message the program ends with ("its Length field says 600 bytes,
  // more than the 532 that B1.DAT's buffer holds ("Bad file mode")").
  std::string detail;
  // A module that is a program of this computer, which runs only with --native-modules
  // (TUPIX.EXE, which is not run, aside).
  bool hostProgram = false;

  bool found() const { return state != State::Missing; }
  bool usable() const { return state == State::Present || state == State::OtherCase; }
};

// Finds `name` in `folder` as the program does: letter case ignored, an exact match first.
FileVerdict findCoursewareFile(const std::filesystem::path& folder, std::string_view name);

// A picture file read with the program's own checks: the marker, the Length field against the
// picture's buffer and its image, the file's size against the Length.
FileVerdict checkPictureFile(const std::filesystem::path& folder, const PictureFileSlot& slot);

// Whether a file is a program of this computer that a host could start (ELF, "#!").
using HostProgramTest = std::function<bool(const std::filesystem::path&)>;

// A module as the hand-over takes it: a DOS program and the hand-over's checks, a program of
// this computer (`isHostProgram`), or not a program. TUPIX.EXE is never run: this program
// starts again in its place, so any file will do.
FileVerdict checkModuleFile(const std::filesystem::path& folder, std::string_view name,
                            const HostProgramTest& isHostProgram);

// The folder as people know it: the home folder as "~" ("~/chemistry").
std::string shownFolder(const std::filesystem::path& folder, std::string_view home);

}  // namespace tupix
