#include "host/web/page_canvas.h"

#include <algorithm>

#include "host/web/page_bridge.h"

namespace tupix {

void PageCanvas::resized(int width, int height) {
  scaler_.invalidate();
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The page reports its size again when the run starts: the buffer is megabytes, kept.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Not cleared: the scaler draws every pixel, borders too, after invalidate().
  std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  pixels_.reset(count > 0 ? new std::uint32_t[count] : nullptr);
}

void PageCanvas::show(const Frame& frame) {
  if (!hasSize() || frame.colours.empty()) return;
  PixelBuffer out{pixels_.get(), width_, height_, width_};
  const std::vector<OutputRect>& drawn = scaler_.draw(frame, out);
  if (!drawn.empty()) page::draw(out, drawn.data(), static_cast<int>(drawn.size()));
}

}  // namespace tupix
