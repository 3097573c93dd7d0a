#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/png.h"

namespace tupix {

// A picture as its pixel values 0-3, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> values;
};

// The bytes an image of this size takes in a picture buffer, its header included.
std::size_t pictureImageBytes(int width, int height);

// Reads a picture file as the loader does: a short last 128-byte record counts as zeros.
bool decodePictureFile(std::string_view file, Picture& picture, std::string& error);

// Each pixel of `image` as the nearest of the four colours (value 0 the background).
Picture nearestColours(const RgbImage& image, const std::array<std::uint32_t, 4>& colours);

// A picture as a whole picture file.
std::vector<std::uint8_t> encodePictureFile(const Picture& picture);

}  // namespace tupix
