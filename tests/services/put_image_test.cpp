/*
 * Checks putImage in two ways: against a slow model that applies the drawing rule one pixel at a
 * time, and against tables of fixed cases for tracing and refusal. The random test fills the
 * simulated picture with noise, copies it into the model, draws the same image through both and
 * compares every byte. The refusal cases compare the picture before and after the call, since a
 * refused image must leave no mark.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "services/pictures.h"
#include "support/harness.h"
#include "support/picture_files.h"

namespace tupix {
namespace {

using harness::ProgramRun;

// The buffer is exactly as long as the bytes given, so a string cut short makes a buffer too small
// for the size in its own header. The name is what the trace events show.
ImageBuffer bufferOf(std::string_view bytes, std::string name = "TEST.DAT") {
  ImageBuffer image(bytes.size());
  std::copy(bytes.begin(), bytes.end(), image.bytes().begin());
  image.setName(std::move(name));
  return image;
}

// Returns a copy, so a snapshot taken before a drawing call is not changed by it.
std::vector<std::uint8_t> screenBytes(const Cga& cga) {
  return {cga.picture(), cga.picture() + Cga::kPictureBytes};
}

// The rule itself, a pixel at a time on a copy of the screen bytes.
struct Reference {
  std::vector<std::uint8_t> screen;
  int bitsPerPixel;

  // The leftmost pixel sits in the highest bits of a byte. With 2 bits per pixel, x = 5 starts at
  // bit 10: byte 1, shifted right by 8 - 2 - 2 = 4.
  int get(const std::uint8_t* row, int x) const {
    int bit = x * bitsPerPixel;
    int mask = (1 << bitsPerPixel) - 1;
    return (row[bit / 8] >> (8 - bitsPerPixel - bit % 8)) & mask;
  }
  // Replaces one pixel and keeps its neighbours in the byte. With 1 bit per pixel, x = 10 gives
  // byte 1, shift 5 and mask 0x20.
  static void set(std::uint8_t* row, int x, int bitsPerPixel, int value) {
    int bit = x * bitsPerPixel;
    int shift = 8 - bitsPerPixel - bit % 8;
    int mask = ((1 << bitsPerPixel) - 1) << shift;
    row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
  }

  void put(int x, int y, const ImageBuffer& image, PutAction action) {
    // The division drops a leftover bit: a width of 13 bits at 2 bits per pixel is 6 pixels.
    // Nothing here checks bounds, so the caller must keep the image inside the screen.
    int w = static_cast<int>(image.widthBits()) / bitsPerPixel;
    // Pixel rows follow a 4-byte header: width in bits, then height, each two bytes with the low
    // byte first.
    const std::uint8_t* rows = image.bytes().data() + 4;
    for (int r = 0; r < static_cast<int>(image.height()); ++r) {
      const std::uint8_t* pictureRow = rows + r * image.rowBytes();
      std::uint8_t* screenRow = screen.data() + (y + r) * Cga::kPictureStride;
      for (int c = 0; c < w; ++c) {
        int p = get(pictureRow, c);
        int s = get(screenRow, x + c);
        set(screenRow, x + c, bitsPerPixel, action == PutAction::Pset ? p : (s ^ p));
      }
    }
  }
};

// The first pixel where the two screens differ, for a readable failure.
std::string firstDifference(const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& want) {
  // Rows lie one after another, so the quotient by the stride is the row and the remainder the
  // byte within it. Both vectors must have the same length.
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return "byte " + std::to_string(i % Cga::kPictureStride) + " of row " +
             std::to_string(i / Cga::kPictureStride);
  return "none";
}

TEST(PutImage, MatchesThePixelRuleAtRandom) {
  // The fixed seed repeats the same draws on each run with the same standard library, so a failing
  // round can be reproduced.
  std::mt19937 random(20240605);
  auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  // Graphics mode 1, and a few in the two-colour mode, where a pixel is one bit.
  for (int biosMode : {4, 6}) {
    ProgramRun run;
    Cga& cga = run.machine.cga;
    cga.setMode(biosMode);
    int bitsPerPixel = cga.bitsPerPixel();
    int screenWidth = cga.pictureWidth();
    int rounds = biosMode == 4 ? 3000 : 500;
    for (int round = 0; round < rounds; ++round) {
      std::uint8_t* screen = cga.pictureForWriting();
      for (int i = 0; i < Cga::kPictureBytes; ++i) screen[i] = static_cast<std::uint8_t>(random());

      // Narrow pictures most of the time, so that every alignment meets every width.
      int maxWidth = round % 10 == 0 ? screenWidth : 40;
      int w = uniform(1, maxWidth);
      // In the two-bit mode the width may carry a stray bit that is no pixel. It can still
      // lengthen the row: 4 pixels as 8 bits take 1 byte, as 9 bits 2 bytes.
      int widthBits = w * bitsPerPixel + (bitsPerPixel == 2 ? uniform(0, 1) : 0);
      int h = uniform(1, round % 10 == 0 ? 200 : 24);
      // Both ranges keep the image on the screen, so putImage has no reason to refuse it.
      int x = uniform(0, screenWidth - w);
      int y = uniform(0, 200 - h);
      std::string data(4 + static_cast<std::size_t>(h * ((widthBits + 7) / 8)), '\0');
      data[0] = static_cast<char>(widthBits & 0xFF);
      data[1] = static_cast<char>(widthBits >> 8);
      // The height is at most 200 and fits one byte, so data[3] stays 0; the width can reach 641
      // bits and needs both of its bytes.
      data[2] = static_cast<char>(h);
      for (std::size_t i = 4; i < data.size(); ++i) data[i] = static_cast<char>(random());
      ImageBuffer image = bufferOf(data);
      PutAction action = uniform(0, 1) ? PutAction::Pset : PutAction::Xor;

      // The model must copy the screen before putImage changes it, or Xor would be applied twice.
      Reference reference{screenBytes(cga), bitsPerPixel};
      reference.put(x, y, image, action);
      putImage(run.machine, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), image,
               action);
      // The whole picture is compared, so a write outside the image's rectangle fails as well.
      std::vector<std::uint8_t> got = screenBytes(cga);
      ASSERT_EQ(got, reference.screen)
          << "mode " << biosMode << " round " << round << ": " << w << " x " << h << " at (" << x
          << ", " << y << "), WidthBits " << widthBits << ", "
          << (action == PutAction::Pset ? "pset" : "xor") << "; first difference at "
          << firstDifference(got, reference.screen);
    }
  }
}

TEST(PutImage, TracesPositionFileAndAction) {
  ProgramRun run;
  run.machine.cga.setMode(4);
  ImageBuffer image = bufferOf(harness::imageBytes(4, 2, [](int, int) { return 1; }), "SPACE.dat");
  putImage(run.machine, 0, 0, image, PutAction::Pset);
  putImage(run.machine, 130, 40, image, PutAction::Xor);
  EXPECT_EQ(run.events(),
            (std::vector<std::string>{"put 0 0 SPACE.dat pset", "put 130 40 SPACE.dat xor"}));
}

TEST(PutImage, RefusesWhatWouldLeaveTheScreenOrTheBuffer) {
  struct Case {
    const char* what;
    int biosMode;
    int x, y;
    int w, h;
    std::size_t missingBytes;  // the buffer is this much smaller than its image
    bool drawn;
  };
  // The limits are inclusive of the last pixel: 300 + 20 = 320 ends on column 319, and 190 + 10 =
  // 200 ends on row 199. One more in either direction is refused.
  const Case cases[] = {
      {"bottom-right corner on (319, 199)", 4, 300, 190, 20, 10, 0, true},
      {"one pixel too wide", 4, 300, 190, 21, 10, 0, false},
      {"one row too tall", 4, 300, 190, 20, 11, 0, false},
      {"full screen", 4, 0, 0, 320, 200, 0, true},
      {"frame of 190 x 160 at (130, 40)", 4, 130, 40, 190, 160, 0, true},
      {"frame of 191 x 160 at (130, 40)", 4, 130, 40, 191, 160, 0, false},
      {"frame of 190 x 161 at (130, 40)", 4, 130, 40, 190, 161, 0, false},
      {"top-left corner left of the screen", 4, -4, 0, 8, 8, 0, false},
      {"top-left corner above the screen", 4, 0, -1, 8, 8, 0, false},
      {"buffer a byte short of its image", 4, 0, 0, 8, 8, 1, false},
      {"40-column text", 0, 0, 0, 8, 8, 0, false},
      {"80-column text", 3, 0, 0, 8, 8, 0, false},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    Cga& cga = run.machine.cga;
    cga.setMode(c.biosMode);
    std::uint8_t* screen = cga.pictureForWriting();
    for (int i = 0; i < Cga::kPictureBytes; ++i) screen[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> before = screenBytes(cga);
    std::string data = harness::imageBytes(c.w, c.h, [](int x, int y) { return (x + y) % 4; });
    data.resize(data.size() - c.missingBytes);
    ImageBuffer image = bufferOf(data);

    // Under Xor a non-zero pixel must change the screen, while Pset could paint a value that was
    // already there and look like no drawing.
    std::optional<ProgramEnd> end = harness::endOf([&] {
      putImage(run.machine, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), image,
               PutAction::Xor);
    });
    if (c.drawn) {
      EXPECT_FALSE(end) << c.what;
      EXPECT_NE(screenBytes(cga), before) << c.what;
    } else {
      ASSERT_TRUE(end) << c.what;
      EXPECT_EQ(end->status, 5) << c.what;
      EXPECT_EQ(end->message, "Illegal function call") << c.what;
      // An unchanged picture shows that the refusal comes before the first write, not after some
      // rows.
      EXPECT_EQ(screenBytes(cga), before) << c.what;
      EXPECT_TRUE(run.events().empty()) << c.what;
    }
  }
}

}  // namespace
}  // namespace tupix
