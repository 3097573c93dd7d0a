#pragma once

#include <filesystem>

#include "machine/render.h"

namespace tupix {

// Writes a frame as an 8-bit RGB PNG in the exact CGA colours. False when it cannot be written.
bool writePng(const std::filesystem::path& path, const Frame& frame);

}  // namespace tupix
