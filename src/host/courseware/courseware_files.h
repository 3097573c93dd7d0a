#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tupix {

// The files a courseware folder holds, in the order the program needs them: the script, the
// eleven pictures in their loading order, the modules of the menu.
struct CoursewareFile {
  enum class Kind { Script, Picture, Module };
  std::string name;  // as the program names it ("DATA", "SPACE.dat", "NUMO.EXE")
  Kind kind;
};
std::vector<CoursewareFile> coursewareFiles();

// The same as a phrase for people: "DATA, B1.DAT ... B8.DAT, SPACE.dat, CART.DAT, THIM2.B and
// the modules TUPIX.EXE, NUMO.EXE, RIV.EXE".
std::string coursewareFileList();

// Whether `name` is one of them, letter case ignored.
bool isCoursewareFile(std::string_view name);

}  // namespace tupix
