/*
 * Turns the bytes of a picture file into pixels and back, and reduces an RGB image to four pixel
 * values by colour distance. The results of decodePicture and nearestColours have the same type,
 * so either can be handed to encodePicture.
 */
#include "picture_convert.h"

#include <span>

namespace tupix {

namespace {

// The squared distance is enough for comparing, so no root is taken. Its largest value, 3 * 255 *
// 255 = 195075, fits an int, and bits above the low 24 are ignored.
int distance(std::uint32_t a, std::uint32_t b) {
  int dr = static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255);
  int dg = static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255);
  int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr + dg * dg + db * db;
}

// The largest length a header can state.
constexpr std::size_t kAnyLength = 0xFFFF;

}  // namespace

// On failure `picture` is left as it was and `error` is set; on success `error` is not touched.
bool decodePicture(std::string_view file, Picture& picture, std::string& error) {
  std::vector<std::uint8_t> image;
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()),
                                      file.size());
  switch (decodePictureFile(bytes, kAnyLength, image)) {
    case PictureFault::None:
      picture = imagePixels(image);
      return true;
    case PictureFault::NotAPicture:
      error = "not a picture file (no FD marker)";
      return false;
    case PictureFault::BadLength:
    case PictureFault::EndsEarly:
      error = "the file ends before its data";
      return false;
    case PictureFault::ImageTooLarge:
      error = "the image is larger than the file's data";
      return false;
  }
  return false;
}

Picture nearestColours(const RgbImage& image, const std::array<std::uint32_t, 4>& colours) {
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.values.resize(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    int best = 0;
    // The strict comparison keeps the lower value on a tie, so if two of the colours are equal,
    // the later one is never chosen.
    for (int v = 1; v < 4; ++v)
      if (distance(image.pixels[i], colours[v]) < distance(image.pixels[i], colours[best]))
        best = v;
    picture.values[i] = static_cast<std::uint8_t>(best);
  }
  return picture;
}

std::vector<std::uint8_t> encodePicture(const Picture& picture) {
  return encodePictureFile(encodeImage(picture));
}

}  // namespace tupix
