#pragma once

#include <filesystem>

#include "services/platform.h"

namespace tupix {

// Repeats a fatal error report on standard error, for a host whose screen that showed it is
// gone (a window closes with the program), followed by the end's advice, which names the file
// at fault. Nothing for other ends.
void repeatFatalReport(const ProgramEnd& end);

// The advice of an end other than a fatal error report (a hand-over to a file that is not a
// program), on standard error; nothing when it has none.
void tellAdvice(const ProgramEnd& end);

// The adviser of a run on this computer in `folder`: the folder shown from the home folder
// ($HOME as "~"), the demo's launcher, modules that are programs of this computer. `shown` is
// the folder to name instead, where `folder` stands in for it.
Platform::Adviser folderAdviser(const std::filesystem::path& folder,
                                const std::filesystem::path& shown = {});

}  // namespace tupix
