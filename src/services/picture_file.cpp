/*
 * Converts picture files to images and images to pixels, and back. Reading checks the marker, the
 * stated length, the bytes present and then the image's own size, in that order, so each check can
 * rely on the ones before it. decodePictureFile runs the same checks over a file in memory by
 * wrapping it in a record reader. imagePixels checks no bounds itself and relies on an image that
 * passed.
 */
#include "services/picture_file.h"

#include <algorithm>
#include <array>

#include "services/records.h"

namespace tupix {

namespace {

unsigned word(std::span<const std::uint8_t> bytes, std::size_t at) {
  // Bytes too few for the word read as 0, never past the end.
  return bytes.size() < at + 2 ? 0u : bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
}

void putWord(std::vector<std::uint8_t>& bytes, unsigned value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

std::size_t imageRowBytes(unsigned widthBits) {
  return (widthBits + 7) / 8;
}

std::size_t imageBytes(unsigned widthBits, unsigned height) {
  return kImageHeaderBytes + height * imageRowBytes(widthBits);
}

unsigned imageWidthBits(std::span<const std::uint8_t> image) {
  return word(image, 0);
}

unsigned imageHeight(std::span<const std::uint8_t> image) {
  return word(image, 2);
}

PictureFault readPictureFile(const PictureReader& read, std::span<std::uint8_t> image,
                             std::size_t& length) {
  std::array<std::uint8_t, kPictureHeaderBytes> header{};
  // The marker is read alone, so an empty file or one of another kind stops here.
  if (!read(header.data(), 1) || header[0] != kPictureMarker) return PictureFault::NotAPicture;
  // The whole header lies in the first record, so it is always there.
  read(header.data() + 1, header.size() - 1);
  // Bytes 5 and 6: the length follows the marker and two words that are skipped.
  length = word(header, 5);
  // Nothing that would leave the buffer, or an image shorter than its own header says, loads.
  if (length < kImageHeaderBytes || length > image.size()) return PictureFault::BadLength;
  if (!read(image.data(), length)) return PictureFault::EndsEarly;
  // A width of 320 bits and a height of 50 need 4 + 50 * 40 = 2004 bytes. A longer length passes,
  // and the extra bytes stay in the image.
  if (imageBytes(imageWidthBits(image), imageHeight(image)) > length)
    return PictureFault::ImageTooLarge;
  return PictureFault::None;
}

PictureFault decodePictureFile(std::span<const std::uint8_t> file, std::size_t capacity,
                               std::vector<std::uint8_t>& image) {
  std::size_t at = 0;
  RecordReader records([&](std::uint8_t* out, std::size_t size) {
    // The cursor never passes the file's size, so the subtraction cannot wrap; at the end 0 bytes
    // are copied.
    std::size_t copied = std::min(size, file.size() - at);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), copied, out);
    at += copied;
    return copied;
  });
  PictureReader read = [&records](std::uint8_t* out, std::size_t size) {
    return records.read(out, size);
  };
  // The vector's size serves as the capacity the length is checked against; it shrinks to the
  // length only on success.
  image.assign(capacity, 0);
  std::size_t length = 0;
  PictureFault fault = readPictureFile(read, image, length);
  if (fault == PictureFault::None) image.resize(length);
  return fault;
}

std::vector<std::uint8_t> encodeImage(const PixelImage& pixels, int widthBits) {
  if (widthBits < 0) widthBits = 2 * pixels.width;
  const std::size_t rowBytes = imageRowBytes(static_cast<unsigned>(widthBits));
  std::vector<std::uint8_t> image;
  image.reserve(kImageHeaderBytes + rowBytes * static_cast<std::size_t>(pixels.height));
  putWord(image, static_cast<unsigned>(widthBits));
  putWord(image, static_cast<unsigned>(pixels.height));
  // Limits x to the row's bytes: a widthBits of 12 gives 2 bytes, so at most 8 pixels of a row are
  // stored.
  const int shown = std::min(pixels.width, static_cast<int>(rowBytes * 4));
  for (int y = 0; y < pixels.height; ++y) {
    std::size_t row = image.size();
    // The new row is zeroed, which the OR below needs and which leaves spare bits 0.
    image.resize(row + rowBytes, 0);
    for (int x = 0; x < shown; ++x) {
      // Pixel 5 goes into the row's second byte, shifted left by 4.
      unsigned value = pixels.values[static_cast<std::size_t>(y) * pixels.width + x] & 3u;
      image[row + static_cast<std::size_t>(x / 4)] |=
          static_cast<std::uint8_t>(value << (6 - 2 * (x % 4)));
    }
  }
  return image;
}

PixelImage imagePixels(std::span<const std::uint8_t> image) {
  PixelImage pixels;
  const unsigned widthBits = imageWidthBits(image);
  // An odd bit adds no pixel: 17 bits make 8 pixels, yet each row takes 3 bytes.
  pixels.width = static_cast<int>(widthBits / 2);
  pixels.height = static_cast<int>(imageHeight(image));
  // Rows are as long as the width in bits says, an odd one too.
  const std::size_t rowBytes = imageRowBytes(widthBits);
  pixels.values.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      pixels.values[static_cast<std::size_t>(y) * pixels.width + x] =
          (image[kImageHeaderBytes + y * rowBytes + static_cast<std::size_t>(x / 4)] >>
           (6 - 2 * (x % 4))) &
          3;
  return pixels;
}

std::vector<std::uint8_t> encodePictureFile(std::span<const std::uint8_t> image,
                                            const PictureFileHeader& header) {
  std::vector<std::uint8_t> file{kPictureMarker};
  putWord(file, header.segment);
  putWord(file, header.offset);
  // A given length is written as it stands, even when it disagrees with the image; putWord keeps
  // its low 16 bits.
  putWord(file, static_cast<unsigned>(header.length < 0 ? static_cast<int>(image.size())
                                                        : header.length));
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

}  // namespace tupix
