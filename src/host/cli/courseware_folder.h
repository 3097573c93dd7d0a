#pragma once

#include <string>

#include "host/cli/options.h"

namespace tupix {

// Moves into the courseware folder the command line names, so that the program works there as
// if started there: the script, the pictures, the modules and the screenshots. The outputs it
// names are made absolute first: a name the user typed is where the user typed it. Afterwards
// `options.folder` is the folder's absolute path. A folder that cannot be entered or listed is
// refused with a one-line reason, and nothing has changed.
bool enterCoursewareFolder(Options& options, std::string& error);

// The arguments as given, with the folder (if any) written absolute: for a program started in
// the folder with them.
std::vector<std::string> argumentsInFolder(std::vector<std::string> arguments,
                                           const Options& options);

}  // namespace tupix
