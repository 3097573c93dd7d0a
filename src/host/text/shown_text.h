#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/cga.h"

namespace tupix {

// The code page 437 code a screen shows in a cell (row and column from 0): in a text mode the
// visual page's character, in a graphics mode a character the BIOS wrote there and that still
// shows (0, a blank, elsewhere: pixels of a picture are no text).
std::uint8_t shownCode(const Cga& cga, int row, int column);

// Whether a code shows as a blank cell (code 0, the space, the non-breaking space 255).
bool isBlankCode(std::uint8_t code);

// The screen's text as people copy it: a line a row, in UTF-8, without the blanks at its end,
// and without the empty rows at the screen's end (so a blank screen has no lines).
std::vector<std::string> shownLines(const Cga& cga);

// The same lines, each ended by a line feed.
std::string shownText(const Cga& cga);

}  // namespace tupix
