// tupix-picture: converts between PNG images and the courseware's picture files.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/scene_table.h"
#include "host/escaped.h"
#include "host/output_file.h"
#include "host/png.h"
#include "machine/cga.h"
#include "machine/render.h"
#include "picture_convert.h"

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

// Pixels across the screen of the four-colour graphics modes.
constexpr int kFourColourWidth = 320;

// A picture file of the courseware, and how the first scene that shows it sees it.
struct Target {
  std::string_view name;
  std::size_t capacity;
  int maxWidth, maxHeight;  // what fits where the picture is drawn
  int palette, background;  // as the scene selects them
};

std::optional<Target> findTarget(const std::string& name) {
  auto upper = [](std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), ::toupper);
    return out;
  };
  for (const PictureFileSlot& slot : kPictureFiles) {
    const Scene* scene = sceneShowing(slot.name);
    if (!scene || upper(slot.name) != upper(name)) continue;
    return Target{slot.name,
                  slot.capacity,
                  kFourColourWidth - scene->x,
                  Cga::kPictureHeight - scene->y,
                  scene->palette & 1,
                  scene->background};
  }
  return std::nullopt;
}

std::uint8_t colourSelect(int palette, int background) {
  return Cga::colourSelectFor(background, palette != 0);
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
  std::optional<Target> target;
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
                     escaped(*name).c_str());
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
      std::fprintf(stderr, "tupix-picture: %s: unknown option\n", escaped(argument).c_str());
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
  std::array<std::uint32_t, 4> colours;
  for (int v = 0; v < 4; ++v) colours[v] = kCgaColours[graphicsColour(select, v)];

  const std::string& input = files[0];
  const std::string& output = files[1];
  std::string error;
  bool fromPng = input.size() > 4 && (input.substr(input.size() - 4) == ".png" ||
                                      input.substr(input.size() - 4) == ".PNG");
  if (fromPng) {
    RgbImage image;
    int maxWidth = target ? target->maxWidth : 320, maxHeight = target ? target->maxHeight : 200;
    // A picture larger than fits is refused from its header, before it is read.
    bool read = readPng(input, image, error, maxWidth, maxHeight);
    if (!read && image.width == 0) {
      std::fprintf(stderr, "tupix-picture: %s\n", error.c_str());
      return 2;
    }
    if (image.width > maxWidth || image.height > maxHeight) {
      std::fprintf(
          stderr, "tupix-picture: %s is %d x %d pixels; at most %d x %d fit%s\n",
          escaped(input).c_str(), image.width, image.height, maxWidth, maxHeight,
          target ? (" where " + std::string(target->name) + " is drawn").c_str() : " the screen");
      return 1;
    }
    std::size_t bytes =
        imageBytes(2u * static_cast<unsigned>(image.width), static_cast<unsigned>(image.height));
    if (target && bytes > target->capacity) {
      std::fprintf(stderr, "tupix-picture: %s takes %zu bytes; %s holds at most %zu\n",
                   escaped(input).c_str(), bytes, std::string(target->name).c_str(),
                   target->capacity);
      return 1;
    }
    std::vector<std::uint8_t> file = encodePicture(nearestColours(image, colours));
    if (!writeWholeFile(output, file.data(), file.size(), error)) {
      std::fprintf(stderr, "tupix-picture: %s\n", error.c_str());
      return 2;
    }
    return 0;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tupix-picture: cannot read %s\n", escaped(input).c_str());
    return 2;
  }
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Picture picture;
  if (!decodePicture(file, picture, error)) {
    std::fprintf(stderr, "tupix-picture: %s: %s\n", escaped(input).c_str(), error.c_str());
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
