#pragma once

#include "flow/courseware.h"

namespace tupix {

// From launch into the introduction. Never returns.
[[noreturn]] void startUp(Courseware& cw);

// "Please wait..." at row 13, column 13, cursor hidden, in the current mode and colours.
void showPleaseWait(Courseware& cw);

}  // namespace tupix
