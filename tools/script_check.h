#pragma once

#include <cstddef>
#include <cstdio>

#include "flow/script.h"

namespace tupix {

// What checking a script found.
struct ScriptCheck {
  std::size_t pages = 0;     // pages that "+" reaches from the first
  std::size_t findings = 0;  // lines that would stop the program or show badly
};

// Reads a script as the viewer will and writes the report to `out`: each line's kind and code,
// where the pages start, lines that would stop the program, text runs that scroll the text
// area, back paging that lands inside a page, the places of the animated scene and of the end,
// and the string space against the original's.
ScriptCheck checkScript(ScriptReader& reader, std::FILE* out);

}  // namespace tupix
