#pragma once

#include <string>

#include "machine/program_end.h"

namespace tupix {

// A fatal error report as the screen showed it: "File not found at address 0A1C:02E4".
std::string fatalReportText(const ProgramEnd& end);

// Repeats a fatal error report on standard error, for a host whose screen that showed it is
// gone (a window closes with the program). Nothing for other ends.
void repeatFatalReport(const ProgramEnd& end);

}  // namespace tupix
