/*
 * Rasterises lines, rectangles, ellipses and two sizes of text into an array of pixel values, then
 * encodes the result as a picture file. Each shape ends in Canvas::set, directly or through line
 * or fillRect, so clipping and the 0-3 range are enforced in that one place. Later drawing
 * overwrites earlier drawing, so the caller's order decides what lies in front.
 */
#include "canvas.h"

#include <cmath>
#include <cstdlib>

#include "machine/font.h"
#include "services/picture_file.h"
#include "small_font.h"

namespace tupix::demo {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), 0) {}

int Canvas::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

void Canvas::set(int x, int y, int value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Only the low two bits are kept, so 5 is stored as 1.
  pixels_[static_cast<std::size_t>(y * width_ + x)] = static_cast<std::uint8_t>(value & 3);
}

void fillRect(Canvas& canvas, int x, int y, int width, int height, int value) {
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) canvas.set(column, row, value);
}

void frameRect(Canvas& canvas, int x, int y, int width, int height, int value) {
  // Line ends are inclusive, hence the - 1: width 13 at x = 8 ends at 20.
  line(canvas, x, y, x + width - 1, y, value);
  line(canvas, x, y + height - 1, x + width - 1, y + height - 1, value);
  line(canvas, x, y, x, y + height - 1, value);
  line(canvas, x + width - 1, y, x + width - 1, y + height - 1, value);
}

void line(Canvas& canvas, int x0, int y0, int x1, int y1, int value, int gap) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
  // Integer error stepping: both tests below must use the same `twice`, taken before either
  // update, so one pass can move diagonally. From (0,0) to (3,1) it visits (0,0), (1,0), (2,1),
  // (3,1).
  int error = dx + dy;
  for (int count = 0;; ++count) {
    if (gap == 0 || count % (gap + 1) == 0) canvas.set(x0, y0, value);
    if (x0 == x1 && y0 == y1) return;
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y0 += stepY;
    }
  }
}

namespace {

bool insideEllipse(int dx, int dy, int rx, int ry) {
  // Half a pixel of slack keeps small shapes round.
  double fx = (dx) / (rx + 0.5), fy = (dy) / (ry + 0.5);
  // With radii 5 and 4, offset (5,1) gives about 0.88 and is filled; (5,2) gives about 1.02 and is
  // not.
  return fx * fx + fy * fy <= 1.0;
}

}  // namespace

void fillEllipse(Canvas& canvas, int cx, int cy, int rx, int ry, int value) {
  for (int dy = -ry; dy <= ry; ++dy)
    for (int dx = -rx; dx <= rx; ++dx)
      if (insideEllipse(dx, dy, rx, ry)) canvas.set(cx + dx, cy + dy, value);
}

void ellipse(Canvas& canvas, int cx, int cy, int rx, int ry, int value, int gap) {
  // Walk the outline by angle finely enough that neighbouring points touch.
  int steps = static_cast<int>(8 * (rx + ry)) + 8;
  // The start values lie far outside a picture, so the first point is not taken for a repeat.
  int lastX = 1 << 20, lastY = 1 << 20, count = 0;
  for (int step = 0; step < steps; ++step) {
    double angle = 2 * M_PI * step / steps;
    int x = cx + static_cast<int>(std::lround(rx * std::cos(angle)));
    int y = cy + static_cast<int>(std::lround(ry * std::sin(angle)));
    // Several angles can round to one pixel; skipping repeats makes `gap` count pixels rather than
    // angle steps.
    if (x == lastX && y == lastY) continue;
    lastX = x;
    lastY = y;
    if (gap == 0 || count % (gap + 1) == 0) canvas.set(x, y, value);
    ++count;
  }
}

void text8(Canvas& canvas, int x, int y, std::string_view text, int value, int scale) {
  for (char character : text) {
    // The cast keeps character codes above 127 from becoming negative where char is signed.
    const std::uint8_t* glyph = fontGlyph(static_cast<std::uint8_t>(character));
    for (int row = 0; row < 8; ++row)
      for (int bit = 0; bit < 8; ++bit)
        if (glyph[row] & (0x80 >> bit))
          fillRect(canvas, x + bit * scale, y + row * scale, scale, scale, value);
    x += 8 * scale;
  }
}

void smallText(Canvas& canvas, int x, int y, std::string_view text, int value) {
  for (char character : text) {
    const std::uint8_t* glyph = smallGlyph(character);
    for (int row = 0; row < 5; ++row)
      for (int bit = 0; bit < 3; ++bit)
        if (glyph[row] & (4 >> bit)) canvas.set(x + bit, y + row, value);
    x += 4;
  }
}

int smallTextWidth(std::string_view text) {
  // The blank column after the last letter is not counted: two letters give 7.
  return text.empty() ? 0 : static_cast<int>(text.size()) * 4 - 1;
}

std::vector<std::uint8_t> pictureFile(const Canvas& canvas) {
  return encodePictureFile(encodeImage({canvas.width(), canvas.height(), canvas.values()}));
}

}  // namespace tupix::demo
