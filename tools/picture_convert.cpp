#include "picture_convert.h"

#include "canvas.h"
#include "picture_file.h"

namespace tupix {

namespace {

int distance(std::uint32_t a, std::uint32_t b) {
  int dr = static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255);
  int dg = static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255);
  int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr + dg * dg + db * db;
}

}  // namespace

std::size_t pictureImageBytes(int width, int height) {
  return 4 + static_cast<std::size_t>(height) * ((2 * width + 7) / 8);
}

bool decodePictureFile(std::string_view file, Picture& picture, std::string& error) {
  if (file.size() < 7 || static_cast<unsigned char>(file[0]) != 0xFD) {
    error = "not a picture file (no FD marker)";
    return false;
  }
  auto word = [&](std::string_view bytes, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  std::size_t length = word(file, 5);
  std::size_t padded = (file.size() + 127) / 128 * 128;
  if (7 + length > padded || length < 4) {
    error = "the file ends before its data";
    return false;
  }
  std::string data(file.substr(7, length));
  data.resize(length, '\0');
  picture.width = static_cast<int>(word(data, 0) / 2);
  picture.height = static_cast<int>(word(data, 2));
  // Rows are as long as the width in bits says, an odd one too.
  std::size_t rowBytes = (word(data, 0) + 7) / 8;
  if (4 + picture.height * rowBytes > length) {
    error = "the image is larger than the file's data";
    return false;
  }
  picture.values.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.values[y * picture.width + x] =
          (static_cast<unsigned char>(data[4 + y * rowBytes + x / 4]) >> (6 - 2 * (x % 4))) & 3;
  return true;
}

Picture nearestColours(const RgbImage& image, const std::array<std::uint32_t, 4>& colours) {
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.values.resize(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    int best = 0;
    for (int v = 1; v < 4; ++v)
      if (distance(image.pixels[i], colours[v]) < distance(image.pixels[i], colours[best]))
        best = v;
    picture.values[i] = static_cast<std::uint8_t>(best);
  }
  return picture;
}

std::vector<std::uint8_t> encodePictureFile(const Picture& picture) {
  demo::Canvas canvas(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      canvas.set(x, y, picture.values[static_cast<std::size_t>(y) * picture.width + x]);
  return demo::encodePictureFile(canvas);
}

}  // namespace tupix
