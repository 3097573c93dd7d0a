#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machine/machine.h"

namespace tupix {

// An argument the caller may leave out; left out, the current value is kept.
using Arg = std::optional<int>;

// The text screen as the courseware draws on it: display modes, colours, cursor and printing.
// Rows and columns count from 1.
class TextScreen {
 public:
  explicit TextScreen(Machine& machine);

  // The platform's preparation at program start: the launch mode (graphics turned into text of
  // the same width) selected anew, all fields at their initial values, cursor hidden, cleared.
  void prepare();

  void setScreen(Arg mode = {}, Arg burst = {}, Arg activePage = {}, Arg visualPage = {});
  void setWidth(int columns);
  void setColors(Arg first = {}, Arg second = {}, Arg third = {});
  void locate(Arg row = {}, Arg column = {}, Arg cursorVisible = {}, Arg cursorStart = {},
              Arg cursorStop = {});
  void clearScreen();
  void print(std::string_view text);
  void printLine(std::string_view text);

  // Pieces the platform's own work is made of.
  void lineEnd();
  void write(std::string_view text);  // every character as print does, without the fit test
  void setKeyLine(bool on);
  void redrawKeyLine();
  void restoreStartMode();  // startMode selected again if the mode differs
  void showStandardCursor();

  // What is sounded for code 7.
  void setBell(std::function<void()> bell) { bell_ = std::move(bell); }
  // The function-key strings, shown when the key line is on.
  void setKeyLineTexts(const std::array<std::string, 11>* texts) { keyTexts_ = texts; }

  int biosMode() const { return biosMode_; }
  int startMode() const { return startMode_; }
  int width() const { return width_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  // How often printing has scrolled rows 1-24: lets a tool tell that text overran its area.
  int scrollCount() const { return scrollCount_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorStart() const { return cursorStart_; }
  int cursorStop() const { return cursorStop_; }
  int textForeground() const { return textForeground_; }
  int textBackground() const { return textBackground_; }
  int border() const { return border_; }
  std::uint8_t printAttribute() const { return printAttribute_; }
  std::uint8_t clearAttribute() const { return clearAttribute_; }
  int graphicsBackground() const { return graphicsBackground_; }
  int palette() const { return palette_; }
  bool keyLineOn() const { return keyLineOn_; }
  int activePage() const { return activePage_; }
  int visualPage() const { return visualPage_; }

 private:
  struct ModeRecord {
    int mode = 0, burst = 0, activePage = 0, visualPage = 0;
  };

  bool graphics() const { return biosMode_ >= 4 && biosMode_ <= 6; }
  void selectBiosMode(int mode);
  void putCharacter(std::uint8_t code);
  void advanceColumn();
  void syncCursor();

  Machine& machine_;
  ModeRecord modeRecord_;
  int biosMode_ = 3;
  int startMode_ = 3;
  int width_ = 80;
  int activePage_ = 0;
  int visualPage_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int scrollCount_ = 0;
  bool cursorVisible_ = false;
  int cursorStart_ = Cga::kStandardCursorStart;
  int cursorStop_ = Cga::kStandardCursorStop;
  int textForeground_ = 7;
  int textBackground_ = 0;
  int border_ = 0;
  std::uint8_t printAttribute_ = 7;
  std::uint8_t clearAttribute_ = 7;
  int graphicsBackground_ = 0;
  int palette_ = 1;
  bool keyLineOn_ = false;
  std::function<void()> bell_;
  const std::array<std::string, 11>* keyTexts_ = nullptr;
};

}  // namespace tupix
