#pragma once

#include <cstdint>

#include "host/web/page_canvas.h"
#include "machine/render.h"

namespace tupix {

// A DOS module's screen on the page's canvas, drawn as the courseware's own: the emulator's
// frames (RGB) are turned back into the CGA's 16 colours at the mode's native size, and scaled
// by the same scaler, so that the module is as sharp and as 4:3 as the program before it.
class ModuleDisplay {
 public:
  // The canvas now has `width` x `height` device pixels.
  void resized(int width, int height);
  // A frame of the emulator: `width` x `height` pixels of `bytesPerPixel` (3: RGB, 4: RGBA).
  void frame(const std::uint8_t* pixels, int width, int height, int bytesPerPixel);
  // Offers the module's screen at its native size as a PNG to save.
  void screenshot() const;

 private:
  PageCanvas canvas_;
  Frame native_;
};

}  // namespace tupix
