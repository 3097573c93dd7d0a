#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/record/png.h"
#include "services/picture_file.h"

namespace tupix {

using Picture = PixelImage;

// Reads a picture file as the loader does (a short last record counts as zeros), without a
// buffer's capacity to hold it to; `error` says why a file will not do.
bool decodePicture(std::string_view file, Picture& picture, std::string& error);

// Each pixel of `image` as the nearest of the four colours (value 0 the background).
Picture nearestColours(const RgbImage& image, const std::array<std::uint32_t, 4>& colours);

// A picture as a whole picture file.
std::vector<std::uint8_t> encodePicture(const Picture& picture);

}  // namespace tupix
