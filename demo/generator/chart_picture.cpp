#include <array>
#include <string_view>

#include "pictures.h"

namespace tupix::demo {

namespace {

// Pixel values: metals, non-metals (with the semi-metals), and the named elements, which
// share the colour of the names written over the chart. The two scenes write their names in
// fixed places, two of them shared (Krypton and Chromium in one spot, Iron inside Xenon's), so
// a line from a name to its cell would be wrong in the other scene; the cells of all seven are
// marked instead, and the page text gives each symbol and where it stands.
constexpr int kMetal = 1, kNonMetal = 2, kNamed = 3;

// The grid: columns 14 pixels apart from x = 60, periods 8 pixels apart from y = 48. This puts
// the first period on text row 7, so the names that the scenes write on rows 6 to 8 fall in the
// empty space above the middle block, and row 14 falls just under the last period.
constexpr int kLeft = 60, kCellWidth = 14, kTop = 48, kCellHeight = 8;

// The 18 columns of each period; "*" stands for the rows of lanthanides and actinides, which
// this chart leaves out.
constexpr std::array<std::array<std::string_view, 18>, 7> kPeriods{{
    {"H", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "He"},
    {"Li", "Be", "", "", "", "", "", "", "", "", "", "", "B", "C", "N", "O", "F", "Ne"},
    {"Na", "Mg", "", "", "", "", "", "", "", "", "", "", "Al", "Si", "P", "S", "Cl", "Ar"},
    {"K", "Ca", "Sc", "Ti", "V", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se",
     "Br", "Kr"},
    {"Rb", "Sr", "Y", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te",
     "I", "Xe"},
    {"Cs", "Ba", "*", "Hf", "Ta", "W", "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po",
     "At", "Rn"},
    {"Fr", "Ra", "*", "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv",
     "Ts", "Og"},
}};

constexpr std::string_view kNonMetals[] = {"H",  "He", "B",  "C",  "N",  "O",  "F",  "Ne", "Si",
                                           "P",  "S",  "Cl", "Ar", "Ge", "As", "Se", "Br", "Kr",
                                           "Sb", "Te", "I",  "Xe", "At", "Rn", "Ts", "Og"};
constexpr std::string_view kNamedElements[] = {"Fe", "Ni", "O", "Kr", "Cr", "Y", "Xe"};

template <std::size_t N>
bool contains(const std::string_view (&list)[N], std::string_view symbol) {
  for (std::string_view entry : list)
    if (entry == symbol) return true;
  return false;
}

int cellX(int group) {
  return kLeft + kCellWidth * (group - 1);
}
int cellY(int period) {
  return kTop + kCellHeight * (period - 1);
}

void cell(Canvas& canvas, int period, int group, std::string_view symbol) {
  int x = cellX(group), y = cellY(period);
  if (symbol == "*") {
    frameRect(canvas, x, y, kCellWidth - 1, kCellHeight - 1, kMetal);
    smallText(canvas, x + 5, y + 1, "*", kMetal);
    return;
  }
  int fill = contains(kNamedElements, symbol) ? kNamed
             : contains(kNonMetals, symbol)   ? kNonMetal
                                              : kMetal;
  fillRect(canvas, x, y, kCellWidth - 1, kCellHeight - 1, fill);
  int width = smallTextWidth(symbol);
  smallText(canvas, x + (kCellWidth - 1 - width + 1) / 2, y + 1, symbol, 0);
}

}  // namespace

Canvas drawChart() {
  // 120 rows: the chart ends above the text area (4 + 120 x 80 = 9604 of 11062 bytes).
  Canvas canvas(320, 120);
  text8(canvas, 88, 8, "THE PERIODIC TABLE", kNamed);
  for (int period = 1; period <= 7; ++period) {
    char number[2] = {static_cast<char>('0' + period), 0};
    smallText(canvas, kLeft - 8, cellY(period) + 1, number, kNamed);
    for (int group = 1; group <= 18; ++group) {
      std::string_view symbol = kPeriods[period - 1][group - 1];
      if (!symbol.empty()) cell(canvas, period, group, symbol);
    }
  }
  // The key, left of where the scenes write their bottom name.
  fillRect(canvas, 8, 106, 13, 7, kMetal);
  smallText(canvas, 24, 107, "METAL", kNamed);
  fillRect(canvas, 56, 106, 13, 7, kNonMetal);
  smallText(canvas, 72, 107, "NON-METAL", kNamed);
  return canvas;
}

}  // namespace tupix::demo
