#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cga.h"
#include "machine/font.h"
#include "services/picture_file.h"
#include "support/harness.h"

namespace tupix::harness {

// A picture of w x h pixels in the stored layout (WidthBits, Height, packed rows), its pixel
// values given by `value(x, y)`. `widthBits` other than 2w leaves spare bits or stored bytes.
inline std::string imageBytes(int w, int h, const std::function<int(int, int)>& value,
                              int widthBits = -1) {
  PixelImage pixels{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels.values[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(value(x, y));
  std::vector<std::uint8_t> image = encodeImage(pixels, widthBits);
  return std::string(image.begin(), image.end());
}

// A picture file: marker, segment, offset, the data length, then `data` and `trailing` bytes.
inline std::string pictureFile(std::string_view data, int length = -1,
                               std::string_view trailing = "", std::uint16_t segment = 0xB800,
                               std::uint16_t offset = 0) {
  std::vector<std::uint8_t> file =
      encodePictureFile(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                        PictureFileHeader{segment, offset, length});
  return std::string(file.begin(), file.end()) + std::string(trailing);
}

// The test pictures: each frame a 20 x 16 pattern of its own, the still pictures full width.
inline int framePixel(int k, int x, int y) {
  return (x / 2 + y + k) % 4;
}
inline int spacePixel(int x, int y) {
  return (x / 3 + y / 2) % 4;
}
inline int cartPixel(int x, int y) {
  return (x ^ y) % 3 + 1;  // never 0, so every label cell shows against it
}
inline int thim2Pixel(int x, int y) {
  return (x + 2 * y) % 4;
}
inline constexpr int kFrameWidth = 20, kFrameHeight = 16;
inline constexpr int kSpaceHeight = 100, kCartHeight = 120, kThim2Height = 80;

// Writes the eleven picture files, in the letter case DOS would list them.
inline void writePictures(const TempDir& dir) {
  for (int k = 1; k <= 8; ++k)
    dir.write("B" + std::to_string(k) + ".DAT",
              pictureFile(imageBytes(kFrameWidth, kFrameHeight,
                                     [k](int x, int y) { return framePixel(k, x, y); })));
  dir.write("SPACE.DAT", pictureFile(imageBytes(320, kSpaceHeight, spacePixel)));
  dir.write("CART.DAT", pictureFile(imageBytes(320, kCartHeight, cartPixel)));
  dir.write("THIM2.B", pictureFile(imageBytes(320, kThim2Height, thim2Pixel)));
}

// A folder holding the eleven pictures.
class PictureDir : public TempDir {
 public:
  PictureDir() { writePictures(*this); }
};

// The character shown in text cell (row, column), both from 1, of graphics mode 1: the code
// whose glyph the cell shows in pixel value 3 on 0, or '?' when no glyph matches.
inline char cellCharacter(const Cga& cga, int row, int column) {
  for (int i = 0; i < 256; ++i) {
    int code = (i + 32) % 256;  // printable codes first: a blank cell reads as ' '
    const std::uint8_t* glyph = fontGlyph(static_cast<std::uint8_t>(code));
    bool match = true;
    for (int line = 0; line < 8 && match; ++line)
      for (int bit = 0; bit < 8 && match; ++bit)
        match = cga.pixel(8 * (column - 1) + bit, 8 * (row - 1) + line) ==
                (((glyph[line] >> (7 - bit)) & 1) ? 3 : 0);
    if (match) return static_cast<char>(code);
  }
  return '?';
}

// `length` cells of row `row` from `column` on.
inline std::string cellText(const Cga& cga, int row, int column, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += cellCharacter(cga, row, column + i);
  return out;
}

}  // namespace tupix::harness
