// tupix-script's reading of a script: the whole check and its report, and the conversion to the
// form the viewer reads, for any file.
#include <algorithm>
#include <cstdio>

#include "fuzz_support.h"
#include "script_check.h"
#include "script_format.h"

using namespace tupix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* const report = std::fopen("/dev/null", "w");
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ScriptCheck check = checkScript(bytes, report);
  fuzz::require(!check.startedUp || check.pages >= 1,
                "once the program starts, the first page is always there");
  std::vector<EditorLine> lines = editorLines(convertScript(bytes).bytes);
  fuzz::require(std::all_of(lines.begin(), lines.end(),
                            [](const EditorLine& line) {
                              return line.end == EditorLine::End::CrLf ||
                                     line.end == EditorLine::End::None;
                            }),
                "every line the viewer reads of a converted script ends with CR LF");
  return 0;
}
