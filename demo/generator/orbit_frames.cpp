#include <cmath>

#include "pictures.h"

namespace tupix::demo {

namespace {

// Palette 0 on blue: green, red, brown.
constexpr int kGreen = 1, kRed = 2, kBrown = 3;

constexpr int kWidth = 60, kHeight = 35;  // 4 + 35 x 15 = 529 bytes of the 532 a frame may take
constexpr int kCentreX = 30, kCentreY = 17, kOrbitX = 26, kOrbitY = 14;

struct Point {
  int x;
  int y;
};

// Where the electron is at a moment of the loop (0 to 1), going round anticlockwise on the
// screen, starting on the right.
Point electronAt(double turn) {
  double angle = turn * 2 * M_PI;
  return {kCentreX + static_cast<int>(std::lround(kOrbitX * std::cos(angle))),
          kCentreY - static_cast<int>(std::lround(kOrbitY * std::sin(angle)))};
}

void nucleus(Canvas& canvas) {
  fillEllipse(canvas, kCentreX, kCentreY, 6, 5, kRed);
  line(canvas, kCentreX - 2, kCentreY, kCentreX + 2, kCentreY, kBrown);
  line(canvas, kCentreX, kCentreY - 2, kCentreX, kCentreY + 2, kBrown);
}

}  // namespace

Canvas drawOrbitFrame(int frame) {
  Canvas canvas(kWidth, kHeight);
  ellipse(canvas, kCentreX, kCentreY, kOrbitX, kOrbitY, kGreen, 1);
  double turn = (frame - 1) / 8.0;
  Point at = electronAt(turn);
  // The half of the orbit behind the nucleus is the top half: there the nucleus is drawn last.
  bool behind = at.y < kCentreY;
  if (!behind) nucleus(canvas);
  // A short trail of where it has just been.
  for (int step = 1; step <= 3; ++step) {
    Point trail = electronAt(turn - step * 0.03);
    canvas.set(trail.x, trail.y, kBrown);
  }
  fillEllipse(canvas, at.x, at.y, 3, 2, kBrown);
  if (behind) nucleus(canvas);
  return canvas;
}

}  // namespace tupix::demo
