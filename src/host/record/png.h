#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/render.h"

namespace tupix {

// A frame as an 8-bit RGB PNG in the exact CGA colours.
bool encodePng(const Frame& frame, std::vector<std::uint8_t>& out, std::string& error);
// Writes the PNG of a frame as a whole file (see OutputFile). False, with the reason, when it
// cannot be written.
bool writePng(const std::filesystem::path& path, const Frame& frame, std::string& error);

// An image read from a PNG file: 0xRRGGBB a pixel, row by row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
// Reads any PNG (palette, grey, RGB, with or without alpha; alpha is ignored). False, with a
// reason, when it cannot be read; also when it is larger than maxWidth x maxHeight, with only
// its size in `image` then (nothing larger is ever held in memory).
inline constexpr int kLargestPngSide = 4096;
bool readPng(const std::filesystem::path& path, RgbImage& image, std::string& error,
             int maxWidth = kLargestPngSide, int maxHeight = kLargestPngSide);
// The same from a PNG file's bytes.
bool readPngData(const void* data, std::size_t size, RgbImage& image, std::string& error,
                 int maxWidth = kLargestPngSide, int maxHeight = kLargestPngSide);

}  // namespace tupix
