#pragma once

#include <string>
#include <vector>

#include "host/cli/options.h"

namespace tupix {

// The command line for this program when it starts again (the courseware's Introduction, or a
// DOS module that hands over to TUPIX.EXE): the host settings of this run, without what belongs
// to this run alone. The keys were typed here (typed again, a scripted run would start over and
// over), and the trace, dumps and sound of this run stay as they are.
std::vector<std::string> restartArguments(const Options& options);

}  // namespace tupix
