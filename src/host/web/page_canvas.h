#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/screen/frame_scaler.h"
#include "machine/render.h"

namespace tupix {

// The page's canvas as the program draws it: frames of colour numbers, scaled sharp and 4:3,
// handed to the page a changed part at a time. The courseware's screen and a DOS module's both
// go through one.
class PageCanvas {
 public:
  // The canvas now has `width` x `height` device pixels; the next frame is drawn whole.
  void resized(int width, int height);
  bool hasSize() const { return pixels_ != nullptr; }
  // Draws `frame` where it differs from the last one drawn.
  void show(const Frame& frame);

 private:
  FrameScaler scaler_{PixelOrder::Rgba};
  std::unique_ptr<std::uint32_t[]> pixels_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace tupix
