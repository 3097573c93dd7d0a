#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "flow/courseware.h"
#include "machine/program_end.h"
#include "support/harness.h"

namespace tupix::harness {

// The services on a machine of their own, prepared by the platform as at launch, for tests
// that drive TextScreen and Keyboard directly instead of running the courseware. Its host has
// no keys and no idle limit: an empty poll lets no time pass and never ends the run.
class Bench {
 public:
  explicit Bench(int launchMode = 3, std::filesystem::path folder = ".")
      : host({}, kNever, recorder), machine(host, std::move(folder), launchMode), cw(machine) {
    cw.platform.prepare();
  }

  // The 40-column text screen that the courseware's start-up leaves.
  Bench& fortyColumns() {
    cw.screen.setScreen(0, 0, 0);
    cw.screen.setWidth(40);
    return *this;
  }

  // Row r (1-25) of the active page as code page 437 bytes.
  std::string row(int r) const {
    std::string text;
    for (int c = 0; c < machine.cga.columns(); ++c)
      text += static_cast<char>(machine.cga.cell(cw.screen.activePage(), r - 1, c).code);
    return text;
  }
  std::uint8_t attribute(int r, int c) const {
    return machine.cga.cell(cw.screen.activePage(), r - 1, c - 1).attribute;
  }
  std::pair<int, int> cursor() const { return {cw.screen.cursorRow(), cw.screen.cursorColumn()}; }

  // Trace events without their ticks.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const std::string& line : host.lines) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }

  Recorder recorder;
  TracingHost host;
  Machine machine;
  Courseware cw;
  TextScreen& screen = cw.screen;
  Keyboard& keyboard = cw.keyboard;
};

// How an operation ended the program, or nullopt when it returned.
template <typename Operation>
std::optional<ProgramEnd> endOf(Operation&& operation) {
  try {
    operation();
  } catch (const ProgramEnd& end) {
    return end;
  }
  return std::nullopt;
}

// The error number of the fatal report an operation raised; 0 when it returned.
template <typename Operation>
int fatalStatus(Operation&& operation) {
  std::optional<ProgramEnd> end = endOf(std::forward<Operation>(operation));
  if (!end) return 0;
  return end->kind == ProgramEnd::Kind::Fatal ? end->status : -1;
}

// `text` padded with blanks to `width` characters.
inline std::string padded(std::string_view text, std::size_t width = 40, char fill = ' ') {
  std::string out(text);
  out.resize(width, fill);
  return out;
}

}  // namespace tupix::harness
