#pragma once

#include <string>
#include <vector>

#include "machine/program_end.h"

namespace tupix {

// Replaces this process with the host executable of a hand-over, which gets this program's own
// arguments after its path. Returns only when the exec fails, with the reason.
std::string startModule(const ProgramEnd& end, const std::vector<std::string>& ownArguments);

// Replaces this process with a new run of this same program, in the same folder and
// environment, with these arguments. Returns only when the exec fails, with the reason.
std::string restartThisProgram(const std::vector<std::string>& arguments);

}  // namespace tupix
