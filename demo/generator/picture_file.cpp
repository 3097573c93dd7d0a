/*
 * Turns a canvas into the bytes of a picture file. encodePictureFile has encodeImage build the
 * image first, because the header written ahead of it holds its length in bytes. Both write their
 * 16-bit words through putWord, low byte first.
 */
#include "picture_file.h"

namespace tupix::demo {

namespace {

void putWord(std::vector<std::uint8_t>& bytes, int word) {
  bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> encodeImage(const Canvas& canvas) {
  int widthBits = canvas.width() * 2;
  int rowBytes = (widthBits + 7) / 8;
  std::vector<std::uint8_t> image;
  image.reserve(static_cast<std::size_t>(4 + rowBytes * canvas.height()));
  putWord(image, widthBits);
  putWord(image, canvas.height());
  for (int y = 0; y < canvas.height(); ++y) {
    for (int byte = 0; byte < rowBytes; ++byte) {
      int packed = 0;
      for (int slot = 0; slot < 4; ++slot) {
        int x = byte * 4 + slot;
        // The last byte of a row can reach past the canvas: a width of 5 gives 10 bits and so 2
        // bytes, whose last three slots are filled with 0.
        int value = x < canvas.width() ? canvas.get(x, y) : 0;
        // Values 1, 2, 3, 0 from left to right pack to 6C hex. A value above 3 would spill into
        // its neighbour's bits.
        packed |= value << (6 - 2 * slot);
      }
      image.push_back(static_cast<std::uint8_t>(packed));
    }
  }
  return image;
}

std::vector<std::uint8_t> encodePictureFile(const Canvas& canvas) {
  std::vector<std::uint8_t> image = encodeImage(canvas);
  std::vector<std::uint8_t> file{0xFD};
  putWord(file, 0xB800);  // where the picture would sit in video memory; nobody reads it
  putWord(file, 0);
  putWord(file, static_cast<int>(image.size()));
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

}  // namespace tupix::demo
