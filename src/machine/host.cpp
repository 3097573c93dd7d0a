#include "machine/host.h"

#include <cstdio>

namespace tupix {

void Host::warn(std::string_view text) {
  std::fprintf(stderr, "tupix: %.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace tupix
