#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/cga.h"

namespace tupix {

// The 16 colours of the CGA as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kCgaColours;

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;  // colour numbers 0-15, row by row
};

struct RenderOptions {
  bool showCursor = false;
  bool blinkOn = true;   // phase of blinking text
  bool cursorOn = true;  // phase of the cursor, which blinks twice as fast as text
};

// What the monitor shows for the adapter state, at the native resolution of the mode
// (320 x 200 for 40-column text and modes 4-5, 640 x 200 otherwise). Every host draws this.
void render(const Cga& cga, const RenderOptions& options, Frame& frame);

// The colour number a pixel value of modes 4-5 shows under a colour-select setting.
int graphicsColour(std::uint8_t colourSelect, int pixelValue);

}  // namespace tupix
