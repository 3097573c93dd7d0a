#include "host/cli/fatal_echo.h"

#include <cstdio>

namespace tupix {

void repeatFatalReport(const ProgramEnd& end) {
  if (end.kind != ProgramEnd::Kind::Fatal) return;
  std::fprintf(stderr, "tupix: %s\n", end.report().c_str());
}

}  // namespace tupix
