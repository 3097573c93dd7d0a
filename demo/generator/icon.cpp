// Draws the program's icon, the carbon atom of the demo on a blue disc, and writes it as PNG
// files with transparency at the sizes desktops ask for:
//   make_icon OUT_DIR SIZE...      writes OUT_DIR/NxN/tupix.png for each size N
// Each size is drawn four times larger in the four colours of the graphics mode and averaged
// down, so that small sizes stay smooth.
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "machine/render.h"

namespace {

using tupix::demo::Canvas;
using tupix::demo::fillEllipse;

constexpr int kFinerBy = 4;

// Palette 1 with intensity, on CGA blue: cyan, magenta, white.
constexpr int kCyan = 1, kMagenta = 2, kWhite = 3;
constexpr std::array<int, 4> kCgaIndex = {1, 11, 13, 15};

// The atom drawn on a square canvas, in units of a 64th of its side.
struct AtomDrawing {
  Canvas disc;
  Canvas atom;
  int centre;
  double unit;

  explicit AtomDrawing(int side)
      : disc(side, side), atom(side, side), centre(side / 2), unit(side / 64.0) {}

  int units(double n) const { return static_cast<int>(std::lround(n * unit)); }

  // A ring of a width that stays visible at the smallest size.
  void ring(double radius) {
    const double width = std::max(1.6 * unit, 1.0 * kFinerBy);
    const int outer = static_cast<int>(std::lround(radius * unit + width / 2));
    const int inner = static_cast<int>(std::lround(radius * unit - width / 2));
    fillEllipse(atom, centre, centre, outer, outer, kCyan);
    fillEllipse(atom, centre, centre, inner, inner, 0);
  }

  void ball(int x, int y, double radius, int value) {
    fillEllipse(atom, x, y, units(radius), units(radius), value);
  }

  // Carbon: six protons and six neutrons in the nucleus, two electrons on the inner shell and
  // four on the outer, as in the demo's picture.
  void draw() {
    fillEllipse(disc, centre, centre, units(31.5), units(31.5), 1);
    const double outerShell = 26, innerShell = 15.5;
    ring(outerShell);
    ring(innerShell);
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 3; ++column) {
        int x = centre + units((column - 1) * 5.0 + (row % 2 == 0 ? -1.0 : 1.0));
        int y = centre + units((row - 1.5) * 4.5);
        ball(x, y, 3.2, (row + column) % 2 == 0 ? kMagenta : kWhite);
      }
    auto electron = [&](double shell, double degrees) {
      double angle = degrees * M_PI / 180.0;
      int x = centre + units(shell * std::cos(angle)), y = centre + units(shell * std::sin(angle));
      ball(x, y, 4.6, 0);  // a rim of the disc's blue parts it from the ring
      ball(x, y, 3.4, kWhite);
    };
    electron(innerShell, 200);
    electron(innerShell, 20);
    for (double degrees : {300.0, 30.0, 120.0, 210.0}) electron(outerShell, degrees);
  }
};

// RGBA pixels of one size, each the average of its finer pixels.
std::vector<std::uint8_t> iconPixels(int size) {
  AtomDrawing drawing(size * kFinerBy);
  drawing.draw();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double red = 0, green = 0, blue = 0;
      int covered = 0;
      for (int dy = 0; dy < kFinerBy; ++dy)
        for (int dx = 0; dx < kFinerBy; ++dx) {
          int fx = x * kFinerBy + dx, fy = y * kFinerBy + dy;
          int value = drawing.atom.get(fx, fy);
          if (value == 0 && drawing.disc.get(fx, fy) == 0) continue;
          std::uint32_t colour = tupix::kCgaColours[kCgaIndex[static_cast<std::size_t>(value)]];
          red += (colour >> 16) & 0xff;
          green += (colour >> 8) & 0xff;
          blue += colour & 0xff;
          ++covered;
        }
      std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      if (covered == 0) continue;  // fully transparent
      pixel[0] = static_cast<std::uint8_t>(std::lround(red / covered));
      pixel[1] = static_cast<std::uint8_t>(std::lround(green / covered));
      pixel[2] = static_cast<std::uint8_t>(std::lround(blue / covered));
      pixel[3] = static_cast<std::uint8_t>(covered * 255 / (kFinerBy * kFinerBy));
    }
  return rgba;
}

bool writeRgbaPng(const std::filesystem::path& path, int size,
                  const std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: make_icon OUT_DIR SIZE...\n", stderr);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > 1024) {
      std::fprintf(stderr, "make_icon: %s is no size from 1 to 1024\n", argv[i]);
      return 2;
    }
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path folder = std::filesystem::path(argv[1]) / name;
    std::error_code problem;
    std::filesystem::create_directories(folder, problem);
    if (!writeRgbaPng(folder / "tupix.png", size, iconPixels(size))) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", (folder / "tupix.png").c_str());
      return 1;
    }
  }
  return 0;
}
