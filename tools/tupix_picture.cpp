// tupix-picture: converts between PNG images and the courseware's picture files.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "canvas.h"
#include "host/png.h"
#include "machine/render.h"
#include "picture_file.h"

namespace tupix {
namespace {

const char* const kUsage =
    "usage: tupix-picture [--for NAME] [--palette 0|1] [--background N] INPUT OUTPUT\n"
    "A PNG INPUT becomes the picture file OUTPUT: every pixel takes the nearest of the four\n"
    "colours that the palette and background show (value 0 the background). Any other INPUT is\n"
    "read as a picture file and written as the PNG OUTPUT in those colours.\n"
    "  --for NAME       the file the picture is meant for (B1.DAT..B8.DAT, SPACE.dat, CART.DAT,\n"
    "                   THIM2.B): checks it against that buffer's capacity and the screen\n"
    "                   space where it is drawn, and gives the palette and background of the\n"
    "                   scene that shows it unless they are given\n"
    "  --palette 0|1    palette 0 (green, red, brown) or 1 (cyan, magenta, grey); default 1\n"
    "  --background N   background colour 0-15 (8-15 also lighten the palette); default 0\n";

struct Target {
  const char* name;
  std::size_t capacity;
  int maxWidth, maxHeight;  // what fits where the picture is drawn
  int palette, background;  // as the scene that shows it selects them
};

constexpr Target kTargets[] = {
    {"B1.DAT", 532, 190, 160, 0, 1},     {"B2.DAT", 532, 190, 160, 0, 1},
    {"B3.DAT", 532, 190, 160, 0, 1},     {"B4.DAT", 532, 190, 160, 0, 1},
    {"B5.DAT", 532, 190, 160, 0, 1},     {"B6.DAT", 532, 190, 160, 0, 1},
    {"B7.DAT", 532, 190, 160, 0, 1},     {"B8.DAT", 532, 190, 160, 0, 1},
    {"SPACE.dat", 8822, 320, 200, 1, 0}, {"CART.DAT", 11062, 320, 200, 0, 1},
    {"THIM2.B", 6622, 320, 200, 1, 1},
};

const Target* findTarget(const std::string& name) {
  for (const Target& target : kTargets) {
    std::string a = target.name, b = name;
    std::transform(a.begin(), a.end(), a.begin(), ::toupper);
    std::transform(b.begin(), b.end(), b.begin(), ::toupper);
    if (a == b) return &target;
  }
  return nullptr;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> values;  // pixel values 0-3
};

std::size_t imageBytes(int width, int height) {
  return 4 + static_cast<std::size_t>(height) * ((2 * width + 7) / 8);
}

// Reads a picture file as the loader does: a short last 128-byte record counts as zeros.
bool decode(const std::string& file, Picture& picture, std::string& error) {
  if (file.size() < 7 || static_cast<unsigned char>(file[0]) != 0xFD) {
    error = "not a picture file (no FD marker)";
    return false;
  }
  auto word = [&](const std::string& bytes, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  std::size_t length = word(file, 5);
  std::size_t padded = (file.size() + 127) / 128 * 128;
  if (7 + length > padded || length < 4) {
    error = "the file ends before its data";
    return false;
  }
  std::string data = file.substr(7, length);
  data.resize(length, '\0');
  picture.width = static_cast<int>(word(data, 0) / 2);
  picture.height = static_cast<int>(word(data, 2));
  if (imageBytes(picture.width, picture.height) > length) {
    error = "the image is larger than the file's data";
    return false;
  }
  std::size_t rowBytes = (word(data, 0) + 7) / 8;
  picture.values.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.values[y * picture.width + x] =
          (static_cast<unsigned char>(data[4 + y * rowBytes + x / 4]) >> (6 - 2 * (x % 4))) & 3;
  return true;
}

std::uint8_t colourSelect(int palette, int background) {
  return static_cast<std::uint8_t>((background & 15) | ((background & 8) ? 0x10 : 0) |
                                   (palette ? 0x20 : 0));
}

int distance(std::uint32_t a, std::uint32_t b) {
  int dr = static_cast<int>(a >> 16 & 255) - static_cast<int>(b >> 16 & 255);
  int dg = static_cast<int>(a >> 8 & 255) - static_cast<int>(b >> 8 & 255);
  int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
  return dr * dr + dg * dg + db * db;
}

std::optional<int> number(const std::string& text) {
  try {
    std::size_t used = 0;
    int value = std::stoi(text, &used);
    if (used == text.size()) return value;
  } catch (...) {
  }
  return std::nullopt;
}

int run(int argc, char** argv) {
  std::vector<std::string> files;
  const Target* target = nullptr;
  std::optional<int> palette, background;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    auto value = [&](const char* name) -> std::optional<std::string> {
      std::string prefix = std::string(name) + "=";
      if (argument.rfind(prefix, 0) == 0) return argument.substr(prefix.size());
      if (argument == name && i + 1 < argc) return std::string(argv[++i]);
      return std::nullopt;
    };
    if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (auto name = value("--for")) {
      target = findTarget(*name);
      if (!target) {
        std::fprintf(stderr, "tupix-picture: --for: %s is not one of the courseware's pictures\n",
                     name->c_str());
        return 2;
      }
    } else if (auto paletteText = value("--palette")) {
      palette = number(*paletteText);
      if (!palette || (*palette != 0 && *palette != 1)) {
        std::fprintf(stderr, "tupix-picture: --palette: must be 0 or 1\n");
        return 2;
      }
    } else if (auto backgroundText = value("--background")) {
      background = number(*backgroundText);
      if (!background || *background < 0 || *background > 15) {
        std::fprintf(stderr, "tupix-picture: --background: must be 0 to 15\n");
        return 2;
      }
    } else if (argument.rfind("--", 0) == 0) {
      std::fprintf(stderr, "tupix-picture: %s: unknown option\n", argument.c_str());
      return 2;
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::uint8_t select = colourSelect(palette.value_or(target ? target->palette : 1),
                                     background.value_or(target ? target->background : 0));
  std::uint32_t colours[4];
  for (int v = 0; v < 4; ++v) colours[v] = kCgaColours[graphicsColour(select, v)];

  const std::string& input = files[0];
  const std::string& output = files[1];
  std::string error;
  bool fromPng = input.size() > 4 && (input.substr(input.size() - 4) == ".png" ||
                                      input.substr(input.size() - 4) == ".PNG");
  if (fromPng) {
    RgbImage image;
    if (!readPng(input, image, error)) {
      std::fprintf(stderr, "tupix-picture: %s\n", error.c_str());
      return 2;
    }
    int maxWidth = target ? target->maxWidth : 320, maxHeight = target ? target->maxHeight : 200;
    if (image.width > maxWidth || image.height > maxHeight) {
      std::fprintf(
          stderr, "tupix-picture: %s is %d x %d pixels; at most %d x %d fit%s\n", input.c_str(),
          image.width, image.height, maxWidth, maxHeight,
          target ? (std::string(" where ") + target->name + " is drawn").c_str() : " the screen");
      return 1;
    }
    std::size_t bytes = imageBytes(image.width, image.height);
    if (target && bytes > target->capacity) {
      std::fprintf(stderr, "tupix-picture: %s takes %zu bytes; %s holds at most %zu\n",
                   input.c_str(), bytes, target->name, target->capacity);
      return 1;
    }
    demo::Canvas canvas(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        std::uint32_t rgb = image.pixels[static_cast<std::size_t>(y) * image.width + x];
        int best = 0;
        for (int v = 1; v < 4; ++v)
          if (distance(rgb, colours[v]) < distance(rgb, colours[best])) best = v;
        canvas.set(x, y, best);
      }
    std::vector<std::uint8_t> file = demo::encodePictureFile(canvas);
    std::ofstream(output, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return 0;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tupix-picture: cannot read %s\n", input.c_str());
    return 2;
  }
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Picture picture;
  if (!decode(file, picture, error)) {
    std::fprintf(stderr, "tupix-picture: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  Frame frame;
  frame.width = std::max(picture.width, 1);
  frame.height = std::max(picture.height, 1);
  frame.colours.assign(static_cast<std::size_t>(frame.width) * frame.height,
                       static_cast<std::uint8_t>(graphicsColour(select, 0)));
  for (std::size_t i = 0; i < picture.values.size(); ++i)
    frame.colours[i] = static_cast<std::uint8_t>(graphicsColour(select, picture.values[i]));
  if (!writePng(output, frame, error)) {
    std::fprintf(stderr, "tupix-picture: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

}  // namespace
}  // namespace tupix

int main(int argc, char** argv) {
  return tupix::run(argc, argv);
}
