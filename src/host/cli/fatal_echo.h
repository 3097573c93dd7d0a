#pragma once

#include "machine/program_end.h"

namespace tupix {

// Repeats a fatal error report on standard error, for a host whose screen that showed it is
// gone (a window closes with the program). Nothing for other ends.
void repeatFatalReport(const ProgramEnd& end);

}  // namespace tupix
