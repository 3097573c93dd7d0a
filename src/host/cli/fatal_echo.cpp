/*
 * Prints a program end's report and advice on standard error, and builds the function that
 * composes the advice. The two printers split the ends by kind, so calling both for one end prints
 * its advice at most once.
 */
#include "host/cli/fatal_echo.h"

#include <cstdio>
#include <cstdlib>

#include "host/courseware/end_advice.h"
#include "host/modules/module_policy.h"

namespace tupix {

void repeatFatalReport(const ProgramEnd& end) {
  if (end.kind != ProgramEnd::Kind::Fatal) return;
  std::fprintf(stderr, "tupix: %s\n", end.report().c_str());
  if (!end.advice.empty()) std::fprintf(stderr, "tupix: %s\n", end.advice.c_str());
}

void tellAdvice(const ProgramEnd& end) {
  if (end.kind != ProgramEnd::Kind::Fatal && !end.advice.empty())
    std::fprintf(stderr, "tupix: %s\n", end.advice.c_str());
}

Platform::Adviser folderAdviser(const std::filesystem::path& folder,
                                const std::filesystem::path& shown) {
  std::error_code ignored;
  std::filesystem::path absolute =
      std::filesystem::absolute(shown.empty() ? folder : shown, ignored);
  const char* home = std::getenv("HOME");
  // The context keeps `folder` for reading files and a separate text for display. Without HOME an
  // empty home is passed, which leaves the path unshortened.
  AdviceContext context{folder, shownFolder(absolute.empty() ? folder : absolute, home ? home : ""),
                        "the demo courseware runs with tupix-demo (in the source tree: tupix in "
                        "build/demo)",
                        isHostProgram};
  // The closure owns its context, so it stays usable after this call returns.
  return [context = std::move(context)](const ProgramEnd& end) { return endAdvice(end, context); };
}

}  // namespace tupix
