#include <cmath>
#include <cstdint>

#include "pictures.h"

namespace tupix::demo {

namespace {

// Palette 1: cyan, magenta, light grey.
constexpr int kCyan = 1, kMagenta = 2, kGrey = 3;

// A fixed sequence of numbers, so that every build draws the same sky.
class Scatter {
 public:
  int next(int bound) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(bound));
  }

 private:
  std::uint32_t state_ = 20240607u;
};

void twinkle(Canvas& canvas, int x, int y, int value) {
  canvas.set(x, y, value);
  canvas.set(x - 1, y, value);
  canvas.set(x + 1, y, value);
  canvas.set(x, y - 1, value);
  canvas.set(x, y + 1, value);
}

void stars(Canvas& canvas) {
  Scatter scatter;
  for (int i = 0; i < 170; ++i) {
    int x = scatter.next(canvas.width()), y = scatter.next(canvas.height());
    int kind = scatter.next(10);
    canvas.set(x, y, kind < 7 ? kGrey : kind < 9 ? kCyan : kMagenta);
  }
  const int bright[][2] = {{22, 14}, {118, 10}, {205, 22}, {300, 12}, {178, 64}, {284, 88}};
  for (const auto& star : bright) twinkle(canvas, star[0], star[1], kGrey);
}

// The home planet rises from the bottom edge: oceans in cyan, land and clouds in grey.
void planet(Canvas& canvas) {
  const int cx = 62, cy = 150, rx = 96, ry = 80;
  auto inside = [&](int x, int y) {
    double fx = (x - cx) / double(rx), fy = (y - cy) / double(ry);
    return fx * fx + fy * fy <= 1.0;
  };
  for (int y = cy - ry; y < canvas.height(); ++y)
    for (int x = cx - rx; x <= cx + rx; ++x)
      if (inside(x, y)) canvas.set(x, y, kCyan);
  // Two continents, each a few overlapping blobs.
  const int land[][4] = {{28, 90, 16, 6},  {44, 84, 12, 5},  {18, 98, 10, 6}, {52, 92, 7, 4},
                         {104, 96, 12, 5}, {118, 102, 9, 6}, {96, 104, 8, 4}};
  for (const auto& blob : land)
    for (int y = blob[1] - blob[3]; y <= blob[1] + blob[3]; ++y)
      for (int x = blob[0] - blob[2]; x <= blob[0] + blob[2]; ++x) {
        double fx = (x - blob[0]) / (blob[2] + 0.5), fy = (y - blob[1]) / (blob[3] + 0.5);
        if (fx * fx + fy * fy <= 1.0 && inside(x, y)) canvas.set(x, y, kGrey);
      }
  // Cloud streaks: broken grey lines across the sea.
  const int clouds[][3] = {{70, 78, 30}, {-4, 84, 18}, {130, 90, 16}, {60, 104, 22}};
  for (const auto& cloud : clouds)
    for (int x = cloud[0]; x < cloud[0] + cloud[2]; ++x)
      if (x % 5 != 0 && inside(x, cloud[1])) canvas.set(x, cloud[1], kGrey);
  // The lit rim.
  ellipse(canvas, cx, cy, rx, ry, kGrey);
}

// A ringed planet: the back half of the ring first, then the ball, then the front half.
void ringedPlanet(Canvas& canvas) {
  const int cx = 236, cy = 46, ringX = 42, ringY = 9;
  auto ring = [&](bool front) {
    for (int rx = ringX - 4; rx <= ringX; rx += 2) {
      int ry = ringY * rx / ringX;
      for (int step = 0; step < 720; ++step) {
        double angle = step * M_PI / 360.0;
        bool isFront = std::sin(angle) > 0;
        if (isFront != front) continue;
        canvas.set(
            cx + static_cast<int>(std::lround(rx * std::cos(angle) * 1.0)),
            cy + static_cast<int>(std::lround(ry * std::sin(angle) - rx * 0.12 * std::cos(angle))),
            kGrey);
      }
    }
  };
  ring(false);
  fillEllipse(canvas, cx, cy, 22, 18, kMagenta);
  // Bands across the ball.
  for (int y = cy - 12; y <= cy + 12; y += 6)
    for (int x = cx - 22; x <= cx + 22; ++x)
      if (canvas.get(x, y) == kMagenta && (x + y) % 4 != 0) canvas.set(x, y, kCyan);
  ring(true);
}

void moon(Canvas& canvas) {
  const int cx = 150, cy = 30;
  fillEllipse(canvas, cx, cy, 12, 10, kGrey);
  // Craters.
  fillEllipse(canvas, cx - 4, cy - 3, 3, 2, kCyan);
  fillEllipse(canvas, cx + 5, cy + 2, 2, 2, kCyan);
  fillEllipse(canvas, cx - 1, cy + 5, 2, 1, kCyan);
  // The shadowed side.
  for (int y = cy - 10; y <= cy + 10; ++y)
    for (int x = cx + 3; x <= cx + 12; ++x) {
      double fx = (x - cx + 6) / 12.5, fy = (y - cy) / 10.5;
      if (canvas.get(x, y) != 0 && fx * fx + fy * fy > 1.0) canvas.set(x, y, 0);
    }
}

// A comet with its tail streaming away from the sun, off the top right.
void comet(Canvas& canvas) {
  for (int i = 0; i < 46; ++i) {
    int x = 306 - i * 2, y = 70 + i;
    canvas.set(x, y, i < 14 ? kGrey : kCyan);
    if (i % 2 == 0) canvas.set(x - 1, y + 2, kCyan);
  }
  fillEllipse(canvas, 307, 69, 2, 2, kGrey);
}

}  // namespace

Canvas drawSpace() {
  // Full width; 110 rows keep the text area below the picture free.
  Canvas canvas(320, 110);
  stars(canvas);
  moon(canvas);
  ringedPlanet(canvas);
  comet(canvas);
  planet(canvas);
  return canvas;
}

}  // namespace tupix::demo
