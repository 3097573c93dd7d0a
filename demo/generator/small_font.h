#pragma once

#include <cstdint>

namespace tupix::demo {

// Our own 3 x 5 letters for the symbols in the chart's cells: five rows, top first, three bits
// a row with the leftmost pixel in bit 2. Characters it lacks come out blank.
const std::uint8_t* smallGlyph(char character);

}  // namespace tupix::demo
