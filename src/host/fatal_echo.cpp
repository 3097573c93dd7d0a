/*
 * Formats a program end's message with its address as two groups of four uppercase hex digits, and
 * prints it to standard error for fatal ends.
 */
#include "host/fatal_echo.h"

#include <cstdio>

namespace tupix {

std::string fatalReportText(const ProgramEnd& end) {
  char location[16];
  std::snprintf(location, sizeof location, "%04X:%04X", end.segment, end.offset);
  return end.message + " at address " + location;
}

void repeatFatalReport(const ProgramEnd& end) {
  if (end.kind != ProgramEnd::Kind::Fatal) return;
  std::fprintf(stderr, "tupix: %s\n", fatalReportText(end).c_str());
}

}  // namespace tupix
