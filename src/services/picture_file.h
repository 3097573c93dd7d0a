#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tupix {

// Why a file will not load.
enum class PictureFault {
  None,
  NotAPicture,   // no marker
  BadLength,     // the length is shorter than an image header or longer than the buffer
  EndsEarly,     // the file ends before the length's bytes
  ImageTooLarge  // the image its own header describes is longer than the length
};

// The courseware's picture files: the marker byte FD hex, three words (where the picture sat in
// video memory, which nobody reads, and the length of the image), then the image. The image is
// the graphics array layout: WidthBits and Height (words, low byte first), then the rows, each
// starting on a fresh byte, four pixels a byte, leftmost in the top bits.
inline constexpr std::uint8_t kPictureMarker = 0xFD;
inline constexpr std::size_t kPictureHeaderBytes = 7;
inline constexpr std::size_t kImageHeaderBytes = 4;

// Bytes a stored row takes: WidthBits / 8 rounded up.
std::size_t imageRowBytes(unsigned widthBits);
// Bytes an image of that size takes, its header included.
std::size_t imageBytes(unsigned widthBits, unsigned height);
unsigned imageWidthBits(std::span<const std::uint8_t> image);
unsigned imageHeight(std::span<const std::uint8_t> image);

// Copies `size` bytes of the file, in order, into `out`; false when the file ends first.
using PictureReader = std::function<bool(std::uint8_t* out, std::size_t size)>;

// Reads a picture file into `image`, whose size is the capacity of the buffer it loads into,
// and gives the length its header states. Reads only as far as the fault, if any; on a fault
// `image` may hold part of the file.
PictureFault readPictureFile(const PictureReader& read, std::span<std::uint8_t> image,
                             std::size_t& length);

// The same for a whole file in memory, read as RecordReader reads a file. `image` gets
// the length's bytes.
PictureFault decodePictureFile(std::span<const std::uint8_t> file, std::size_t capacity,
                               std::vector<std::uint8_t>& image);

// A picture as its pixel values 0-3, row by row.
struct PixelImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> values;
};

// The image layout of `pixels`. `widthBits` other than twice the width (the default) leaves
// spare bits in each row, or pixels out.
std::vector<std::uint8_t> encodeImage(const PixelImage& pixels, int widthBits = -1);

// The pixels of an image whose rows its bytes hold (decodePictureFile checked that).
PixelImage imagePixels(std::span<const std::uint8_t> image);

struct PictureFileHeader {
  std::uint16_t segment = 0xB800;  // where the picture would sit in video memory
  std::uint16_t offset = 0;
  int length = -1;  // the image's size unless given
};

// A whole picture file holding `image`.
std::vector<std::uint8_t> encodePictureFile(std::span<const std::uint8_t> image,
                                            const PictureFileHeader& header = {});

}  // namespace tupix
