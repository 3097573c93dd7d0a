#pragma once

#include <signal.h>

#include <filesystem>
#include <string>

#include "host/modules/dosbox/dos_session.h"
#include "host/signals/end_request.h"

namespace tupix {

// How a DOS module's run ended, as this program passes it on.
struct DosRunEnd {
  DosOutcome outcome;
  bool endRequested = false;  // this program was asked to end, and ended DOSBox
  std::string problem;        // set when DOSBox could not run or ended without the module
  int status = 0;             // the exit status for this program when it does not start again
};

// Runs the DOS program `moduleFile` of the current directory in `emulator` (DOSBox) as a child
// of this program and waits for the session to end. The child starts with `childMask` as its
// signal mask. A request to end this program ends DOSBox first; DOSBox also ends when this
// program is killed. To be called on main's thread: DOSBox is told of the end of the thread that
// started it.
DosRunEnd runDosModule(const std::filesystem::path& emulator, const std::string& moduleFile,
                       const sigset_t& childMask, EndRequest& endRequest);

}  // namespace tupix
