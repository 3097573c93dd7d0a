#pragma once

#include <cstddef>
#include <string>

#include "machine/cga.h"

namespace tupix {

// What a sighted pupil reads on a settled screen, in words for those who cannot see it (a
// screen reader). It is read off the screen alone, the way a person reads it:
// - Frames, box lines and text art drawn with symbols are not read; a key drawn in characters
//   is said by its name (◄─┘ is "Enter").
// - Rows of text that follow each other are one passage (the text area's lines are one text);
//   a row with a frame or art in it stands alone. Each passage is a sentence.
// - In a graphics mode the rows that begin in the first column, and those right below them,
//   are the page's text; the other words written over the picture are its labels.
// - A menu is three or more evenly spaced rows, each one phrase in one colour, all in the same
//   colour but one: that one is the chosen entry ("Practice Lab, 2 of 4").
struct SpokenScreen {
  std::string text;          // all of it, sentence after sentence in the screen's order
  std::string labels;        // the picture's labels, "Nickel, Iron" (empty when it has none)
  std::string choice;        // the chosen entry of a menu, "Practice Lab, 2 of 4" (empty: no menu)
  std::size_t choiceAt = 0;  // where `choice` is in `text`
  friend bool operator==(const SpokenScreen&, const SpokenScreen&) = default;
};

SpokenScreen spokenScreen(const Cga& cga);

// What to announce when the screen settles as `now` after `before`: nothing when it reads the
// same; only the choice when that is all that changed (the pupil moves through a menu); else
// all of it.
std::string announcement(const SpokenScreen& before, const SpokenScreen& now);

}  // namespace tupix
