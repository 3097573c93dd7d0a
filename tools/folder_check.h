#pragma once

#include <cstdio>
#include <filesystem>

namespace tupix {

// Checks every file a courseware folder needs, as the program would find and read it, and
// writes one line a file and a summary to `out`: present (or present in another letter case),
// missing, or damaged and why; the pictures with the program's own checks, the script with
// tupix-script's findings, each module's kind. A program of this computer among the modules
// counts as fine only with `nativeModules`. Returns 0 when the courseware would run, 1 when
// something is missing or damaged or the script has findings.
int checkFolder(const std::filesystem::path& folder, bool nativeModules, std::FILE* out);

}  // namespace tupix
