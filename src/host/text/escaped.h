#pragma once

#include <string>
#include <string_view>

namespace tupix {

// Text from outside (an argument, a key token, a file name) made safe to print on a terminal:
// printable ASCII and well-formed UTF-8 stay as they are; control characters (C0, DEL, C1), bytes
// that are not UTF-8 and backslashes become \xHH (a backslash \\), so a message shows exactly
// what was given and never sends the terminal a control sequence.
std::string escaped(std::string_view text);

}  // namespace tupix
