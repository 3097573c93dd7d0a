#include "host/web/module_display.h"

#include <algorithm>

#include "host/web/module_frame.h"
#include "host/web/page_bridge.h"

namespace tupix {

void ModuleDisplay::resized(int width, int height) {
  canvasWidth_ = std::max(width, 0);
  canvasHeight_ = std::max(height, 0);
  canvas_.assign(static_cast<std::size_t>(canvasWidth_) * static_cast<std::size_t>(canvasHeight_),
                 0);
  scaler_.invalidate();
  draw();
}

void ModuleDisplay::frame(const std::uint8_t* pixels, int width, int height, int bytesPerPixel) {
  if (!pixels || width <= 0 || height <= 0 || (bytesPerPixel != 3 && bytesPerPixel != 4)) return;
  cgaFrameOf(pixels, width, height, bytesPerPixel, native_);
  draw();
}

void ModuleDisplay::draw() {
  if (canvas_.empty() || native_.colours.empty()) return;
  PixelBuffer out{canvas_.data(), canvasWidth_, canvasHeight_, canvasWidth_};
  const std::vector<OutputRect>& drawn = scaler_.draw(native_, out);
  if (!drawn.empty()) page::draw(out, drawn.data(), static_cast<int>(drawn.size()));
}

void ModuleDisplay::screenshot() const {
  if (!native_.colours.empty()) page::saveScreenshot(native_);
}

}  // namespace tupix
