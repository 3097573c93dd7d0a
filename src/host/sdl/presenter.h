#pragma once

#include "host/screen/overlay.h"
#include "machine/render.h"

namespace tupix {

// One way of putting frames into the window.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Draws a frame of colour numbers and presents it.
  virtual void show(const Frame& frame) = 0;
  // The window changed (size, uncovered, full screen) or lost what was drawn into it: the
  // next show draws all of it.
  virtual void windowChanged() = 0;
  // What the window shows of its own from the next show on (see Overlay).
  virtual void setOverlay(const Overlay& overlay) = 0;
};

}  // namespace tupix
