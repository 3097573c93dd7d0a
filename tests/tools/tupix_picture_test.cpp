/*
 * Runs the built picture tool as a process on PNG files drawn by drawing(). One test sends a
 * drawing through the tool to a picture file and back and compares every pixel; the other checks
 * the exit status for pictures too large for their target and for unusable command lines.
 */
#include <gtest/gtest.h>

#include "host/record/png.h"
#include "support/harness.h"

namespace tupix {
namespace {

using harness::TempDir;

harness::ProcessResult picture(const TempDir& dir, std::vector<std::string> arguments) {
  return harness::runProcess(TUPIX_PICTURE_BINARY, dir.path(), arguments);
}

// A drawing in the four colours of palette 0 on blue (the animation's colours).
Frame drawing(int width, int height) {
  Frame frame{width, height, {}};
  const std::uint8_t colours[4] = {1, 2, 4, 6};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) frame.colours.push_back(colours[(x / 3 + y * y) % 4]);
  return frame;
}

TEST(PictureTool, PngToPictureToPngKeepsEveryPixel) {
  TempDir dir;
  Frame frame = drawing(37, 21);  // a width that leaves part of each row's last byte unused
  std::string error;
  ASSERT_TRUE(writePng(dir.path() / "in.png", frame, error)) << error;
  EXPECT_EQ(picture(dir, {"--for", "B1.DAT", "in.png", "B1.DAT"}).status, 0);
  std::string file = harness::readFile(dir.path() / "B1.DAT");
  // The file header takes 7 bytes and the image header 4. A row of 37 pixels at 2 bits is 74 bits,
  // rounded up to 10 bytes, so 21 rows take 210.
  ASSERT_EQ(file.size(), 7u + 4 + 21 * 10);
  EXPECT_EQ(static_cast<unsigned char>(file[0]), 0xFD);
  // The fields are low byte first: 0xD6 is 214 = 4 + 210, 0x4A is 74 and 0x15 is 21. The explicit
  // length of 6 is needed because the literal holds zero bytes.
  EXPECT_EQ(file.substr(5, 6), std::string("\xD6\x00\x4A\x00\x15\x00", 6));  // length, 2w, h

  // The file keeps pixel values from 0 to 3, not colours, so the palette and background have to be
  // given again to get the drawing's colours back.
  EXPECT_EQ(picture(dir, {"--palette=0", "--background=1", "B1.DAT", "out.png"}).status, 0);
  RgbImage back;
  ASSERT_TRUE(readPng(dir.path() / "out.png", back, error)) << error;
  ASSERT_EQ(back.width, 37);
  ASSERT_EQ(back.height, 21);
  for (std::size_t i = 0; i < back.pixels.size(); ++i)
    ASSERT_EQ(back.pixels[i], kCgaColours[frame.colours[i]]) << i;
}

TEST(PictureTool, RefusesPicturesThatDoNotFitWhereTheyAreMeantToGo) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(writePng(dir.path() / "wide.png", drawing(200, 10), error)) << error;
  ASSERT_TRUE(writePng(dir.path() / "big.png", drawing(320, 120), error)) << error;
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // Status 1 is a picture that does not fit, 2 a command or input that cannot be used. The big
  // picture takes 80 bytes a row, so 120 * 80 + 4 = 9604 bytes. "SPACE.dat" giving 1 and not 2, as
  // the unknown name does, shows that letter case does not matter.
  for (const Case& c :
       std::vector<Case>{{{"--for", "B2.DAT", "wide.png", "x"}, 1},  // wider than 190 at (130, 40)
                         {{"--for", "SPACE.dat", "big.png", "x"}, 1},  // 9604 bytes for 8822
                         {{"--for", "CART.DAT", "big.png", "x"}, 0},   // fits its 11062
                         {{"--for", "NOPE.DAT", "big.png", "x"}, 2},
                         {{"--palette", "2", "big.png", "x"}, 2},
                         {{"missing.png", "x"}, 2},
                         {{"big.png"}, 2}}) {
    harness::ProcessResult result = picture(dir, c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments[0] << " " << result.errors;
  }
}

}  // namespace
}  // namespace tupix
