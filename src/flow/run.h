#pragma once

#include "flow/courseware.h"
#include "machine/program_end.h"

namespace tupix {

// Runs the courseware from the platform's preparation to its end, and does the end-of-program
// work once. What is left for the process: exit with a status, or start a module.
ProgramEnd runCourseware(Courseware& cw);

}  // namespace tupix
