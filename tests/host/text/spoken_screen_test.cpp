#include "host/text/spoken_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/harness.h"

namespace tupix {
namespace {

// The screen the demo waits on after these keys.
SpokenScreen demoScreen(std::string_view keys) {
  harness::ProgramRun run(keys, TUPIX_DEMO_BUILD);
  run.run();
  return spokenScreen(run.machine.cga);
}

void write(Cga& cga, int row, int column, std::string_view text, std::uint8_t attribute = 7) {
  for (char c : text) cga.writeChar(0, row, column++, static_cast<std::uint8_t>(c), attribute);
}

TEST(SpokenScreen, TheDemosScreens) {
  struct Case {
    std::string_view keys;
    std::string_view text;  // how it begins
    std::string_view labels;
    std::string_view choice;
  };
  const Case cases[] = {
      // A frame is not read, and each framed line is a sentence.
      {"",
       "DIRECTIONS. Press + to advance page. Press - for previous page. Press Esc to return "
       "to menu.",
       "", ""},
      // The text area's lines are one text.
      {"+",
       "Welcome! Stars, planets, the air you breathe and you yourself: everything is made "
       "of tiny particles called atoms.",
       "", ""},
      // Text art: the words in it, kept apart; then the text.
      {"+ +", "H, Lr. 1, 103. Atoms come in 118 kinds, the elements. Each element has", "", ""},
      // The names written over the picture are its labels.
      {"+ + +",
       "In the picture: Nickel, Iron, Oxygen, Krypton. This is the periodic table: it "
       "lists the elements by atomic number.",
       "Nickel, Iron, Oxygen, Krypton", ""},
      {"+ + + +",
       "In the picture: Yttrium, Xenon, Chromium. Three more:", "Yttrium, Xenon, Chromium", ""},
      // The menu: its entries, the chosen one by its colour, the key drawn as ◄─┘ by its name.
      {"esc",
       "Menu: Introduction, Practice Lab, Laboratory, Exit. Introduction, 1 of 4. Press "
       "Enter to accept, or SPACE BAR for next choice.",
       "", "Introduction, 1 of 4"},
      {"esc space space space", "Menu: Introduction, Practice Lab, Laboratory, Exit. Exit, 4 of 4.",
       "", "Exit, 4 of 4"},
      // The screen a fatal error leaves.
      {"esc space enter", "Please wait... File not found at address ", "", ""},
      // Exit leaves an empty screen.
      {"esc space space space enter", "", "", ""},
  };
  for (const Case& c : cases) {
    SpokenScreen spoken = demoScreen(c.keys);
    EXPECT_EQ(spoken.text.substr(0, c.text.size()), c.text) << c.keys;
    EXPECT_EQ(spoken.labels, c.labels) << c.keys;
    EXPECT_EQ(spoken.choice, c.choice) << c.keys;
    if (!spoken.choice.empty()) {
      EXPECT_EQ(spoken.text.substr(spoken.choiceAt, spoken.choice.size()), spoken.choice);
    }
  }
}

TEST(SpokenScreen, AnnouncedOncePerChangeAndOnlyTheChoiceWhenItMoves) {
  const SpokenScreen none;
  const SpokenScreen directions = demoScreen("");
  const SpokenScreen menu = demoScreen("esc");
  const SpokenScreen moved = demoScreen("esc space");
  EXPECT_EQ(announcement(none, directions), directions.text);
  EXPECT_EQ(announcement(directions, directions), "");
  EXPECT_EQ(announcement(directions, menu), menu.text);
  EXPECT_EQ(announcement(menu, moved), "Practice Lab, 2 of 4");
  EXPECT_EQ(announcement(moved, moved), "");
  EXPECT_EQ(announcement(moved, none), "");  // an empty screen says nothing
}

// The colours of three or more evenly spaced one-phrase rows tell a menu's chosen entry.
TEST(SpokenScreen, AMenuHasOneEntryInAColourOfItsOwn) {
  struct Case {
    std::vector<std::uint8_t> colours;  // of the entries "A", "B", ... on every other row
    std::string_view choice;
  };
  const Case cases[] = {
      {{7, 4, 7, 7}, "B, 2 of 4"},
      {{7, 7, 2}, "C, 3 of 3"},
      {{7, 7, 7}, ""},     // nothing chosen: lines of text
      {{7, 4, 4, 7}, ""},  // two colours, two each
      {{7, 4, 2}, ""},     // every one its own
      {{4, 7}, ""},        // too few to tell
  };
  for (const Case& c : cases) {
    Cga cga;
    cga.setMode(0);
    for (std::size_t i = 0; i < c.colours.size(); ++i)
      write(cga, 8 + 2 * static_cast<int>(i), 15, std::string(1, static_cast<char>('A' + i)),
            c.colours[i]);
    EXPECT_EQ(spokenScreen(cga).choice, c.choice) << c.colours.size();
  }
}

// In graphics, what begins in the first column, and what follows right below it, is the
// page's text; words elsewhere are the picture's labels.
TEST(SpokenScreen, GraphicsTextAndLabels) {
  Cga cga;
  cga.setMode(4);
  write(cga, 3, 10, "Label one", 3);
  write(cga, 3, 25, "two", 3);
  write(cga, 15, 0, "A text that", 3);
  write(cga, 16, 2, "goes on", 3);
  write(cga, 18, 5, "Below", 3);
  SpokenScreen spoken = spokenScreen(cga);
  EXPECT_EQ(spoken.text, "In the picture: Label one, two, Below. A text that goes on.");
  EXPECT_EQ(spoken.labels, "Label one, two, Below");
}

// Symbols are words between words, and art elsewhere: "2 + 2 = 4" is read, a row of stars is not.
TEST(SpokenScreen, SymbolsBetweenWordsAreRead) {
  Cga cga;
  cga.setMode(0);
  write(cga, 2, 0, "**********");
  write(cga, 3, 0, "2 + 2 = 4");
  write(cga, 4, 0, "* - x");
  SpokenScreen spoken = spokenScreen(cga);
  EXPECT_EQ(spoken.text, "2 + 2 = 4. x.");
}

}  // namespace
}  // namespace tupix
