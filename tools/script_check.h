#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tupix {

// What checking a script found.
struct ScriptCheck {
  bool startedUp = false;    // the program got past loading the script
  std::size_t pages = 0;     // pages that "+" reaches from the first
  std::size_t findings = 0;  // lines that would stop the program or show badly
  std::string error;         // why no check could be made (its scratch folder); nothing reported
  std::vector<std::string> findingTexts;  // each as the report says it, in the script's order
};

// Checks a script (a DATA file's bytes) by running the courseware's own viewer on it, headless
// and with stand-in pictures, paging with "+" and "-" from every page it reaches, and writes the
// report to `out`: each line's kind and code, where the pages wait, every line that stops the
// program when the viewer reads it (and whether a page reaches it), text that overruns the text
// area, back paging that lands inside a page, the animated scene's place, where the introduction
// ends, the lines no page reaches, and the string space against the original's. Writes nothing
// when the scratch folder cannot be made: `error` of the result says why.
ScriptCheck checkScript(std::string_view bytes, std::FILE* out);

}  // namespace tupix
