// tupix-script's reading of a script: the whole check and its report, for any file.
#include <cstdio>

#include "fuzz_support.h"
#include "script_check.h"

using namespace tupix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* const report = std::fopen("/dev/null", "w");
  std::size_t at = 0;
  ScriptReader reader([&](char* buffer, std::size_t wanted, DosError& error) {
    std::size_t n = std::min(wanted, size - at);
    std::copy_n(data + at, n, buffer);
    at += n;
    error = DosError::None;
    return n;
  });
  ScriptCheck check = checkScript(reader, report);
  fuzz::require(check.pages >= 1, "the first page is always there");
  return 0;
}
