#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace tupix::demo {

// The image layout of the four-colour graphics mode: width in bits (two a pixel), height, then
// the rows, four pixels a byte with the leftmost in the top bits, each row on a fresh byte.
std::vector<std::uint8_t> encodeImage(const Canvas& canvas);

// A whole picture file: the marker byte FD hex, two words that loaders ignore, the length of
// the image, the image.
std::vector<std::uint8_t> encodePictureFile(const Canvas& canvas);

}  // namespace tupix::demo
