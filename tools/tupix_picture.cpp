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
#include "host/record/output_file.h"
#include "host/record/png.h"
#include "host/text/escaped.h"
#include "machine/cga.h"
#include "machine/dos.h"
#include "machine/render.h"
#include "picture_convert.h"
#include "picture_options.h"

namespace tupix {
namespace {

// Pixels across the screen of the four-colour graphics modes.
constexpr int kFourColourWidth = 320;

// A picture file of the courseware, and how the first scene that shows it sees it.
struct Target {
  // A view and not a copy, so the text behind the slot's name has to outlive the Target.
  std::string_view name;
  std::size_t capacity;
  // The screen's size less the scene's position: a scene at x 40 leaves 320 - 40 = 280 pixels of
  // width.
  int maxWidth, maxHeight;  // what fits where the picture is drawn
  int palette, background;  // as the scene selects them
};

// Walks the slots in table order and returns the first match, passing over slots that no scene
// shows, since without a scene there is no position or colour to report. The name returned is the
// table's spelling, not the one typed. The palette keeps just its lowest bit, so 3 becomes 1.
std::optional<Target> findTarget(const std::string& name) {
  for (const PictureFileSlot& slot : kPictureFiles) {
    const Scene* scene = sceneShowing(slot.name);
    if (!scene || !sameDosName(slot.name, name)) continue;
    return Target{slot.name,
                  slot.capacity,
                  kFourColourWidth - scene->x,
                  Cga::kPictureHeight - scene->y,
                  scene->palette & 1,
                  scene->background};
  }
  return std::nullopt;
}

// Returns 0 once the output is written, 1 when the input is refused as a picture (too large, or
// not decodable), and 2 for an unknown --for name or a file that cannot be read or written.
int run(int argc, char** argv) {
  int status = 0;
  std::optional<PictureToolOptions> options =
      readPictureToolCommandLine({argv + 1, argv + argc}, status);
  if (!options) return status;
  std::optional<Target> target;
  if (options->forName) {
    target = findTarget(*options->forName);
    if (!target) {
      std::fprintf(stderr, "tupix-picture: --for: %s is not one of the courseware's pictures\n",
                   escaped(*options->forName).c_str());
      return 2;
    }
  }
  const std::optional<int> palette = options->palette, background = options->background;
  // An option given on the command line wins over the scene's value, and the scene's over the
  // defaults, background 0 and palette 1. Both directions of the conversion draw on this one
  // value, so they agree on the colours.
  std::uint8_t select = Cga::colourSelectFor(background.value_or(target ? target->background : 0),
                                             palette.value_or(target ? target->palette : 1) != 0);
  std::array<std::uint32_t, 4> colours;
  for (int v = 0; v < 4; ++v) colours[v] = kCgaColours[graphicsColour(select, v)];

  const std::string& input = options->input;
  const std::string& output = options->output;
  std::string error;
  // The input's name alone picks the direction; the output's is not looked at. Four characters are
  // not enough, so a file called just ".png" is taken as a picture file.
  bool fromPng = input.size() > 4 && (input.substr(input.size() - 4) == ".png" ||
                                      input.substr(input.size() - 4) == ".PNG");
  if (fromPng) {
    RgbImage image;
    int maxWidth = target ? target->maxWidth : 320, maxHeight = target ? target->maxHeight : 200;
    // A picture larger than fits is refused from its header, before it is read.
    bool read = readPng(input, image, error, maxWidth, maxHeight);
    // A failed read that did set a width goes on to the size check below, whose message gives both
    // the size and the limit.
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
    // The width is passed doubled: 320 pixels go in as 640. The size is checked before anything is
    // encoded, so a refused picture leaves the output untouched.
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
  // At least 1 x 1, so a picture without pixels still gives an image, filled with the colour of
  // value 0.
  frame.width = std::max(picture.width, 1);
  frame.height = std::max(picture.height, 1);
  frame.colours.assign(static_cast<std::size_t>(frame.width) * frame.height,
                       static_cast<std::uint8_t>(graphicsColour(select, 0)));
  // Values are copied index for index, so they must lie in the frame's own pixel order and number
  // no more than its pixels. Pixels beyond the last value keep the fill colour.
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
