#pragma once

#include <string>
#include <vector>

#include "machine/program_end.h"

namespace tupix {

// Replaces this process with the module of a hand-over: a host executable gets this program's
// own arguments after its path, a DOS program is given to the emulator. Returns only when the
// exec fails, with the reason.
std::string startModule(const ProgramEnd& end, const std::vector<std::string>& ownArguments);

}  // namespace tupix
