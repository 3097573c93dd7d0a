/*
 * Writes a frame of CGA colour numbers as an RGB PNG, and reads a PNG into pixels packed as
 * 0xRRGGBB. Writing goes row by row through libpng's classic interface, where an error jumps back
 * to the setjmp point. Reading uses the simplified interface, which returns a status and leaves a
 * message.
 */
#include "host/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace tupix {

bool writePng(const std::filesystem::path& path, const Frame& frame) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  // Made before setjmp, so that the row is still in scope after a jump and the return frees it.
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  // Level 1 is zlib's fastest compression; it affects the file's size, not its pixels.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      std::uint32_t rgb = kCgaColours[frame.colours[static_cast<std::size_t>(y) * frame.width + x]];
      // Each cast keeps the low eight bits: 0xAA5500 is stored as AA, 55, 00.
      row[x * 3 + 0] = static_cast<png_byte>(rgb >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(rgb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose writes out what stdio still holds, so a full disk may show up only here.
  return std::fclose(file) == 0;
}

bool readPng(const std::filesystem::path& path, RgbImage& image, std::string& error) {
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, path.c_str())) {
    error = path.string() + ": " + reader.message;
    return false;
  }
  // Set before PNG_IMAGE_SIZE, which works out the buffer size from the format: three bytes a
  // pixel here.
  reader.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr)) {
    error = path.string() + ": " + reader.message;
    png_image_free(&reader);
    return false;
  }
  image.width = static_cast<int>(reader.width);
  image.height = static_cast<int>(reader.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] =
        static_cast<std::uint32_t>(rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
  return true;
}

}  // namespace tupix
