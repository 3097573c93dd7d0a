#pragma once

#include "canvas.h"

namespace tupix::demo {

// The eleven pictures of the demo courseware, drawn in code. Pixel value 0 is the background;
// the comments of each picture name the colours of the palette its scene selects.

// "SPACE.dat": stars, planets and a moon (palette 1 on black).
Canvas drawSpace();
// "CART.DAT": the periodic table, shown twice with different element names written over it
// (palette 0 on blue, then palette 1 on black).
Canvas drawChart();
// "THIM2.B": a model of a carbon atom (palette 1 on blue).
Canvas drawAtom();
// "B1.DAT" to "B8.DAT": frame 1-8 of an electron going round a hydrogen nucleus (palette 0
// on blue).
Canvas drawOrbitFrame(int frame);

}  // namespace tupix::demo
