/*
 * Runs the courseware and turns the ProgramEnd that it throws into a return value.
 */
#include "flow/run.h"

#include "flow/startup.h"

namespace tupix {

ProgramEnd runCourseware(Courseware& cw) {
  try {
    cw.platform.prepare();
    startUp(cw);
  } catch (const ProgramEnd& end) {
    return cw.platform.finish(end);
  }
}

}  // namespace tupix
