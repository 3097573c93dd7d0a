/*
 * Holds the default replies of a host: warnings go to standard error, and DOS programs are refused
 * with a reason.
 */
#include "machine/host.h"

#include <cstdio>

namespace tupix {

void Host::warn(std::string_view text) {
  // The explicit length is needed because a string_view need not end in a zero.
  std::fprintf(stderr, "tupix: %.*s\n", static_cast<int>(text.size()), text.data());
}

ModuleRoute Host::routeModule(const std::filesystem::path& file, bool dosProgram) {
  ModuleRoute route;
  if (dosProgram) {
    route.kind = ModuleRoute::Kind::Unstartable;
    route.why = file.filename().string() + " is a DOS program, and this host runs no DOS programs";
  }
  return route;
}

}  // namespace tupix
