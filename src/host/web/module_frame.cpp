/*
 * Reduces an emulator frame to colour indices from 0 to 15, one for each pixel it keeps. Repeated
 * lines are skipped by stepping over them, and nearestColour() is asked only when the colour
 * changes from one pixel to the next.
 */
#include "host/web/module_frame.h"

#include <array>
#include <limits>

#include "host/screen/frame_scaler.h"

namespace tupix {

namespace {

constexpr int kCgaLines = 200;

// The distance is the sum of the squared differences in red, green and blue, at most 3 * 255 * 255
// = 195075, which fits an int. On a tie the lower index wins, as only a smaller distance replaces
// the best.
std::uint8_t nearestColour(std::uint32_t rgb) {
  static const std::array<std::uint32_t, 16> kColours = [] {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
      colours[i] = pixelColour(static_cast<std::uint8_t>(i), PixelOrder::Argb) & 0xFFFFFF;
    return colours;
  }();
  std::uint8_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < kColours.size(); ++i) {
    int distance = 0;
    for (int shift : {0, 8, 16}) {
      int d =
          static_cast<int>((rgb >> shift) & 0xFF) - static_cast<int>((kColours[i] >> shift) & 0xFF);
      distance += d * d;
    }
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}

}  // namespace

void cgaFrameOf(const std::uint8_t* pixels, int width, int height, int bytesPerPixel,
                Frame& native) {
  // 400 lines give step 2 and 200 native lines; 200 or 350 lines give step 1 and are kept whole.
  int step = height > kCgaLines && height % kCgaLines == 0 ? height / kCgaLines : 1;
  native.width = width;
  native.height = height / step;
  native.colours.resize(static_cast<std::size_t>(native.width) *
                        static_cast<std::size_t>(native.height));
  // Neighbouring pixels are mostly the same colour: the last answer is kept.
  std::uint32_t lastRgb = 0xFFFFFFFF;
  std::uint8_t lastColour = 0;
  for (int y = 0; y < native.height; ++y) {
    const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * step *
                                           static_cast<std::size_t>(width) * bytesPerPixel;
    std::uint8_t* out = native.colours.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * bytesPerPixel;
      std::uint32_t rgb = std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
      // rgb has only 24 bits, so it cannot equal the starting lastRgb and the first pixel is
      // looked up.
      if (rgb != lastRgb) {
        lastRgb = rgb;
        lastColour = nearestColour(rgb);
      }
      out[x] = lastColour;
    }
  }
}

}  // namespace tupix
