// The whole program headless on a fuzzed courseware folder and key list. The input is the key
// list (up to 63 keys) on its first line, then the script, then any number of files, each
// "#FILE NAME" on a line of its own followed by its bytes; the courseware's picture files that
// are not given are the demo's. Every end the program can come to is a normal end, a fatal
// report among them; the run must end within its idle limit, trace one line an event in order,
// and leave a screen that dumps.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "canvas.h"
#include "flow/courseware.h"
#include "flow/run.h"
#include "fuzz_support.h"
#include "host/headless/headless_host.h"
#include "host/keys/key_names.h"
#include "host/record/dump.h"
#include "host/record/recorder.h"
#include "host/text/shown_text.h"
#include "host/text/spoken_screen.h"
#include "machine/render.h"
#include "pictures.h"

using namespace tupix;

namespace {

constexpr Tick kIdleLimit = 1000;
constexpr std::size_t kMostKeys = 63;
// Timed keys are brought within this tick: a key far away only makes the run long.
constexpr Tick kLatestKey = 1 << 16;

constexpr std::array<std::string_view, 11> kPictureNames = {
    "B1.DAT", "B2.DAT", "B3.DAT",    "B4.DAT",   "B5.DAT", "B6.DAT",
    "B7.DAT", "B8.DAT", "SPACE.dat", "CART.DAT", "THIM2.B"};
constexpr std::array<std::string_view, 3> kModuleNames = {"TUPIX.EXE", "NUMO.EXE", "RIV.EXE"};

std::string toString(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The demo's pictures, drawn once.
const std::map<std::string_view, std::string>& demoPictures() {
  static const std::map<std::string_view, std::string> pictures = [] {
    std::map<std::string_view, std::string> made;
    for (int frame = 1; frame <= 8; ++frame)
      made[kPictureNames[frame - 1]] = toString(demo::pictureFile(demo::drawOrbitFrame(frame)));
    made["SPACE.dat"] = toString(demo::pictureFile(demo::drawSpace()));
    made["CART.DAT"] = toString(demo::pictureFile(demo::drawChart()));
    made["THIM2.B"] = toString(demo::pictureFile(demo::drawAtom()));
    return made;
  }();
  return pictures;
}

class WatchingHost : public HeadlessHost {
 public:
  WatchingHost(std::vector<KeyToken> keys, Recorder& recorder)
      : HeadlessHost(std::move(keys), kIdleLimit, recorder) {}

  void trace(Tick tick, std::string_view event) override {
    fuzz::require(!event.empty() && event.find('\n') == std::string_view::npos &&
                      event.find('\r') == std::string_view::npos,
                  "an event is one line", std::string(event));
    fuzz::require(tick >= lastTraced_, "trace lines come in the order of their ticks",
                  std::string(event));
    lastTraced_ = tick;
  }
  void warn(std::string_view) override {}  // a module that cannot start, say
  // The last screen is dumped (in memory); every screen would leave little time for the rest.
  void ended(const Cga& cga, const ProgramEnd& end) override {
    HeadlessHost::ended(cga, end);
    dump(cga);
  }

 private:
  static void dump(const Cga& cga) {
    Frame frame;
    render(cga, RenderOptions{}, frame);
    std::string text = screenText(cga);
    fuzz::require(std::count(text.begin(), text.end(), '\n') == (cga.isText() ? 51 : 201),
                  "a screen's text dump has its lines");
    // The text a fuzzed script leaves on the screen, copied and spoken.
    std::vector<std::string> lines = shownLines(cga);
    fuzz::require(lines.size() <= Cga::kRows && (lines.empty() || !lines.back().empty()),
                  "a screen's text has a line a row, none empty at its end");
    SpokenScreen spoken = spokenScreen(cga);
    fuzz::require(
        spoken.choice.empty() ||
            spoken.text.compare(spoken.choiceAt, spoken.choice.size(), spoken.choice) == 0,
        "the menu's choice is where it is said");
  }

  Tick lastTraced_ = 0;
};

bool isOneOf(std::string_view name, auto& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t lineEnd = std::min(text.find('\n'), text.size());
  std::string error;
  std::vector<KeyToken> keys =
      parseKeyList(text.substr(0, lineEnd), error).value_or(std::vector<KeyToken>{});
  if (keys.size() > kMostKeys) keys.resize(kMostKeys);
  Tick latestKey = 0;
  for (KeyToken& key : keys)
    if (key.at != kNever) latestKey = std::max(latestKey, key.at %= kLatestKey);
  text = text.substr(std::min(lineEnd + 1, text.size()));

  // The folder: the script, the given files, the demo's pictures for those not given.
  std::map<std::string_view, std::string_view> files;
  constexpr std::string_view kMarker = "#FILE ";
  std::size_t next = text.find(kMarker);
  files["DATA"] = text.substr(0, next);
  while (next != std::string_view::npos) {
    std::string_view part = text.substr(next + kMarker.size());
    next = part.find(kMarker);
    std::string_view file = part.substr(0, next);
    if (next != std::string_view::npos) next += text.size() - part.size();
    std::size_t nameEnd = std::min(file.find('\n'), file.size());
    std::string_view name = file.substr(0, nameEnd);
    // Only the courseware's own names: nothing is written anywhere else.
    if (isOneOf(name, kPictureNames) || isOneOf(name, kModuleNames))
      files[name] = file.substr(std::min(nameEnd + 1, file.size()));
  }
  // Only what differs from the last input is written again: fewer writes, more runs.
  static std::map<std::string_view, std::string> written;
  const std::filesystem::path& folder = fuzz::scratchFolder();
  auto lay = [&](std::string_view name, std::optional<std::string_view> content) {
    auto last = written.find(name);
    if (!content) {
      if (last == written.end()) return;
      std::filesystem::remove(folder / name);
      written.erase(last);
    } else if (last == written.end() || last->second != *content) {
      fuzz::writeFile(folder / name, *content);
      written[name] = std::string(*content);
    }
  };
  for (std::string_view name : kPictureNames)
    lay(name, files.count(name) ? files[name] : std::string_view(demoPictures().at(name)));
  for (std::string_view name : kModuleNames)
    lay(name, files.count(name) ? std::optional(files[name]) : std::nullopt);
  lay("DATA", files["DATA"]);

  Recorder recorder;
  WatchingHost host(keys, recorder);
  ProgramEnd end;
  {
    Machine machine(host, folder);
    Courseware cw(machine);
    end = runCourseware(cw);
    if (end.kind != ProgramEnd::Kind::Idle)
      fuzz::require(machine.dos.openCount() == 0, "the end of the program closes every file");
  }
  // Past the last key, every stretch without a key (of empty polls, or of no polls) is cut at
  // the idle limit.
  const Tick bound = latestKey + (keys.size() + 2) * 2 * kIdleLimit;
  fuzz::require(host.now() <= bound, "the run ends within its idle limit",
                std::to_string(host.now()) + " > " + std::to_string(bound));
  if (end.kind == ProgramEnd::Kind::Fatal)
    fuzz::require(!end.message.empty() && end.status > 1, "a fatal report has its message");
  return 0;
}
