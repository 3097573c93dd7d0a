// tupix-script: checks an introduction script ("DATA") the way the viewer will read it, and
// renders its pages.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flow/line_value.h"
#include "flow/run.h"
#include "flow/script.h"
#include "host/headless/headless_host.h"
#include "host/key_names.h"
#include "host/recorder.h"
#include "services/fatal_error.h"

namespace tupix {
namespace {

constexpr int kLastEntry = Courseware::kScriptEntries - 1;
constexpr int kTextTop = 16, kTextBottom = 23, kColumns = 40;
constexpr int kAnimationLine = 38, kAfterAnimation = 47, kEnd = 64;
constexpr std::size_t kOriginalStringSpace = 28 * 1024;

const char* const kUsage =
    "usage: tupix-script [--pages DIR] FILE\n"
    "Checks an introduction script as the viewer reads it: every line's kind and code, where\n"
    "the pages start, lines that would end the program, text runs that scroll the text area,\n"
    "the places of the animated scene and of the end, and the string space it takes.\n"
    "  --pages DIR   also run the courseware in FILE's folder headless, paging with \"+\" to\n"
    "                the end, and write a screen dump (PNG and text) of every wait into DIR\n"
    "Exit status: 0 no findings, 1 findings, 2 the file could not be read or a bad command.\n";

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

int renderPages(const std::filesystem::path& script, const std::filesystem::path& out,
                std::size_t pages) {
  // The courseware's folder, with this file standing in as its DATA.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tupix-script-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::path source = std::filesystem::absolute(script).parent_path();
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(source, ignored)) {
    std::string name = entry.path().filename().string();
    bool isData = name.size() == 4 && std::toupper(name[0]) == 'D' &&
                  std::toupper(name[1]) == 'A' && std::toupper(name[2]) == 'T' &&
                  std::toupper(name[3]) == 'A';
    if (!isData) std::filesystem::create_symlink(entry.path(), folder / name, ignored);
  }
  std::filesystem::create_symlink(std::filesystem::absolute(script), folder / "DATA");

  Recorder recorder;
  std::string error;
  if (!recorder.setDumpFolder(out, error)) {
    std::fprintf(stderr, "tupix-script: %s\n", error.c_str());
    std::filesystem::remove_all(folder);
    return 2;
  }
  std::vector<KeyToken> keys(pages + 1, KeyToken{*keystrokeForName("+")});
  HeadlessHost host(keys, 2000, recorder);
  Machine machine(host, folder);
  ProgramEnd end;
  {
    Courseware cw(machine);
    end = runCourseware(cw);
  }
  std::filesystem::remove_all(folder);
  std::printf("pages: %d screen dumps in %s", recorder.dumpCount(), out.c_str());
  if (end.kind == ProgramEnd::Kind::Fatal)
    std::printf(" (the run ended with \"%s\")", end.message.c_str());
  std::printf("\n");
  return end.kind == ProgramEnd::Kind::Fatal ? 1 : 0;
}

int run(int argc, char** argv) {
  std::optional<std::filesystem::path> pagesFolder;
  std::optional<std::filesystem::path> file;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--pages" && i + 1 < argc) {
      pagesFolder = argv[++i];
    } else if (argument.rfind("--pages=", 0) == 0) {
      pagesFolder = argument.substr(8);
    } else if (argument.rfind("--", 0) == 0 || file) {
      std::fprintf(stderr, "tupix-script: %s: unknown or extra argument\n%s", argument.c_str(),
                   kUsage);
      return 2;
    } else {
      file = argument;
    }
  }
  if (!file) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::FILE* in = std::fopen(file->c_str(), "rb");
  if (!in) {
    std::fprintf(stderr, "tupix-script: cannot read %s: %s\n", file->c_str(), std::strerror(errno));
    return 2;
  }
  ScriptReader reader([in](char* buffer, std::size_t size, DosError& error) {
    std::size_t got = std::fread(buffer, 1, size, in);
    error = (got < size && std::ferror(in)) ? DosError::MediaError : DosError::None;
    return got;
  });
  ScriptTable table;
  std::optional<ErrorCode> loadError = readScript(reader, table);
  std::fclose(in);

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
  std::printf("entry  kind   code  text\n");
  for (int i = 0; i <= std::max(last, 1); ++i) {
    const Line& line = check.lines[static_cast<std::size_t>(i)];
    space += line.text.size();
    const char* kind = line.kind == LineKind::Text    ? "text"
                       : line.kind == LineKind::Clear ? "clear"
                                                      : "code";
    std::string code =
        line.kind == LineKind::Code && line.fault.empty() ? std::to_string(line.code) : "";
    std::printf("%5d  %-5s  %4s  %s", i, kind, code.c_str(), shown(line.text).c_str());
    for (const std::string& note : check.notes[i]) std::printf("  [%s]", note.c_str());
    std::printf("\n");
  }
  std::printf("\npages: %zu, waiting at entries", pages.size());
  for (int page : pages) std::printf(" %d", page);
  std::printf("\nanimated scene: ");
  if (check.lines[kAnimationLine].kind == LineKind::Code && check.lines[kAnimationLine].code == 5)
    std::printf("code 5 at entry 38, the page after it at 47, as the viewer expects\n");
  else
    std::printf("none at entry 38\n");
  std::printf("the introduction ends at %s\n", ending.c_str());
  std::printf("string space: %zu bytes of the original's %zu\n", space, kOriginalStringSpace);
  if (space > kOriginalStringSpace)
    check.findings.push_back("the script takes more string space than the original had");

  std::printf("\n%zu finding%s\n", check.findings.size(), check.findings.size() == 1 ? "" : "s");
  for (const std::string& finding : check.findings) std::printf("  %s\n", finding.c_str());

  int status = check.findings.empty() ? 0 : 1;
  if (pagesFolder) {
    int rendered = renderPages(*file, *pagesFolder, pages.size());
    if (rendered != 0) status = std::max(status, rendered);
  }
  return status;
}

}  // namespace
}  // namespace tupix

int main(int argc, char** argv) {
  return tupix::run(argc, argv);
}
