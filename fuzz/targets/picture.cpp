// Picture files and putImage: a fuzzed file loaded into a buffer of one of the courseware's
// sizes, then drawn at fuzzed places with both actions in a fuzzed BIOS mode. Every draw is
// checked against a plain pixel-by-pixel reference, and nothing but the picture may change.
#include <array>
#include <vector>

#include "fuzz_support.h"
#include "host/headless/headless_host.h"
#include "host/record/recorder.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "services/pictures.h"

using namespace tupix;

namespace {

// Everything the adapter holds besides the picture.
struct AdapterState {
  std::vector<Cga::Cell> cells;
  int mode;
  std::uint8_t colourSelect;
  std::array<int, 16> cursors;
  bool cursorVisible;
  int cursorStart, cursorStop, activePage, visualPage;
  friend bool operator==(const AdapterState&, const AdapterState&) = default;
};

AdapterState stateOf(const Cga& cga) {
  AdapterState s{};
  for (int page = 0; page < 8; ++page)
    for (int row = 0; row < Cga::kRows; ++row)
      for (int column = 0; column < 80; ++column) s.cells.push_back(cga.cell(page, row, column));
  s.mode = cga.mode();
  s.colourSelect = cga.colourSelect();
  for (int page = 0; page < 8; ++page) {
    s.cursors[2 * page] = cga.cursor(page).row;
    s.cursors[2 * page + 1] = cga.cursor(page).column;
  }
  s.cursorVisible = cga.cursorVisible();
  s.cursorStart = cga.cursorStart();
  s.cursorStop = cga.cursorStop();
  s.activePage = cga.activePage();
  s.visualPage = cga.visualPage();
  return s;
}

// The picture memory as bytes.
std::vector<std::uint8_t> pictureOf(const Cga& cga) {
  return std::vector<std::uint8_t>(cga.picture(), cga.picture() + Cga::kPictureBytes);
}

// What putImage must leave in picture memory: nothing changed where it refuses, else each
// pixel of the image set (pset) or combined (xor) at its place, one pixel at a time.
bool reference(const Cga& cga, std::vector<std::uint8_t>& memory, int x, int y,
               const ImageBuffer& image, PutAction action) {
  if (cga.isText()) return false;
  const int bits = cga.bitsPerPixel();
  const int width = static_cast<int>(image.widthBits()) / bits;
  const int height = static_cast<int>(image.height());
  const int right = x + width - 1, bottom = y + height - 1;
  if (x < 0 || y < 0 || right < 0 || right >= cga.pictureWidth() || bottom < 0 ||
      bottom >= Cga::kPictureHeight || image.imageBytes() > image.capacity())
    return false;
  const unsigned mask = (1u << bits) - 1;
  const std::uint8_t* rows = image.bytes().data() + kImageHeaderBytes;
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      // The pixel's bits, leftmost pixel in the top bits, in the image and on the screen.
      const int from = px * bits, to = (x + px) * bits;
      const unsigned value =
          (rows[py * image.rowBytes() + from / 8] >> (8 - bits - from % 8)) & mask;
      std::uint8_t& screen =
          memory[static_cast<std::size_t>(y + py) * Cga::kPictureStride + to / 8];
      const int shift = 8 - bits - to % 8;
      const unsigned old = (screen >> shift) & mask;
      const unsigned now = action == PutAction::Pset ? value : old ^ value;
      screen = static_cast<std::uint8_t>((screen & ~(mask << shift)) | now << shift);
    }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  // The buffers of the eight frames first, then the three still pictures.
  const std::size_t capacity = kPictureFiles[7 + input.byte() % 4].capacity;
  const int mode = input.byte() % 7;
  // Up to four draws: x, y (16 bits each, as the program's integers) and the action.
  struct Draw {
    std::int16_t x, y;
    PutAction action;
  };
  std::vector<Draw> draws(1 + input.byte() % 4);
  for (Draw& draw : draws) {
    draw.x = static_cast<std::int16_t>(input.word());
    draw.y = static_cast<std::int16_t>(input.word());
    draw.action = input.byte() % 2 ? PutAction::Xor : PutAction::Pset;
  }
  fuzz::writeFile(fuzz::scratchFolder() / "PICTURE.DAT", input.rest());

  Recorder recorder;
  HeadlessHost host({}, kNever, recorder);
  Machine machine(host, fuzz::scratchFolder());
  machine.cga.setMode(mode);
  // Something on the screen already, so that xor and the untouched parts show.
  for (int i = 0; i < Cga::kPictureBytes; i += 7)
    if (machine.cga.isGraphics())
      machine.cga.pictureForWriting()[i] = static_cast<std::uint8_t>(i * 37);
  ImageBuffer image(capacity);
  try {
    loadPicture(machine, "PICTURE.DAT", image);
  } catch (const ProgramEnd& end) {
    fuzz::require(end.kind == ProgramEnd::Kind::Fatal, "a bad picture file is a fatal error");
    fuzz::require(machine.dos.openCount() == 0, "the file is closed when loading fails");
    return 0;
  }
  fuzz::require(machine.dos.openCount() == 0, "the file is closed once loaded");
  fuzz::require(image.imageBytes() <= image.capacity(), "a loaded image fits its buffer");

  const AdapterState before = stateOf(machine.cga);
  for (const Draw& draw : draws) {
    std::vector<std::uint8_t> expected = pictureOf(machine.cga);
    const bool drawn = reference(machine.cga, expected, draw.x, draw.y, image, draw.action);
    try {
      putImage(machine, draw.x, draw.y, image, draw.action);
      fuzz::require(drawn, "putImage draws where the picture lies wholly on the screen");
    } catch (const ProgramEnd& end) {
      fuzz::require(!drawn && end.kind == ProgramEnd::Kind::Fatal && end.status == 5,
                    "putImage refuses with Illegal function call only where it must");
    }
    fuzz::require(pictureOf(machine.cga) == expected, "the picture is drawn pixel by pixel");
  }
  fuzz::require(stateOf(machine.cga) == before, "nothing outside picture memory changes");
  return 0;
}
