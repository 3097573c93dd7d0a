/*
 * Scales frames of CGA colour numbers into 32-bit pixels, redrawing as little as it can. A layout
 * step works out, for each output column and row, which native ones it blends, and the reverse:
 * which output a native one reaches. The next frame is compared with the kept one, and the
 * differences are carried through the reverse table to the spans to draw. This relies on the
 * output keeping its pixels between draws; a caller whose buffer lost them has to invalidate
 * first.
 */
#include "host/screen/frame_scaler.h"

#include <algorithm>
#include <cmath>

namespace tupix {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// `weight` (0-255) 256ths of b, the rest of a, in each channel, rounded. Red and blue go
// together: neither field can carry into the other.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int weight) {
  auto keep = static_cast<std::uint32_t>(256 - weight);
  auto take = static_cast<std::uint32_t>(weight);
  // Adding 0x80 to each field rounds to nearest: 0 and 255 at weight 128 give (32640 + 128) >> 8 =
  // 128. A field reaches at most 255 * 256 + 128 = 65408, below 65536, so blue stays out of red.
  std::uint32_t redBlue =
      ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take + 0x800080u) >> 8 & 0xFF00FFu;
  std::uint32_t green =
      ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * take + 0x8000u) >> 8 & 0x00FF00u;
  return kOpaque | redBlue | green;
}

}  // namespace

std::uint32_t pixelColour(std::uint8_t colourNumber, PixelOrder order) {
  std::uint32_t rgb = kCgaColours[colourNumber & 15];
  // Red and blue change places: 0xAA5500 becomes 0x0055AA.
  if (order == PixelOrder::Rgba)
    rgb = (rgb & 0x00FF00u) | (rgb >> 16 & 0xFFu) | (rgb & 0xFFu) << 16;
  return kOpaque | rgb;
}

FrameScaler::FrameScaler(PixelOrder order) {
  for (std::size_t i = 0; i < palette_.size(); ++i)
    palette_[i] = pixelColour(static_cast<std::uint8_t>(i), order);
}

Placement placeAt43(int width, int height) {
  Placement place;
  // Compares the shapes without dividing. 1920x1080 is too wide (5760 > 4320), so the picture is
  // 1440x1080 at x 240; 800x1000 is too tall and gives 800x600 at y 200.
  if (static_cast<long>(width) * 3 > static_cast<long>(height) * 4) {
    place.height = height;
    place.width = static_cast<int>(std::lround(height * 4.0 / 3.0));
  } else {
    place.width = width;
    place.height = static_cast<int>(std::lround(width * 3.0 / 4.0));
  }
  place.width = std::min(place.width, width);
  place.height = std::min(place.height, height);
  place.x = (width - place.width) / 2;
  place.y = (height - place.height) / 2;
  return place;
}

Placement placePicture(int width, int height, int band) {
  Placement place = placeAt43(width, height);
  // With 800x640 and a band of 60, the picture of 800x600 leaves only 20 rows below it, so it is
  // placed again in 800x580 and becomes 773x580. A band that would take the whole height is
  // ignored.
  if (band <= 0 || height - (place.y + place.height) >= band || height <= band) return place;
  place = placeAt43(width, height - band);
  return place;
}

// Fills both directions of the mapping: taps from output to native, reach from native to output.
// `native` must be above 0, which draw() checks.
void FrameScaler::makeTaps(int native, int placed, std::vector<Tap>& taps,
                           std::vector<Reach>& reach) {
  // The picture is first made the largest whole multiple that fits (at least 1), then
  // sampled at the centre of each placed pixel. The arithmetic is that of Mesa's linear
  // texture filter (single precision coordinates, 8-bit weights, rounding after each of the
  // two passes), so that the picture is the one the accelerated path draws.
  int multiple = std::max(1, placed / native);
  int scaled = native * multiple;
  taps.resize(static_cast<std::size_t>(placed));
  // Starts as an inverted range, so the first index that reads a native pixel sets both ends.
  reach.assign(static_cast<std::size_t>(native), Reach{placed, 0});
  auto reaches = [&](int source, int index) {
    Reach& r = reach[static_cast<std::size_t>(source)];
    r.begin = std::min(r.begin, index);
    r.end = std::max(r.end, index + 1);
  };
  for (int i = 0; i < placed; ++i) {
    // Positions count in 256ths of a scaled pixel, less half a pixel as samples lie at centres.
    // For 640 to 1440 (multiple 2, scaled 1280), column 2 gives 569 - 128 = 441: left 1, weight
    // 185. Scaled pixels 1 and 2 belong to native 0 and 1, so it takes 185 256ths of native 1.
    float centre = (static_cast<float>(i) + 0.5f) / static_cast<float>(placed);
    auto position =
        static_cast<int>(std::lrint(centre * static_cast<float>(scaled) * 256.0f)) - 128;
    // Division rounds towards zero, which would turn a position of -14 into 0; the pixel left of
    // the edge is -1.
    int left = position >= 0 ? position / 256 : -1;
    Tap tap;
    tap.first = std::clamp(left, 0, scaled - 1) / multiple;
    tap.second = std::clamp(left + 1, 0, scaled - 1) / multiple;
    tap.weight = position & 255;
    // A blend of a pixel with itself is stored as no blend. Weight 0 then means that `second` need
    // not be read, and drawSpan() can tell equal rows by comparing taps.
    if (tap.first == tap.second || tap.weight == 0) {
      tap.second = tap.first;
      tap.weight = 0;
    }
    taps[static_cast<std::size_t>(i)] = tap;
    reaches(tap.first, i);
    if (tap.weight != 0) reaches(tap.second, i);
  }
  // Native pixels that no output reads, as happens when shrinking, get the plain empty range that
  // drawChanges() tests for.
  for (Reach& r : reach)
    if (r.begin >= r.end) r = Reach{};
}

const std::vector<OutputRect>& FrameScaler::draw(const Frame& frame, const PixelBuffer& out) {
  drawn_.clear();
  // The size test keeps later reads inside the frame's colours. After a refused draw the next good
  // one draws everything.
  if (out.width <= 0 || out.height <= 0 || frame.width <= 0 || frame.height <= 0 ||
      frame.colours.size() != static_cast<std::size_t>(frame.width) * frame.height) {
    valid_ = false;
    return drawn_;
  }
  // Only sizes are compared: another buffer of the same size is not noticed and needs
  // invalidate().
  if (!valid_ || out.width != outWidth_ || out.height != outHeight_ ||
      frame.width != previous_.width || frame.height != previous_.height) {
    layOut(frame, out);
    drawAll(frame, out);
  } else {
    drawChanges(frame, out);
  }
  // Kept only after drawing, because drawChanges() compares with the older frame.
  previous_.width = frame.width;
  previous_.height = frame.height;
  previous_.colours = frame.colours;
  return drawn_;
}

void FrameScaler::layOut(const Frame& frame, const PixelBuffer& out) {
  outWidth_ = out.width;
  outHeight_ = out.height;
  place_ = placePicture(out.width, out.height, band_);
  makeTaps(frame.width, place_.width, columns_, columnReach_);
  makeTaps(frame.height, place_.height, rows_, rowReach_);
  valid_ = true;
}

void FrameScaler::drawAll(const Frame& frame, const PixelBuffer& out) {
  auto fill = [&](int y, int begin, int end) {
    std::uint32_t* row = out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch;
    std::fill(row + begin, row + end, kOpaque);
  };
  // Top to bottom, since drawSpan() may copy the row above.
  for (int y = 0; y < out.height; ++y) {
    if (y < place_.y || y >= place_.y + place_.height) {
      fill(y, 0, out.width);
      continue;
    }
    fill(y, 0, place_.x);
    fill(y, place_.x + place_.width, out.width);
    drawSpan(frame, out, y - place_.y, 0, place_.width);
  }
  drawn_.push_back(OutputRect{0, 0, out.width, out.height});
}

void FrameScaler::drawChanges(const Frame& frame, const PixelBuffer& out) {
  // The output columns each native row's changes reach.
  changed_.assign(static_cast<std::size_t>(frame.height), Reach{});
  auto width = static_cast<std::size_t>(frame.width);
  for (int r = 0; r < frame.height; ++r) {
    const std::uint8_t* now = frame.colours.data() + r * width;
    const std::uint8_t* before = previous_.colours.data() + r * width;
    // One span covers all changes of a row: changes in columns 10 and 20 give [10, 21). An
    // unchanged row ends with lo equal to hi and keeps its empty reach.
    std::size_t lo = 0, hi = width;
    while (lo < hi && now[lo] == before[lo]) ++lo;
    while (hi > lo && now[hi - 1] == before[hi - 1]) --hi;
    // Output columns run with the native ones, so the reach of a span runs from that of its
    // first column that any output reads to that of its last.
    while (lo < hi && columnReach_[lo].begin == columnReach_[lo].end) ++lo;
    while (hi > lo && columnReach_[hi - 1].begin == columnReach_[hi - 1].end) --hi;
    if (lo < hi)
      changed_[static_cast<std::size_t>(r)] = {columnReach_[lo].begin, columnReach_[hi - 1].end};
  }

  // Adjoining drawn rows are gathered into one rectangle; height 0 means that none is open.
  OutputRect band;
  auto flush = [&] {
    if (band.height > 0) drawn_.push_back(band);
    band = OutputRect{};
  };
  for (int y = 0; y < place_.height; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    Reach span = changed_[static_cast<std::size_t>(tap.first)];
    Reach other = tap.weight != 0 ? changed_[static_cast<std::size_t>(tap.second)] : Reach{};
    // An output row blended from two native rows needs the changes of both: [10, 20) and [50, 60)
    // give [10, 60). An empty span must stay out of this, as its 0 would pull the left edge to the
    // first column.
    if (span.begin >= span.end) {
      span = other;
    } else if (other.begin < other.end) {
      span = {std::min(span.begin, other.begin), std::max(span.end, other.end)};
    }
    if (span.begin >= span.end) {
      flush();
      continue;
    }
    drawSpan(frame, out, y, span.begin, span.end);
    int x = place_.x + span.begin, right = place_.x + span.end;
    if (band.height == 0) {
      band = OutputRect{x, place_.y + y, right - x, 1};
    } else {
      // The rectangle grows to enclose every row's span, so it may include pixels that were not
      // redrawn: [10, 15) followed by [12, 20) gives x 10, width 10.
      int left = std::min(band.x, x);
      band.width = std::max(band.x + band.width, right) - left;
      band.x = left;
      ++band.height;
    }
  }
  // A run of changes that touches the bottom row has no unchanged row after it to end it.
  flush();
}

void FrameScaler::drawSpan(const Frame& frame, const PixelBuffer& out, int y, int begin,
                           int end) const {
  const Tap& rowTap = rows_[static_cast<std::size_t>(y)];
  std::uint32_t* target =
      out.pixels + static_cast<std::ptrdiff_t>(place_.y + y) * out.pitch + place_.x;
  // Most rows repeat the one above: rows are drawn downwards, and a row gets the span of the
  // native rows it reads, so the one above was just drawn the same.
  if (y > 0) {
    const Tap& above = rows_[static_cast<std::size_t>(y - 1)];
    if (above.first == rowTap.first && above.second == rowTap.second &&
        above.weight == rowTap.weight) {
      std::copy(target - out.pitch + begin, target - out.pitch + end, target + begin);
      return;
    }
  }
  auto width = static_cast<std::size_t>(frame.width);
  const std::uint8_t* upper = frame.colours.data() + static_cast<std::size_t>(rowTap.first) * width;
  const std::uint8_t* lower =
      frame.colours.data() + static_cast<std::size_t>(rowTap.second) * width;
  auto colour = [this](std::uint8_t number) { return palette_[number & 15]; };
  // Blends along the row first; the two results are then blended downwards. Each mix rounds, so
  // swapping the passes could change the pixels.
  auto across = [&](const std::uint8_t* row, const Tap& tap) {
    std::uint32_t left = colour(row[tap.first]);
    return tap.weight == 0 ? left : mix(left, colour(row[tap.second]), tap.weight);
  };
  for (int x = begin; x < end; ++x) {
    const Tap& tap = columns_[static_cast<std::size_t>(x)];
    std::uint32_t pixel = across(upper, tap);
    if (rowTap.weight != 0) pixel = mix(pixel, across(lower, tap), rowTap.weight);
    target[x] = pixel;
  }
}

}  // namespace tupix
