#include "script_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flow/line_value.h"
#include "services/fatal_error.h"

namespace tupix {
namespace {

constexpr int kLastEntry = Courseware::kScriptEntries - 1;
constexpr int kTextTop = 16, kTextBottom = 23, kColumns = 40;
constexpr int kAnimationLine = 38, kEnd = 64;
constexpr std::size_t kOriginalStringSpace = 28 * 1024;

const char* const kSceneNames[] = {"",           "space scene",    "chart scene A", "chart scene B",
                                   "atom scene", "animated scene", "element cube",  "end"};

struct Line {
  std::string text;
  LineKind kind = LineKind::Text;
  int code = 0;
  std::string fault;  // what the program would stop with when it reads this line
};

struct Check {
  std::vector<Line> lines;  // entries 0..kLastEntry
  std::map<int, std::vector<std::string>> notes;
  std::vector<std::string> findings;
  void find(int entry, const std::string& text) {
    findings.push_back("entry " + std::to_string(entry) + ": " + text);
    notes[entry].push_back(text);
  }
};

Line classify(const std::string& text) {
  Line line;
  line.text = text;
  std::optional<double> value = readLineValue(text);
  if (!value) {
    line.kind = LineKind::Code;
    line.fault = "Overflow";
    return line;
  }
  line.kind = lineKind(*value);
  if (line.kind != LineKind::Code) return line;
  double rounded = std::round(*value);  // halves away from zero
  if (rounded < -32768 || rounded > 32767) {
    line.fault = "Overflow";
    return line;
  }
  line.code = static_cast<int>(rounded);
  if (line.code < 0 || line.code > 255) line.fault = "Illegal function call";
  return line;
}

// Prints a run of text lines by the fit rule; says how it ends.
struct TextArea {
  int row = kTextTop, column = 1;
  bool overflowed = false;
  void lineEnd() {
    if (row >= 24) overflowed = true;  // rows 1-24 scroll
    column = 1;
    ++row;
  }
  void put() {
    if (row > kTextBottom) overflowed = true;
    if (++column > kColumns) lineEnd();
  }
  void print(const std::string& text) {
    if (column != 1 && static_cast<int>(text.size()) > kColumns - (column - 1)) lineEnd();
    for (char c : text) {
      if (c == '\r' || c == '\n') {
        lineEnd();
      } else if (c == '\t') {
        do put();
        while ((column - 1) % 8 != 0);
      } else if (c != '\a') {
        put();
      }
    }
  }
};

// The text run from `entry` to the next code line; returns that code line's entry.
int showRun(Check& check, int entry) {
  TextArea area;
  int start = entry;
  for (; entry <= kLastEntry; ++entry) {
    const Line& line = check.lines[static_cast<std::size_t>(entry)];
    if (line.kind == LineKind::Code) break;
    if (line.kind == LineKind::Clear) {
      area = TextArea{};
      continue;
    }
    area.print(line.text);
  }
  if (area.overflowed)
    check.find(start, "the text run up to entry " + std::to_string(entry - 1) +
                          " does not fit rows 16-23: it scrolls the screen");
  return entry;
}

// Pages as "+" reaches them; returns the entry each page waits at.
std::vector<int> walkPages(Check& check, std::string& ending) {
  std::vector<int> pages;
  int pos = 0;
  for (int guard = 0; guard < 2 * Courseware::kScriptEntries; ++guard) {
    pages.push_back(pos);
    pos = showRun(check, pos);
    if (pos > kLastEntry) {
      ending = "the text runs off the end of the table";
      return pages;
    }
    const Line& line = check.lines[static_cast<std::size_t>(pos)];
    check.notes[pos].push_back("page " + std::to_string(pages.size()) +
                               (line.code >= 1 && line.code <= 7
                                    ? std::string(": ") + kSceneNames[line.code]
                                    : std::string()));
    if (!line.fault.empty()) {
      check.find(pos, "the viewer stops here with \"" + line.fault + "\"");
      ending = "a fatal error at entry " + std::to_string(pos);
      return pages;
    }
    bool shown = false;
    if (line.code == 7) {
      ending = "code 7 at entry " + std::to_string(pos);
      return pages;
    }
    if (line.code == 5) {
      if (pos != kAnimationLine)
        check.find(pos,
                   "the animated scene's code line is expected at entry 38 (the page after "
                   "its eight lines at 47 is where the key that stops it pages on)");
      TextArea area;
      for (int i = 1; i <= 8 && pos + i <= kLastEntry; ++i)
        area.print(check.lines[static_cast<std::size_t>(pos + i)].text);
      if (area.overflowed) check.find(pos, "the animated scene's eight lines scroll the screen");
      pos += 8;
      shown = true;
    } else if (line.code == 8 || line.code == 9) {
      ++pos;  // the line after it is passed over
    }
    ++pos;
    if (!shown) pos = showRun(check, pos);
    if (pos >= kEnd) {
      ending = "a page reaching entry " + std::to_string(pos) + " (no code 7 before entry 64)";
      return pages;
    }
  }
  ending = "never: the pages go round in a loop";
  return pages;
}

// Where "-" on the page waiting at `pos` goes, or nothing when it is ignored.
std::optional<int> backFrom(int pos) {
  if (pos == 11) return std::nullopt;
  if (pos >= 19) pos -= 19;
  if (pos <= 8) pos = 0;
  return pos;
}

std::string shown(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

ScriptCheck checkScript(ScriptReader& reader, std::FILE* out) {
  ScriptTable table;
  std::optional<ErrorCode> loadError = readScript(reader, table);

  Check check;
  int last = 0;
  for (int i = 0; i <= kLastEntry; ++i) {
    check.lines.push_back(classify(table[static_cast<std::size_t>(i)]));
    if (table[static_cast<std::size_t>(i)] == "*") last = i;
  }
  if (loadError)
    check.find(last, "start-up stops with \"" + std::string(errorMessage(*loadError)) +
                         "\" while loading" +
                         (*loadError == ErrorCode::InputPastEnd ? " (no \"*\" line)" : ""));
  std::string ending;
  std::vector<int> pages = walkPages(check, ending);
  // "-" lands well where the page shown from there starts at its code line, with no text of
  // the page before it printed first.
  for (int page : pages) {
    std::optional<int> back = backFrom(page);
    if (!back) continue;
    int code = *back;
    bool stray = false;
    for (; code <= kLastEntry && check.lines[static_cast<std::size_t>(code)].kind != LineKind::Code;
         ++code)
      stray = stray || !check.lines[static_cast<std::size_t>(code)].text.empty();
    if (stray)
      check.find(page, "\"-\" here goes to entry " + std::to_string(*back) +
                           ": the page shown from there begins with text before its code line");
  }

  std::size_t space = 0;
  std::fprintf(out, "entry  kind   code  text\n");
  for (int i = 0; i <= std::max(last, 1); ++i) {
    const Line& line = check.lines[static_cast<std::size_t>(i)];
    space += line.text.size();
    const char* kind = line.kind == LineKind::Text    ? "text"
                       : line.kind == LineKind::Clear ? "clear"
                                                      : "code";
    std::string code =
        line.kind == LineKind::Code && line.fault.empty() ? std::to_string(line.code) : "";
    std::fprintf(out, "%5d  %-5s  %4s  %s", i, kind, code.c_str(), shown(line.text).c_str());
    for (const std::string& note : check.notes[i]) std::fprintf(out, "  [%s]", note.c_str());
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "\npages: %zu, waiting at entries", pages.size());
  for (int page : pages) std::fprintf(out, " %d", page);
  std::fprintf(out, "\nanimated scene: ");
  if (check.lines[kAnimationLine].kind == LineKind::Code && check.lines[kAnimationLine].code == 5)
    std::fprintf(out, "code 5 at entry 38, the page after it at 47, as the viewer expects\n");
  else
    std::fprintf(out, "none at entry 38\n");
  std::fprintf(out, "the introduction ends at %s\n", ending.c_str());
  std::fprintf(out, "string space: %zu bytes of the original's %zu\n", space, kOriginalStringSpace);
  if (space > kOriginalStringSpace)
    check.findings.push_back("the script takes more string space than the original had");

  std::fprintf(out, "\n%zu finding%s\n", check.findings.size(),
               check.findings.size() == 1 ? "" : "s");
  for (const std::string& finding : check.findings) std::fprintf(out, "  %s\n", finding.c_str());

  return ScriptCheck{pages.size(), check.findings.size()};
}

}  // namespace tupix
