#include <array>
#include <string_view>
#include <utility>

#include "pictures.h"

namespace tupix::demo {

namespace {

// Pixel values: metals, non-metals (with the semi-metals), and the named elements, which
// share the colour of the names written over the chart.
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

// The two scenes show this one picture and write their names at fixed places, and some places
// overlap: "Krypton" lies inside "Chromium", "Iron" inside " Xenon ", and Nickel and Oxygen sit
// right above and below Yttrium. So beside a name stands a badge of its element (a named cell
// in small), where only that name's scene sees it: the other scene's names cover the badge.
// Iron and Krypton get theirs in the places that Xenon and Chromium cover but they do not; the
// Yttrium badge lies under Nickel's leading blank. The badges of Nickel and Oxygen are seen in
// both scenes, so the places of those names, which the second scene leaves free, carry the
// names in small letters there. Xenon and Chromium get none: every place beside them is seen in
// the first scene too, next to Iron or Krypton, where a badge would mislead.
struct Badge {
  int row, column;  // the character cell, from 1
  std::string_view symbol;
};
constexpr Badge kBadges[] = {
    {7, 32, "Fe"}, {14, 25, "Kr"}, {6, 25, "Ni"}, {8, 25, "O"}, {6, 18, "Y"},
};

// Seven rows, like the adapter's letters, so it sits on the line of the name beside it.
void badge(Canvas& canvas, const Badge& b) {
  int x = (b.column - 1) * 8, y = (b.row - 1) * 8;
  fillRect(canvas, x, y, 8, 7, kNamed);
  int width = smallTextWidth(b.symbol);
  smallText(canvas, x + (8 - width + 1) / 2, y + 1, b.symbol, 0);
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
  for (const Badge& b : kBadges) badge(canvas, b);
  // Right-aligned against the badges of column 25, on the rows of Nickel and Oxygen.
  for (auto [row, name] : {std::pair{6, std::string_view("NICKEL")}, {8, "OXYGEN"}})
    smallText(canvas, 24 * 8 - 2 - smallTextWidth(name), (row - 1) * 8 + 1, name, kNamed);
  // The key, left of where the scenes write their bottom name.
  fillRect(canvas, 8, 106, 13, 7, kMetal);
  smallText(canvas, 24, 107, "METAL", kNamed);
  fillRect(canvas, 56, 106, 13, 7, kNonMetal);
  smallText(canvas, 72, 107, "NON-METAL", kNamed);
  return canvas;
}

}  // namespace tupix::demo
