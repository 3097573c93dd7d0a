#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace tupix {

// A picture in the graphics array layout: WidthBits and Height (16-bit words, low byte first),
// then the rows, each starting on a fresh byte, four pixels a byte, leftmost in the top bits.
// The capacity is fixed when the buffer is made; it is filled once and then only read.
class ImageBuffer {
 public:
  static constexpr std::size_t kHeaderBytes = 4;

  explicit ImageBuffer(std::size_t capacity) : bytes_(capacity, 0) {}

  std::size_t capacity() const { return bytes_.size(); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::span<std::uint8_t> bytes() { return bytes_; }

  // The file the picture was loaded from, as the loader was given it ("SPACE.dat").
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  unsigned widthBits() const { return word(0); }
  unsigned height() const { return word(2); }
  // Bytes a stored row takes: WidthBits / 8 rounded up.
  std::size_t rowBytes() const { return (widthBits() + 7) / 8; }
  // Bytes the image its own header describes takes, header included.
  std::size_t imageBytes() const { return kHeaderBytes + height() * rowBytes(); }

 private:
  unsigned word(std::size_t at) const {
    return bytes_.size() < at + 2 ? 0u : bytes_[at] | static_cast<unsigned>(bytes_[at + 1]) << 8;
  }

  std::vector<std::uint8_t> bytes_;
  std::string name_;
};

enum class PutAction { Pset, Xor };

// Draws `image` with its top-left pixel at (x, y) of the graphics screen, a screen byte at a
// time. Ends the program with "Illegal function call" in a text mode, when the picture does not
// lie wholly on the screen, or when the buffer is too small for the image its header describes;
// nothing is drawn then.
void putImage(Machine& machine, std::int16_t x, std::int16_t y, const ImageBuffer& image,
              PutAction action);

// Reads a picture file of the current directory into `buffer`. Ends the program with "File not
// found", "Bad file mode" or "Input past end" (or a disk error) when the file will not do.
void loadPicture(Machine& machine, std::string_view fileName, ImageBuffer& buffer);

// The eleven pictures of the courseware, in their loading order.
struct Pictures {
  static constexpr std::size_t kFrameCapacity = 532;
  static constexpr std::size_t kSpaceCapacity = 8822;
  static constexpr std::size_t kCartCapacity = 11062;
  static constexpr std::size_t kThim2Capacity = 6622;

  Pictures();

  std::array<ImageBuffer, 8> frameImages;  // frame k in frameImages[k - 1]
  ImageBuffer spaceImage{kSpaceCapacity};
  ImageBuffer cartImage{kCartCapacity};
  ImageBuffer thim2Image{kThim2Capacity};
};

// Loads "B1.DAT" to "B8.DAT" into the frames, then "SPACE.dat", "CART.DAT" and "THIM2.B".
void loadAllPictures(Machine& machine, Pictures& pictures);

}  // namespace tupix
