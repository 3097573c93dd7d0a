/*
 * Turns frames into PNG data and PNG data into images. Writing encodes the whole picture in memory
 * and only then passes the bytes to writeWholeFile, so a failed encoding does not touch the path.
 * Reading from a file and from memory differ only in how libpng is started; both end in
 * finishRead, which checks the size before it allocates any pixels. Each failure returns false
 * with its reason in `error`.
 */
#include "host/record/png.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "host/record/output_file.h"
#include "host/text/escaped.h"

namespace tupix {

namespace {

// libpng reports through these instead of printing: a failure is one message of ours.
void pngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  // An error handler must not return to libpng. This jumps to the setjmp in encodePng, after the
  // message has been copied into the caller's string.
  png_longjmp(png, 1);
}

// Drops warnings; without a handler, libpng would print them to stderr.
void pngWarning(png_structp, png_const_charp) {}

// Called repeatedly with successive pieces of the PNG; `out` is the vector that encodePng
// registered with png_set_write_fn.
void pngAppend(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Nothing to do, as each piece is already in the vector.
void pngFlush(png_structp) {}

}  // namespace

bool encodePng(const Frame& frame, std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  // The address of `error` travels through libpng and comes back in pngError as its error pointer.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    error = "out of memory";
    return false;
  }
  // Constructed ahead of setjmp: a jump back must not skip the destructor of an object made after
  // it.
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, pngAppend, pngFlush);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      std::uint32_t rgb = kCgaColours[frame.colours[static_cast<std::size_t>(y) * frame.width + x]];
      row[x * 3 + 0] = static_cast<png_byte>(rgb >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(rgb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writePng(const std::filesystem::path& path, const Frame& frame, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!encodePng(frame, bytes, error)) {
    // The right side is complete before it is assigned, so the old reason can be part of the new
    // text.
    error = "cannot write " + escaped(path.string()) + ": " + error;
    return false;
  }
  return writeWholeFile(path, bytes.data(), bytes.size(), error);
}

namespace {

// Reads what begin_read found, unless it is larger than allowed.
bool finishRead(png_image& reader, const std::string& name, RgbImage& image, std::string& error,
                int maxWidth, int maxHeight) {
  // Limited before the cast, so that a huge unsigned size cannot turn negative and slip under the
  // maximum.
  image.width = static_cast<int>(std::min<png_uint_32>(reader.width, INT_MAX));
  image.height = static_cast<int>(std::min<png_uint_32>(reader.height, INT_MAX));
  image.pixels.clear();
  if (image.width > maxWidth || image.height > maxHeight) {
    // The message gives the size as read, not the limited one. `image` keeps its width and height
    // here but has no pixels, whereas a decoding failure sets both to 0.
    error = name + " is " + std::to_string(reader.width) + " x " + std::to_string(reader.height) +
            " pixels; at most " + std::to_string(maxWidth) + " x " + std::to_string(maxHeight) +
            " are read";
    png_image_free(&reader);
    return false;
  }
  reader.format = PNG_FORMAT_RGB;
  // Allocated only once the size is accepted; a 2 x 2 picture takes 12 bytes.
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr)) {
    error = name + ": " + reader.message;
    png_image_free(&reader);
    image.width = image.height = 0;
    return false;
  }
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  // The bytes AA, 55, 00 become 0xAA5500; the top byte stays 0.
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] =
        static_cast<std::uint32_t>(rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
  return true;
}

}  // namespace

bool readPng(const std::filesystem::path& path, RgbImage& image, std::string& error, int maxWidth,
             int maxHeight) {
  // Emptied first, so that a file that cannot be opened does not leave an earlier picture in
  // `image`.
  image = RgbImage{};
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  const std::string name = escaped(path.string());
  if (!png_image_begin_read_from_file(&reader, path.c_str())) {
    error = name + ": " + reader.message;
    return false;
  }
  return finishRead(reader, name, image, error, maxWidth, maxHeight);
}

bool readPngData(const void* data, std::size_t size, RgbImage& image, std::string& error,
                 int maxWidth, int maxHeight) {
  image = RgbImage{};
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  // libpng reads from `data` in place, so the buffer must stay valid until finishRead returns.
  if (!png_image_begin_read_from_memory(&reader, data, size)) {
    error = std::string("PNG data: ") + reader.message;
    return false;
  }
  return finishRead(reader, "PNG data", image, error, maxWidth, maxHeight);
}

}  // namespace tupix
