#include "host/screen/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "machine/render.h"

namespace tupix {
namespace {

bool inside(const OutputRect& piece, const Placement& area) {
  return piece.x >= area.x && piece.y >= area.y && piece.x + piece.width <= area.x + area.width &&
         piece.y + piece.height <= area.y + area.height;
}

// A caption goes below the picture: into the bar there when it is high enough, otherwise the
// picture is made smaller for it. It never covers the picture; the panel is over it.
TEST(Overlay, TheCaptionIsBelowThePictureAndThePanelOverIt) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{640, 480}, Size{640, 560}, Size{1920, 1080}, Size{800, 500}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Overlay overlay{"Sound off", {"The window's keys", "F12  this panel"}};
    int band = captionBand(overlay, size.width, size.height);
    ASSERT_GT(band, 0);
    Placement picture = placePicture(size.width, size.height, band);
    Placement plain = placeAt43(size.width, size.height);
    EXPECT_LE(picture.y + picture.height, size.height - band);
    bool barIsHighEnough = size.height - (plain.y + plain.height) >= band;
    EXPECT_EQ(picture.width == plain.width && picture.y == plain.y, barIsHighEnough);
    std::vector<OverlayPiece> pieces = drawOverlay(overlay, size.width, size.height);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].place, (OutputRect{0, size.height - band, size.width, band}));
    EXPECT_TRUE(inside(pieces[1].place, picture));
    for (const OverlayPiece& piece : pieces) {
      ASSERT_EQ(piece.pixels.size(),
                static_cast<std::size_t>(piece.place.width) * piece.place.height);
      // Text in the adapter's own light grey.
      EXPECT_NE(std::count(piece.pixels.begin(), piece.pixels.end(), 0xFF000000u | kCgaColours[7]),
                0);
    }
  }
  EXPECT_EQ(captionBand(Overlay{}, 640, 480), 0);
  EXPECT_TRUE(drawOverlay(Overlay{}, 640, 480).empty());
}

TEST(Overlay, ALongCaptionTakesMoreLinesThenLosesItsMiddle) {
  Overlay shortOne{"Sound on", {}};
  Overlay twoLines{std::string(60, 'a') + " " + std::string(50, 'b'), {}};
  Overlay endless{std::string(1000, 'c'), {}};
  int one = captionBand(shortOne, 640, 480);
  int two = captionBand(twoLines, 640, 480);
  int most = captionBand(endless, 640, 480);
  EXPECT_GT(two, one);
  EXPECT_GT(most, two);
  EXPECT_EQ(most, captionBand(Overlay{std::string(5000, 'c'), {}}, 640, 480));
  // Characters outside code page 437 show as "?", and text that is no UTF-8 does no harm.
  EXPECT_EQ(drawOverlay(Overlay{"\xff\xfe\xe2\x82", {}}, 640, 480).size(), 1u);
}

}  // namespace
}  // namespace tupix
