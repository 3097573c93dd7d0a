#pragma once

#include <cstdint>

namespace tupix {

// The adapter's character ROM: the 8 x 8 code page 437 glyph of a code, 8 rows, top first,
// leftmost pixel in the top bit.
const std::uint8_t* fontGlyph(std::uint8_t code);

}  // namespace tupix
