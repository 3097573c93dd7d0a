// tupix-script's reading of a script: the whole check and its report, for any file.
#include <cstdio>

#include "fuzz_support.h"
#include "script_check.h"

using namespace tupix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* const report = std::fopen("/dev/null", "w");
  ScriptCheck check =
      checkScript(std::string_view(reinterpret_cast<const char*>(data), size), report);
  fuzz::require(!check.startedUp || check.pages >= 1,
                "once the program starts, the first page is always there");
  return 0;
}
