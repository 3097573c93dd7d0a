#include "machine/font.h"

namespace tupix {

namespace {

// The IBM PC 8 x 8 font; the build makes the table from font/cp437_8x8.txt.
constexpr std::uint8_t kGlyphs[] = {
#include "machine/font/cp437_8x8.inc"
};
static_assert(sizeof kGlyphs == 256 * 8);

}  // namespace

const std::uint8_t* fontGlyph(std::uint8_t code) {
  return &kGlyphs[code * 8];
}

}  // namespace tupix
