#pragma once

#include <cstdint>

#include "machine/render.h"

namespace tupix {

// A frame of the page's DOS emulator (RGB or RGBA, `bytesPerPixel` 3 or 4) as the CGA shows it:
// the emulator draws the 200-line modes with every line twice, `native` gets each line once and
// each pixel as the nearest of the CGA's 16 colours.
void cgaFrameOf(const std::uint8_t* pixels, int width, int height, int bytesPerPixel,
                Frame& native);

}  // namespace tupix
