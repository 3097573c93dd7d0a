#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/render.h"

namespace tupix {

// Where a picture is drawn in an output of `width` x `height`: the largest 4:3 area, centred.
struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Placement placeAt43(int width, int height);
// The same with `band` rows at the bottom kept free (for a caption): where the bar below the
// picture is lower than that, the picture is made smaller to leave them, and centred above them.
Placement placePicture(int width, int height, int band);

// How a pixel's colour is laid out in its 32 bits.
enum class PixelOrder {
  Argb,  // 0xAARRGGBB values, as window surfaces take them
  Rgba,  // bytes R, G, B, A in memory (0xAABBGGRR on a little-endian machine), as a canvas
};

// The opaque pixel value of a CGA colour number.
std::uint32_t pixelColour(std::uint8_t colourNumber, PixelOrder order);

// Pixels to draw into: `pitch` of them from one row to the next.
struct PixelBuffer {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// A part of the output that a draw changed.
struct OutputRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const OutputRect&, const OutputRect&) = default;
};

// Turns frames of colour numbers into a window's picture as the CGA monitor shows it: 4:3
// (pixels 1.2 times taller than wide), the largest that fits, black bars where the shapes
// differ. Sharp at any size: whole multiples by nearest neighbour, then the small rest of the
// way by blending two neighbours, as a graphics card's linear filter does. Keeps the frame it
// drew last, so that the next draw touches only the output that depends on changed pixels.
class FrameScaler {
 public:
  explicit FrameScaler(PixelOrder order = PixelOrder::Argb);

  // Draws `frame` into `out` and returns the parts drawn (none when nothing changed). All of
  // the output, bars included, is drawn the first time, when the size of the output or of the
  // frame changed, and after invalidate().
  const std::vector<OutputRect>& draw(const Frame& frame, const PixelBuffer& out);
  // The output lost what was drawn into it: the next draw draws everything.
  void invalidate() { valid_ = false; }
  // Keeps `band` rows at the bottom of the output free (see placePicture); a change redraws all.
  void keepBandFree(int band) {
    if (band != band_) valid_ = false;
    band_ = band;
  }
  // Where the last draw placed the picture.
  const Placement& placement() const { return place_; }

 private:
  // An output column or row: a blend of two native ones, `weight` 256ths of `second`.
  struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
  };
  // The output columns or rows that read a native one: [begin, end), empty when none does.
  struct Reach {
    int begin = 0;
    int end = 0;
  };
  static void makeTaps(int native, int placed, std::vector<Tap>& taps, std::vector<Reach>& reach);

  void layOut(const Frame& frame, const PixelBuffer& out);
  void drawAll(const Frame& frame, const PixelBuffer& out);
  void drawChanges(const Frame& frame, const PixelBuffer& out);
  // Output columns [begin, end) of output row `y` of the picture area.
  void drawSpan(const Frame& frame, const PixelBuffer& out, int y, int begin, int end) const;

  std::array<std::uint32_t, 16> palette_{};
  bool valid_ = false;
  int band_ = 0;
  int outWidth_ = 0;
  int outHeight_ = 0;
  Placement place_;
  Frame previous_;
  std::vector<Tap> columns_;  // one for each column of the placement
  std::vector<Tap> rows_;     // one for each row of the placement
  std::vector<Reach> columnReach_;
  std::vector<Reach> rowReach_;
  std::vector<Reach> changed_;  // output columns to draw for each native row
  std::vector<OutputRect> drawn_;
};

}  // namespace tupix
