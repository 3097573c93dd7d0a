/*
 * Turns the command line into an Options value, or into an error text and no value. Each argument
 * is split into name and value, matched against the known names and checked at once, and the first
 * refusal ends the parsing. Rules that join two options wait until all arguments are read, so the
 * order of the options does not matter. An option given twice keeps its last value.
 */
#include "host/options.h"

#include <charconv>

#include "host/escaped.h"

namespace tupix {

// By the tick length given here, a tick is about 1.72 ms, so 20000 ticks of idling are about 34
// seconds.
const char* const kUsage =
    "usage: tupix [--video=window|none] [--scale=N] [--fullscreen] [--mute]\n"
    "             [--keys=LIST] [--trace=FILE] [--dump=DIR] [--wav=FILE] [--idle-limit=TICKS]\n"
    "             [--help] [--version]\n"
    "Runs the courseware in the current directory (DATA, the picture files, the modules).\n"
    "  --video=window   a window with sound on the real clock (the default)\n"
    "  --video=none     no window: a virtual clock, keys only from --keys\n"
    "  --scale=N        window size as a multiple of the 4:3 picture\n"
    "  --fullscreen     start in full screen (Alt+Enter toggles)\n"
    "  --mute           no sound; timing unchanged\n"
    "  --keys=LIST      keys to type: esc enter space tab backspace f1..f10 up down left right\n"
    "                   home end pgup pgdn ins del ctrl-break ctrl-a..ctrl-z or one character;\n"
    "                   @TICK:KEY types at a tick (1 tick = 2048/1193180 s)\n"
    "  --trace=FILE     write the event log\n"
    "  --dump=DIR       write a screen dump (PNG and text) at every wait and at the end\n"
    "  --wav=FILE       with --video=none: write the speaker's sound as a WAV file\n"
    "  --idle-limit=N   with --video=none: end after N ticks of waiting, or of running without\n"
    "                   looking at the keyboard, with no keys left (default 20000)\n"
    "Exit status: 0, or 4 when an output could not be written; 2 for a refused command line;\n"
    "after a fatal error its number.\n";

namespace {

// from_chars stops at the first character that does not belong to the number, so the end is
// checked too: "3x" reads 3, leaves "x" and is refused. A number too large for the type comes back
// as an error code.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
  if (text.empty()) return false;
  auto [rest, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  return problem == std::errc() && rest == text.data() + text.size();
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  bool idleLimitGiven = false;
  for (const std::string& argument : arguments) {
    std::string_view text = argument;
    // Only the first '=' splits: "--trace=a=b" has the value "a=b". Without one, substr takes the
    // whole argument as the name.
    std::size_t equals = text.find('=');
    std::string_view name = text.substr(0, equals);
    bool hasValue = equals != std::string_view::npos;
    std::string_view value = hasValue ? text.substr(equals + 1) : std::string_view{};
    // Stores the message and gives nullopt, so `return refuse(...)` ends the whole parse with no
    // Options.
    auto refuse = [&](std::string_view why) {
      error = escaped(name) + ": " + std::string(why);
      return std::nullopt;
    };
    // False when a value is attached, even an empty one: "--mute=1" and "--mute=" are both
    // refused.
    auto flag = [&](bool& target) {
      if (hasValue) return false;
      target = true;
      return true;
    };

    if (name == "--help" || name == "--version" || name == "--fullscreen" || name == "--mute") {
      // The condition above lets just four names in, so the last arm can only mean --fullscreen.
      bool& target = name == "--help"      ? options.help
                     : name == "--version" ? options.version
                     : name == "--mute"    ? options.mute
                                           : options.fullscreen;
      if (!flag(target)) return refuse("takes no value");
    } else if (!hasValue) {
      // A known option without its value gets a more exact message than an unknown one. The
      // branches after this one can count on an '=' having been there, though the value may be
      // empty.
      if (name.substr(0, 2) == "--" &&
          (name == "--video" || name == "--scale" || name == "--keys" || name == "--trace" ||
           name == "--dump" || name == "--wav" || name == "--idle-limit"))
        return refuse("needs a value (" + escaped(name) + "=...)");
      return refuse("unknown option");
    } else if (name == "--video") {
      if (value == "window")
        options.video = Options::Video::Window;
      else if (value == "none")
        options.video = Options::Video::None;
      else
        return refuse("must be window or none");
    } else if (name == "--scale") {
      // The number is parsed straight into `options`; one out of range, such as 17, goes no
      // further, since a refusal drops the whole object.
      if (!parseNumber(value, options.scale) || options.scale < 1 || options.scale > 16)
        return refuse("must be a whole number from 1 to 16");
    } else if (name == "--keys") {
      std::string why;
      std::optional<std::vector<KeyToken>> keys = parseKeyList(value, why);
      if (!keys) return refuse(why);
      options.keys = std::move(*keys);
    } else if (name == "--trace" || name == "--dump" || name == "--wav") {
      if (value.empty()) return refuse("needs a file name");
      std::optional<std::string>& target = name == "--trace"  ? options.tracePath
                                           : name == "--dump" ? options.dumpFolder
                                                              : options.wavPath;
      target = std::string(value);
    } else if (name == "--idle-limit") {
      if (!parseNumber(value, options.idleLimit) || options.idleLimit > kLargestTick)
        return refuse("must be a number of ticks from 0 to " + std::to_string(kLargestTick));
      // Noted separately, because a limit equal to the default could not be told from one that was
      // not given.
      idleLimitGiven = true;
    } else {
      return refuse("unknown option");
    }
  }
  // Checked after the loop so that "--wav=a.wav --video=none" is accepted although the mode comes
  // second.
  if (options.video == Options::Video::Window) {
    if (options.wavPath) {
      error = "--wav: only with --video=none";
      return std::nullopt;
    }
    if (idleLimitGiven) {
      error = "--idle-limit: only with --video=none";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace tupix
