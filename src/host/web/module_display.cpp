/*
 * Keeps the last converted frame in native_, so that a resize can redraw it and a screenshot can
 * save it without a new frame from the emulator.
 */
#include "host/web/module_display.h"

#include "host/web/module_frame.h"
#include "host/web/page_bridge.h"

namespace tupix {

void ModuleDisplay::resized(int width, int height) {
  canvas_.resized(width, height);
  canvas_.show(native_);
}

void ModuleDisplay::frame(const std::uint8_t* pixels, int width, int height, int bytesPerPixel) {
  if (!pixels || width <= 0 || height <= 0 || (bytesPerPixel != 3 && bytesPerPixel != 4)) return;
  cgaFrameOf(pixels, width, height, bytesPerPixel, native_);
  canvas_.show(native_);
}

void ModuleDisplay::screenshot() const {
  if (!native_.colours.empty()) page::saveScreenshot(native_);
}

}  // namespace tupix
