#include "script_check.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "flow/line_value.h"
#include "flow/paging.h"
#include "flow/run.h"
#include "flow/scene_table.h"
#include "flow/script.h"
#include "host/headless/headless_host.h"
#include "host/keys/key_names.h"
#include "host/record/output_file.h"
#include "host/record/recorder.h"
#include "script_format.h"
#include "services/picture_file.h"
#include "tool_host.h"

namespace tupix {
namespace {

namespace fs = std::filesystem;

constexpr int kLastEntry = Courseware::kScriptEntries - 1;
constexpr std::size_t kOriginalStringSpace = 28 * 1024;
// How long a run goes without a key before it counts as waiting: longer than the animation's
// first cycle (eight tones of 157 ticks), which polls the keyboard once.
constexpr Tick kWaitTicks = 4000;
// Far more waits than a script of 500 entries has, twice over for the animation's key.
constexpr std::size_t kMostWaits = 4 * Courseware::kScriptEntries;

// A courseware folder of its own for the runs: the script, and the eleven pictures as stand-ins
// of one row, which every scene can draw; what a script does does not depend on them.
// `error` says why it could not be made.
class ScratchFolder {
 public:
  ScratchFolder(std::string_view script, std::string& error) {
    std::error_code problem;
    fs::path temp = fs::temp_directory_path(problem);
    std::random_device random;
    path_ =
        (problem ? fs::path("/tmp") : temp) / ("tupix-script-check-" + std::to_string(random()));
    if (!fs::create_directories(path_, problem)) {
      error = "cannot make " + path_.string() + ": " + problem.message();
      return;
    }
    PixelImage pixel{4, 1, {0, 0, 0, 0}};
    std::vector<std::uint8_t> picture = encodePictureFile(encodeImage(pixel));
    if (!write("DATA", script.data(), script.size(), error)) return;
    for (const PictureFileSlot& slot : kPictureFiles)
      if (!write(slot.name, picture.data(), picture.size(), error)) return;
    const std::string_view module = "the module the introduction hands over to\n";
    write("NUMO.EXE", module.data(), module.size(), error);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  bool write(std::string_view name, const void* data, std::size_t size, std::string& error) {
    return writeWholeFile(path_ / name, data, size, error);
  }

  fs::path path_;
};

// What a run of the program with a list of page keys did.
struct Run {
  std::string keys;  // "+" and "-", in order
  ProgramEnd end;
  int position = 0;  // the viewer's script position where it ended
  std::string animationKey;
  std::vector<int> reads;  // the script entries the viewer read, in order
  int scrolls = 0;
  int cursorRow = 0, cursorColumn = 0;

  bool waiting() const { return end.kind == ProgramEnd::Kind::Idle; }
  // A wait inside the animated scene, which reads the eight lines after its code line.
  bool inAnimation() const { return waiting() && !reads.empty() && reads.back() != position; }
  // Runs that wait alike go on alike.
  std::string state() const {
    return std::to_string(position) + " " + animationKey + " " +
           std::to_string(reads.empty() ? -1 : reads.back());
  }
};

Run runWithKeys(const fs::path& folder, const std::string& keys) {
  std::vector<KeyToken> tokens;
  for (char key : keys) tokens.push_back(KeyToken{*keystrokeForName(std::string(1, key))});
  Recorder recorder([](std::string_view) {});
  ToolHost host(tokens, kWaitTicks, recorder);
  Machine machine(host, folder);
  Courseware cw(machine);
  Run run;
  run.keys = keys;
  cw.scriptReadWatch = [&run](int entry) { run.reads.push_back(entry); };
  run.end = runCourseware(cw);
  run.position = cw.scriptPos;
  run.animationKey = cw.animationKey;
  run.scrolls = cw.screen.scrollCount();
  run.cursorRow = cw.screen.cursorRow();
  run.cursorColumn = cw.screen.cursorColumn();
  return run;
}

// What a stop of the viewer at a line means to the author: the rule, and what to change.
struct StopAdvice {
  ErrorCode error;
  const char* advice;
};
constexpr StopAdvice kStopAdvice[] = {
    {ErrorCode::IllegalFunctionCall,
     "a line that begins with a number is a code line, and codes run from 0 to 255. Begin a "
     "text line with a word, or give the code line a code from 0 to 255."},
    {ErrorCode::Overflow,
     "a line that begins with a number is a code line, and its number must round to -32768 to "
     "32767 (16 bits for &H and &O). Begin a text line with a word, or give the code line a "
     "code from 0 to 255."},
};

// ": RULE. CHANGE." for a stop with `message`; nothing for a stop without advice.
std::string stopAdvice(std::string_view message) {
  for (const StopAdvice& stop : kStopAdvice)
    if (errorMessage(stop.error) == message) return std::string(": ") + stop.advice;
  return {};
}

// The scene the viewer carries out for a line: none for text, clear and faulty lines, and for
// codes that do nothing.
const Scene* sceneOfLine(std::string_view text) {
  LineReading line = readLine(text);
  return line.kind == LineKind::Code && !line.fault ? sceneFor(line.code) : nullptr;
}

class Checker {
 public:
  Checker(const ScriptTable& table, int last) : table_(table), last_(last) {}

  // Every wait the pages reach with "+" and "-", breadth first; each run starts the program
  // anew with the keys that lead to a wait and one key more.
  void explore(const fs::path& folder) {
    Run first = runWithKeys(folder, "");
    note(first);
    if (!first.waiting()) {
      if (first.end.kind == ProgramEnd::Kind::Fatal) startFailure_ = first.end.message;
      return;
    }
    startedUp_ = true;
    std::map<std::string, std::size_t> seen{{first.state(), 0}};
    waits_.push_back(std::move(first));
    for (std::size_t i = 0; i < waits_.size(); ++i) {
      for (char key : {'+', '-'}) {
        Run next = runWithKeys(folder, waits_[i].keys + key);
        step(waits_[i], next);
        note(next);
        if (!next.waiting()) {
          if (key == '+') plusEnd_.emplace(i, std::move(next));
          continue;
        }
        std::size_t index = waits_.size();
        if (auto found = seen.find(next.state()); found != seen.end())
          index = found->second;
        else if (waits_.size() < kMostWaits)
          seen.emplace(next.state(), index), waits_.push_back(std::move(next));
        else
          continue;
        if (key == '+') plusNext_[i] = index;
      }
    }
  }

  // `form`: what the file's line ends and text do to the viewer's reading, said before the
  // entries' findings, which follow from it. `loadAdvice`: why loading stopped with `loadError`.
  void report(std::FILE* out, const std::vector<std::string>& form,
              std::optional<ErrorCode> loadError, const std::string& loadAdvice) {
    for (const std::string& finding : form) findings_.emplace_back(-1, finding);
    if (loadError)
      find(last_, "start-up stops with \"" + std::string(errorMessage(*loadError)) +
                      "\" while loading" + (loadAdvice.empty() ? "" : ": " + loadAdvice));
    std::vector<std::size_t> chain = plusChain();
    for (std::size_t n = 0; n < chain.size(); ++n) {
      const Run& wait = waits_[chain[n]];
      notes_[wait.position].push_back("page " + std::to_string(n + 1) +
                                      (wait.inAnimation() ? ": animated scene" : ""));
    }
    stoppingLines();
    unreachedLines();

    std::size_t space = 0;
    std::fprintf(out, "entry  kind   code  text\n");
    for (int i = 0; i <= std::max(last_, 1); ++i) {
      const std::string& text = table_[static_cast<std::size_t>(i)];
      space += text.size();
      LineReading line = readLine(text);
      const char* kind = line.kind == LineKind::Text    ? "text"
                         : line.kind == LineKind::Clear ? "clear"
                                                        : "code";
      std::string code;
      if (line.kind == LineKind::Code && !line.fault) {
        code = std::to_string(line.code);
        if (const Scene* scene = sceneFor(line.code))
          notes_[i].insert(notes_[i].begin(), std::string(scene->name));
      }
      std::fprintf(out, "%5d  %-5s  %4s  %s", i, kind, code.c_str(), quotedLine(text).c_str());
      for (const std::string& note : notes_[i]) std::fprintf(out, "  [%s]", note.c_str());
      std::fprintf(out, "\n");
    }
    std::fprintf(out, "\npages: %zu, waiting at entries", chain.size());
    for (std::size_t index : chain) std::fprintf(out, " %d", waits_[index].position);
    std::fprintf(out, "\nanimated scene: ");
    const Scene* animation = sceneOfLine(table_[paging::kAnimationLine]);
    if (animation && animation->kind == SceneKind::Animation)
      std::fprintf(out, "code %d at entry %d, the page after it at %d, as the viewer expects\n",
                   animation->code, paging::kAnimationLine, paging::kAfterAnimation);
    else
      std::fprintf(out, "none at entry %d\n", paging::kAnimationLine);
    std::fprintf(out, "the introduction ends at %s\n", ending(chain).c_str());
    std::fprintf(out, "waits reached with \"+\" and \"-\": %zu; lines no page reaches: %zu\n",
                 waits_.size(), unreached_);
    std::fprintf(out, "string space: %zu bytes of the original's %zu\n", space,
                 kOriginalStringSpace);
    if (space > kOriginalStringSpace)
      find(kLastEntry + 1,
           "the script takes more string space than the original had: the original kept all "
           "its lines in about 28 KB, each taking its length, rounded up to even, and 2 bytes "
           "more. Shorten the text.");

    // In the order of the script, as an author reads it.
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::fprintf(out, "\n%zu finding%s\n", findings_.size(), findings_.size() == 1 ? "" : "s");
    for (const auto& finding : findings_) std::fprintf(out, "  %s\n", finding.second.c_str());
  }

  ScriptCheck result() const {
    ScriptCheck check{startedUp_, plusChain().size(), findings_.size(), {}, {}};
    for (const auto& finding : findings_) check.findingTexts.push_back(finding.second);
    return check;
  }

 private:
  // What the last key of `next` did, from the wait `from`.
  void step(const Run& from, const Run& next) {
    std::vector<int> reads;
    if (next.reads.size() >= from.reads.size())
      reads.assign(next.reads.begin() + static_cast<std::ptrdiff_t>(from.reads.size()),
                   next.reads.end());
    if (next.keys.back() == '-') backPaging(from, reads);
    if (next.end.kind == ProgramEnd::Kind::Fatal)
      stoppedAt_.emplace(next.position, next.end.message);
    if (!next.waiting()) return;
    if (next.inAnimation() && next.position != paging::kAnimationLine)
      find(next.position, "the animated scene's code line is expected at entry " +
                              std::to_string(paging::kAnimationLine) +
                              ": the key that stops the animation pages on only from entry " +
                              std::to_string(paging::kAfterAnimation) +
                              ", the page after its eight lines. Move the code 5 line to entry " +
                              std::to_string(paging::kAnimationLine) + ", its lines to " +
                              std::to_string(paging::kAnimationLine + 1) + "-" +
                              std::to_string(paging::kAfterAnimation - 1) + ".");
    // Text past row 23: the screen has scrolled, or the cursor stands after text on row 24.
    bool overran = next.scrolls > from.scrolls || (next.cursorRow == 24 && next.cursorColumn > 1);
    if (!overran) return;
    if (next.inAnimation()) {
      find(next.position,
           "the animated scene's eight lines scroll the screen: they share the text area's 8 "
           "rows of 40 columns, and a line that does not fit the rest of a row starts a new "
           "one. Shorten them.");
      return;
    }
    // The run after the code line: the viewer reads that line twice, to stop and to carry it out.
    int start = reads.empty() ? next.position : reads.front();
    for (std::size_t i = 1; i < reads.size(); ++i)
      if (reads[i] == reads[i - 1] && i + 1 < reads.size()) start = reads[i + 1];
    find(start, "the text run up to entry " + std::to_string(next.position - 1) +
                    " does not fit rows 16-23 and scrolls the screen: a page's text has the 8 "
                    "rows of 40 columns, and a line that does not fit the rest of a row starts "
                    "a new one. Shorten the text, or give part of it a page of its own.");
  }

  // "-" shows the page from where it moves the script; text before that page's code line
  // belongs to the page before it.
  void backPaging(const Run& from, const std::vector<int>& reads) {
    if (reads.empty()) return;
    bool stray = false;
    for (int entry : reads) {
      const std::string& text = table_[static_cast<std::size_t>(entry)];
      if (readLine(text).kind == LineKind::Code) break;
      stray = stray || !text.empty();
    }
    int target = reads.front();
    if (stray)
      find(from.position,
           "\"-\" here goes to entry " + std::to_string(target) +
               ", and the page shown from there begins with text before its code line: " +
               (target == 0
                    ? "\"-\" at a wait at entry 0-8 or 19-27 shows the first page again, from "
                      "entry 0. Begin the script with its first code line (empty lines before "
                      "it are fine)."
                    : "\"-\" goes back 19 entries from a wait at entry 28 or later. Add or "
                      "remove lines on the pages between so that a code line stands at entry " +
                          std::to_string(target) + " (empty lines before it are fine)."));
  }

  void note(const Run& run) { reached_.insert(run.reads.begin(), run.reads.end()); }

  // Every line whose reading ends the program, whether a page reaches it or not.
  void stoppingLines() {
    for (int i = 1; i < last_; ++i) {
      const std::string& text = table_[static_cast<std::size_t>(i)];
      std::optional<LineFault> fault = readLine(text).fault;
      if (!fault) continue;
      std::string message(errorMessage(fault->error));
      std::string advice = stopAdvice(message) + "  [line " + quotedLine(text) + "]";
      if (stoppedAt_.count(i))
        find(i, "the viewer stops here with \"" + message + "\"" + advice);
      else
        find(i, "the viewer would stop here with \"" + message + "\", but no page reaches it" +
                    advice);
    }
    for (const auto& [entry, message] : stoppedAt_) {
      if (entry >= 1 && entry < last_ && readLine(table_[static_cast<std::size_t>(entry)]).fault)
        continue;
      find(entry, "the program stops here with \"" + message + "\"" + stopAdvice(message));
    }
  }

  void unreachedLines() {
    if (!startedUp_) return;
    for (int i = 1; i < last_; ++i) {
      const std::string& text = table_[static_cast<std::size_t>(i)];
      if (reached_.count(i) || text.empty() || readLine(text).fault) continue;
      ++unreached_;
      find(i,
           "no page reaches this line: a page shows the lines after its code line up to the "
           "next, none after the end of the introduction (code 7, entry 64) or after a line "
           "that stops the program, and never the line after a code 8 or 9. Put it on a page, "
           "or remove it.  [line " +
               quotedLine(text) + "]");
    }
  }

  // The waits "+" alone reaches from the first.
  std::vector<std::size_t> plusChain() const {
    std::vector<std::size_t> chain;
    if (waits_.empty()) return chain;
    std::set<std::size_t> visited;
    for (std::size_t at = 0; visited.insert(at).second;) {
      chain.push_back(at);
      auto next = plusNext_.find(at);
      if (next == plusNext_.end()) break;
      at = next->second;
    }
    return chain;
  }

  std::string ending(const std::vector<std::size_t>& chain) const {
    if (chain.empty())
      return "start-up: the program stops before the first page" +
             (startFailure_.empty() ? std::string() : " with \"" + startFailure_ + "\"");
    auto end = plusEnd_.find(chain.back());
    if (end == plusEnd_.end()) return "never: the pages go round in a loop";
    const Run& run = end->second;
    if (run.end.kind == ProgramEnd::Kind::Fatal)
      return "a fatal error at entry " + std::to_string(run.position);
    if (run.end.kind != ProgramEnd::Kind::HandOver) return "an end of the program";
    const Scene* scene = run.position >= 0 && run.position <= kLastEntry
                             ? sceneOfLine(table_[static_cast<std::size_t>(run.position)])
                             : nullptr;
    if (scene && scene->kind == SceneKind::End)
      return "code " + std::to_string(scene->code) + " at entry " + std::to_string(run.position);
    return "a page reaching entry " + std::to_string(run.position) + " (no code 7 before entry " +
           std::to_string(paging::kEndOfIntroduction) + ")";
  }

  void find(int entry, const std::string& text) {
    std::string finding = "entry " + std::to_string(entry) + ": " + text;
    if (std::none_of(findings_.begin(), findings_.end(),
                     [&](const auto& found) { return found.second == finding; }))
      findings_.emplace_back(entry, finding);
  }

  const ScriptTable& table_;
  int last_;
  bool startedUp_ = false;
  std::vector<Run> waits_;
  std::map<std::size_t, std::size_t> plusNext_;  // wait -> the wait "+" leads to
  std::map<std::size_t, Run> plusEnd_;           // wait -> the end "+" leads to
  std::string startFailure_;
  std::map<int, std::string> stoppedAt_;  // entries where a run stopped, with the message
  std::set<int> reached_;
  std::size_t unreached_ = 0;
  std::map<int, std::vector<std::string>> notes_;
  std::vector<std::pair<int, std::string>> findings_;  // entry, and what is found there
};

}  // namespace

ScriptCheck checkScript(std::string_view bytes, std::FILE* out) {
  std::size_t at = 0;
  ScriptReader reader([&](char* buffer, std::size_t size, DosError& error) {
    error = DosError::None;
    std::size_t got = std::min(size, bytes.size() - at);
    std::copy_n(bytes.data() + at, got, buffer);
    at += got;
    return got;
  });
  ScriptTable table;
  std::optional<ErrorCode> loadError = readScript(reader, table);
  // The "*" line ends the script; a script that failed to load ends after its last entry.
  int last = 0;
  for (int i = 0; i <= kLastEntry; ++i) {
    const std::string& text = table[static_cast<std::size_t>(i)];
    if (text == "*" || (loadError && !text.empty())) last = i + (loadError ? 1 : 0);
  }
  last = std::min(last, kLastEntry);

  Checker checker(table, last);
  {
    std::string error;
    ScratchFolder folder(bytes, error);
    if (!error.empty()) {
      ScriptCheck failed;
      failed.error = error;
      return failed;
    }
    checker.explore(folder.path());
  }
  checker.report(out, formFindings(bytes), loadError,
                 loadError ? loadFailureAdvice(bytes, *loadError) : std::string());
  return checker.result();
}

}  // namespace tupix
