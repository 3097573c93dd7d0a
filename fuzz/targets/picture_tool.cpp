// tupix-picture's readers: a PNG (any kind libpng reads) made into a picture file, which must
// read back to the same pixel values, and a picture file made into pixels. The first byte
// chooses which, and the palette and background of the conversion.
#include <array>

#include "fuzz_support.h"
#include "machine/render.h"
#include "picture_convert.h"

using namespace tupix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t choice = input.byte();
  const std::string_view file = input.rest();
  std::string error;
  if (choice & 1) {
    Picture picture;
    if (!decodePicture(file, picture, error)) return 0;
    fuzz::require(picture.values.size() == static_cast<std::size_t>(picture.width) * picture.height,
                  "a picture has a value for every pixel");
    for (std::uint8_t value : picture.values) fuzz::require(value < 4, "a pixel value is 0-3");
    return 0;
  }
  const auto select = static_cast<std::uint8_t>(choice >> 1);
  std::array<std::uint32_t, 4> colours;
  for (int v = 0; v < 4; ++v) colours[v] = kCgaColours[graphicsColour(select, v)];
  RgbImage image;
  if (!readPngData(file.data(), file.size(), image, error, 320, 200)) return 0;
  fuzz::require(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height,
                "an image has a colour for every pixel");
  Picture picture = nearestColours(image, colours);
  std::vector<std::uint8_t> bytes = encodePicture(picture);
  Picture back;
  fuzz::require(
      decodePicture(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                    back, error),
      "a picture file made by the tool reads back", error);
  fuzz::require(
      back.width == picture.width && back.height == picture.height && back.values == picture.values,
      "a picture file keeps every pixel");
  return 0;
}
