#include "host/screen/frame_scaler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tupix {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

std::uint32_t shown(int colour) {
  return 0xFF000000u | kCgaColours[static_cast<std::size_t>(colour)];
}

Frame frameOf(int width, int height, int colour = 0) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.colours.assign(static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(colour));
  return frame;
}

void set(Frame& frame, int x, int y, int colour) {
  frame.colours[static_cast<std::size_t>(y) * frame.width + x] = static_cast<std::uint8_t>(colour);
}

// An output of its own, with a pitch wider than its rows and a border of a colour nothing
// draws, to catch writes outside it.
class Output {
 public:
  static constexpr std::uint32_t kUntouched = 0x12345678u;
  Output(int width, int height)
      : width_(width),
        height_(height),
        pitch_(width + 7),
        pixels_(static_cast<std::size_t>(pitch_) * (height + 2), kUntouched) {}
  PixelBuffer buffer() { return PixelBuffer{pixels_.data() + pitch_, width_, height_, pitch_}; }
  std::uint32_t at(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y + 1) * pitch_ + x];
  }
  bool onlyInsideTouched() const {
    for (int y = -1; y <= height_; ++y)
      for (int x = 0; x < pitch_; ++x)
        if ((y < 0 || y >= height_ || x >= width_) && at(x, y) != kUntouched) return false;
    return true;
  }
  bool sameAs(const Output& other) const {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (at(x, y) != other.at(x, y)) return false;
    return true;
  }

 private:
  int width_, height_, pitch_;
  std::vector<std::uint32_t> pixels_;
};

TEST(PlaceAt43, TheLargestCentredFourByThreeArea) {
  struct Case {
    int width, height;
    Placement expected;
  };
  for (const Case& c : {Case{640, 480, {0, 0, 640, 480}}, Case{800, 500, {66, 0, 667, 500}},
                        Case{500, 500, {0, 62, 500, 375}}, Case{1920, 1200, {160, 0, 1600, 1200}},
                        Case{1, 1, {0, 0, 1, 1}}}) {
    Placement place = placeAt43(c.width, c.height);
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(place.x, c.expected.x) << size;
    EXPECT_EQ(place.y, c.expected.y) << size;
    EXPECT_EQ(place.width, c.expected.width) << size;
    EXPECT_EQ(place.height, c.expected.height) << size;
  }
}

TEST(FrameScaler, AOneColourFrameFillsTheFourByThreeAreaBetweenBlackBars) {
  for (auto [width, height] : {std::pair{800, 500}, std::pair{500, 500}, std::pair{320, 240}}) {
    Output out(width, height);
    FrameScaler scaler;
    const std::vector<OutputRect>& drawn = scaler.draw(frameOf(320, 200, 14), out.buffer());
    EXPECT_EQ(drawn, (std::vector<OutputRect>{{0, 0, width, height}}));
    Placement place = placeAt43(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        bool inside =
            x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
        ASSERT_EQ(out.at(x, y), inside ? shown(14) : kBlack) << x << "," << y << " in " << width;
      }
    }
    EXPECT_TRUE(out.onlyInsideTouched());
  }
}

TEST(FrameScaler, WholeMultiplesAreSharpAcrossAndTheMonitorsTallerRowsBlendOnlyAtEdges) {
  // Columns of alternating colours: at whole multiples each native column is copied, never
  // blended with its neighbour. Rows are 1.2 times taller: at 2 x 2.4 output rows each, a
  // few output rows blend two native rows, the rest repeat one.
  for (int scale : {1, 2, 4}) {
    Frame frame = frameOf(320, 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) set(frame, x, y, (x % 2 == 0) ? 15 : 1);
    Output out(320 * scale, 240 * scale);
    FrameScaler scaler;
    scaler.draw(frame, out.buffer());
    for (int y = 0; y < 240 * scale; ++y)
      for (int x = 0; x < 320 * scale; ++x)
        ASSERT_EQ(out.at(x, y), shown((x / scale) % 2 == 0 ? 15 : 1)) << x << "," << y;
  }
}

TEST(FrameScaler, BlendsRoundAsTheGraphicsDriversLinearFilterDoes) {
  // Values the accelerated path draws (Mesa's software OpenGL), where exact halves and
  // single-precision texture coordinates decide the rounding.
  struct Case {
    int outWidth, outHeight, x, y;
    std::uint32_t expected;
  };
  // Native row 1 and column 128 light grey, the rest black.
  Frame frame = frameOf(320, 200);
  for (int x = 0; x < 320; ++x) set(frame, x, 1, 7);
  for (int y = 0; y < 200; ++y) set(frame, 128, y, 7);
  for (const Case& c : {
           // 200 rows to 480: output row 4 is a quarter of the way from the 4th to the 5th of
           // 400 rows, grey to black: 170 * 0.75 = 127.5, rounded up.
           Case{640, 480, 100, 3, 0xFFAAAAAAu},
           Case{640, 480, 100, 4, 0xFF808080u},
           Case{640, 480, 100, 5, kBlack},
           // 640 columns to 933 in a 1000 x 700 window: output column 376 of the picture
           // samples 195.497 256ths past column 257 of 640; single precision makes that 196,
           // grey to black: 170 * 60 / 256 = 39.8, rounded to 40.
           Case{1000, 700, 33 + 376, 100, 0xFF282828u},
       }) {
    Output out(c.outWidth, c.outHeight);
    FrameScaler scaler;
    scaler.draw(frame, out.buffer());
    EXPECT_EQ(out.at(c.x, c.y), c.expected)
        << c.outWidth << "x" << c.outHeight << " at " << c.x << "," << c.y;
  }
}

TEST(FrameScaler, ForACanvasTheSamePictureComesInRgbaByteOrder) {
  // Every colour against every other, so that blends of red and blue would show a swap.
  Frame frame = frameOf(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) set(frame, x, y, (x + y * 3) % 16);
  Output argb(101, 77);
  Output rgba(101, 77);
  FrameScaler(PixelOrder::Argb).draw(frame, argb.buffer());
  FrameScaler(PixelOrder::Rgba).draw(frame, rgba.buffer());
  for (int y = 0; y < 77; ++y)
    for (int x = 0; x < 101; ++x) {
      std::uint32_t a = argb.at(x, y);
      std::uint32_t swapped = (a & 0xFF00FF00u) | (a >> 16 & 0xFFu) | (a & 0xFFu) << 16;
      ASSERT_EQ(rgba.at(x, y), swapped) << x << "," << y;
    }
}

TEST(FrameScaler, ASecondFrameDrawsJustWhatChangedAndLooksAsIfDrawnAfresh) {
  struct Case {
    int frameWidth, outWidth, outHeight;
  };
  std::mt19937 random(7);
  for (const Case& c : {Case{320, 640, 480}, Case{320, 1280, 960}, Case{640, 1000, 700},
                        Case{320, 517, 389}, Case{640, 320, 240}, Case{320, 160, 120}}) {
    std::string where = std::to_string(c.frameWidth) + " in " + std::to_string(c.outWidth) + "x" +
                        std::to_string(c.outHeight);
    Frame frame = frameOf(c.frameWidth, 200);
    for (std::uint8_t& colour : frame.colours) colour = static_cast<std::uint8_t>(random() % 16);
    Output out(c.outWidth, c.outHeight);
    FrameScaler scaler;
    scaler.draw(frame, out.buffer());
    EXPECT_TRUE(scaler.draw(frame, out.buffer()).empty()) << where;

    for (int round = 0; round < 20; ++round) {
      Output before = out;
      // A block, as an animation frame changes, and a stray pixel, in every corner too.
      int left = static_cast<int>(random() % (c.frameWidth - 10));
      int top = static_cast<int>(random() % 190);
      for (int y = top; y < top + 10; ++y)
        for (int x = left; x < left + 10; ++x) set(frame, x, y, static_cast<int>(random() % 16));
      set(frame, round % 2 ? 0 : c.frameWidth - 1, round % 3 ? 0 : 199, round % 16);
      std::vector<OutputRect> drawn = scaler.draw(frame, out.buffer());

      Output fresh(c.outWidth, c.outHeight);
      FrameScaler().draw(frame, fresh.buffer());
      ASSERT_TRUE(out.sameAs(fresh)) << where << ", round " << round;
      ASSERT_TRUE(out.onlyInsideTouched()) << where;
      // Every pixel that changed lies in a part handed back, and the parts lie in the output.
      for (const OutputRect& rect : drawn) {
        ASSERT_GE(rect.x, 0);
        ASSERT_GE(rect.y, 0);
        ASSERT_LE(rect.x + rect.width, c.outWidth);
        ASSERT_LE(rect.y + rect.height, c.outHeight);
      }
      for (int y = 0; y < c.outHeight; ++y) {
        for (int x = 0; x < c.outWidth; ++x) {
          if (out.at(x, y) == before.at(x, y)) continue;
          bool covered = false;
          for (const OutputRect& r : drawn)
            covered |= x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
          ASSERT_TRUE(covered) << where << ": " << x << "," << y << " changed unreported";
        }
      }
    }
  }
}

TEST(FrameScaler, ANewSizeOrAnInvalidatedOutputIsDrawnWhole) {
  Frame frame = frameOf(320, 200, 2);
  FrameScaler scaler;
  Output small(640, 480);
  scaler.draw(frame, small.buffer());

  Output large(800, 600);  // the window was resized: its new surface holds nothing yet
  EXPECT_EQ(scaler.draw(frame, large.buffer()), (std::vector<OutputRect>{{0, 0, 800, 600}}));
  EXPECT_EQ(large.at(400, 300), shown(2));

  Output lost(800, 600);  // same size, contents gone
  scaler.invalidate();
  EXPECT_EQ(scaler.draw(frame, lost.buffer()), (std::vector<OutputRect>{{0, 0, 800, 600}}));
  EXPECT_TRUE(lost.sameAs(large));

  Frame wide = frameOf(640, 200, 2);  // another mode
  set(wide, 0, 0, 4);
  EXPECT_EQ(scaler.draw(wide, lost.buffer()), (std::vector<OutputRect>{{0, 0, 800, 600}}));
  EXPECT_EQ(lost.at(0, 0), shown(4));
}

TEST(FrameScaler, NothingIsDrawnForAnEmptyOutputOrFrame) {
  FrameScaler scaler;
  Output out(4, 3);
  EXPECT_TRUE(scaler.draw(Frame{}, out.buffer()).empty());
  EXPECT_TRUE(scaler.draw(frameOf(320, 200), PixelBuffer{}).empty());
  Frame broken = frameOf(320, 200);
  broken.colours.pop_back();
  EXPECT_TRUE(scaler.draw(broken, out.buffer()).empty());
  EXPECT_TRUE(out.onlyInsideTouched());
}

}  // namespace
}  // namespace tupix
