#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "services/picture_file.h"

namespace tupix {

// A picture in the graphics array layout (see picture_file.h) in a buffer whose capacity is
// fixed when it is made; it is filled once and then only read.
class ImageBuffer {
 public:
  explicit ImageBuffer(std::size_t capacity) : bytes_(capacity, 0) {}

  std::size_t capacity() const { return bytes_.size(); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::span<std::uint8_t> bytes() { return bytes_; }

  // The file the picture was loaded from, as the loader was given it ("SPACE.dat").
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  unsigned widthBits() const { return imageWidthBits(bytes_); }
  unsigned height() const { return imageHeight(bytes_); }
  std::size_t rowBytes() const { return imageRowBytes(widthBits()); }
  // Bytes the image its own header describes takes, header included.
  std::size_t imageBytes() const { return tupix::imageBytes(widthBits(), height()); }

 private:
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

// The courseware's picture files in their loading order, and the capacity of the buffer each
// loads into.
struct PictureFileSlot {
  std::string_view name;
  std::size_t capacity;
};
inline constexpr std::size_t kFrameCapacity = 532;
inline constexpr std::array<PictureFileSlot, 11> kPictureFiles = {{
    {"B1.DAT", kFrameCapacity},
    {"B2.DAT", kFrameCapacity},
    {"B3.DAT", kFrameCapacity},
    {"B4.DAT", kFrameCapacity},
    {"B5.DAT", kFrameCapacity},
    {"B6.DAT", kFrameCapacity},
    {"B7.DAT", kFrameCapacity},
    {"B8.DAT", kFrameCapacity},
    {"SPACE.dat", 8822},
    {"CART.DAT", 11062},
    {"THIM2.B", 6622},
}};

// The slot of a file of kPictureFiles, by its name as written there; nothing for another name.
const PictureFileSlot* pictureFileSlot(std::string_view name);

// The eleven pictures, a buffer for each file of kPictureFiles.
class Pictures {
 public:
  Pictures();

  // The buffer of a file of kPictureFiles, by its name as written there.
  ImageBuffer& file(std::string_view name);
  const ImageBuffer& file(std::string_view name) const;

 private:
  std::vector<ImageBuffer> buffers_;
};

// Loads every file of kPictureFiles, in order, into its buffer.
void loadAllPictures(Machine& machine, Pictures& pictures);

}  // namespace tupix
