#include <cmath>

#include "pictures.h"

namespace tupix::demo {

namespace {

// Palette 1 on blue: cyan, magenta, light grey.
constexpr int kCyan = 1, kMagenta = 2, kGrey = 3;

// Pixels of this mode are a fifth taller than wide: ellipses 1.2 times wider than high look
// round on the screen.
int wide(int height) {
  return static_cast<int>(std::lround(height * 1.2));
}

void proton(Canvas& canvas, int x, int y) {
  fillEllipse(canvas, x, y, 5, 4, kMagenta);
  line(canvas, x - 2, y, x + 2, y, 0);
  line(canvas, x, y - 2, x, y + 2, 0);
}

void neutron(Canvas& canvas, int x, int y) {
  fillEllipse(canvas, x, y, 5, 4, kGrey);
  canvas.set(x - 2, y - 2, 0);  // a glint, so the grey balls look round
}

void electron(Canvas& canvas, int x, int y) {
  fillEllipse(canvas, x, y, 4, 3, kCyan);
  line(canvas, x - 2, y, x + 2, y, 0);
}

// Carbon: six protons and six neutrons packed in the nucleus, two electrons on the inner
// shell, four on the outer.
void atom(Canvas& canvas, int cx, int cy) {
  const int innerY = 26, outerY = 46;
  ellipse(canvas, cx, cy, wide(innerY), innerY, kCyan, 1);
  ellipse(canvas, cx, cy, wide(outerY), outerY, kCyan, 1);

  // Nucleus: four rows of three, protons and neutrons taking turns, drawn top to bottom so
  // that each row sits in front of the one above it.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column) {
      int x = cx - 9 + column * 9 + (row % 2 == 0 ? -2 : 2);
      int y = cy - 11 + row * 7;
      if ((row + column) % 2 == 0)
        proton(canvas, x, y);
      else
        neutron(canvas, x, y);
    }

  auto onShell = [&](int shellY, double degrees) {
    double angle = degrees * M_PI / 180.0;
    electron(canvas, cx + static_cast<int>(std::lround(wide(shellY) * std::cos(angle))),
             cy + static_cast<int>(std::lround(shellY * std::sin(angle))));
  };
  onShell(innerY, 200);
  onShell(innerY, 20);
  onShell(outerY, 300);
  onShell(outerY, 30);
  onShell(outerY, 120);
  onShell(outerY, 210);
}

void legend(Canvas& canvas) {
  proton(canvas, 12, 16);
  text8(canvas, 24, 12, "proton", kGrey);
  neutron(canvas, 12, 32);
  text8(canvas, 24, 28, "neutron", kGrey);
  electron(canvas, 12, 48);
  text8(canvas, 24, 44, "electron", kGrey);
}

}  // namespace

Canvas drawAtom() {
  // 240 x 100 fits the buffer (6004 of 6622 bytes) and stays above the text area.
  Canvas canvas(240, 100);
  legend(canvas);
  atom(canvas, 160, 50);
  text8(canvas, 8, 66, "CARBON", kMagenta);
  smallText(canvas, 8, 78, "6 PROTONS", kGrey);
  smallText(canvas, 8, 85, "6 NEUTRONS", kGrey);
  smallText(canvas, 8, 92, "6 ELECTRONS", kGrey);
  return canvas;
}

}  // namespace tupix::demo
