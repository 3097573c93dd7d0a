#pragma once

#include <string>

#include "machine/cga.h"

namespace tupix {

// The text form of a screen dump: in a text mode the header, 25 rows of characters as UTF-8
// and 25 rows of attribute bytes in hex; in graphics the header and the pixel values.
std::string screenText(const Cga& cga);

}  // namespace tupix
