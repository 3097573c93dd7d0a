#include "machine/font.h"

// SDL2_gfx ships the IBM PC 8 x 8 font as plain data; it is our character ROM.
#include <SDL2/SDL2_gfxPrimitives_font.h>

namespace tupix {

const std::uint8_t* fontGlyph(std::uint8_t code) {
  return &gfxPrimitivesFontdata[code * 8];
}

}  // namespace tupix
