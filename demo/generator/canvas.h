#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tupix::demo {

// A picture being drawn: pixel values 0-3 of the four-colour graphics mode, row by row.
// Drawing outside it is clipped.
class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int get(int x, int y) const;
  void set(int x, int y, int value);
  // The pixel values, row by row.
  const std::vector<std::uint8_t>& values() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

void fillRect(Canvas& canvas, int x, int y, int width, int height, int value);
void frameRect(Canvas& canvas, int x, int y, int width, int height, int value);
// Every pixel of the line when `gap` is 0, otherwise `gap` pixels left out after each one.
void line(Canvas& canvas, int x0, int y0, int x1, int y1, int value, int gap = 0);
void fillEllipse(Canvas& canvas, int cx, int cy, int rx, int ry, int value);
void ellipse(Canvas& canvas, int cx, int cy, int rx, int ry, int value, int gap = 0);
// Text in the adapter's 8 x 8 characters, each pixel `scale` pixels square; only the set
// pixels of a glyph are drawn.
void text8(Canvas& canvas, int x, int y, std::string_view text, int value, int scale = 1);
// Text in our 3 x 5 letters, four pixels a character.
void smallText(Canvas& canvas, int x, int y, std::string_view text, int value);
int smallTextWidth(std::string_view text);

// The canvas as a whole picture file.
std::vector<std::uint8_t> pictureFile(const Canvas& canvas);

}  // namespace tupix::demo
