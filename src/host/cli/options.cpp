/*
 * Turns the argument list into an Options value, or into one line that says why it was refused.
 * readCommandLine first splits the arguments into items; parseOptions then walks them in order,
 * dealing with operands and malformed options before it looks at the value of a known option. The
 * first refusal ends the walk. Rules that involve two options are checked after the last item,
 * when all settings are known.
 */
#include "host/cli/options.h"

#include <charconv>

#include "host/cli/command_line.h"
#include "host/text/escaped.h"

namespace tupix {

// The header's extern declaration gives this constant external linkage; a const pointer at
// namespace scope would otherwise be private to this file.
const char* const kUsage =
    "usage: tupix [--video=window|none] [--scale=N] [--fullscreen] [--mute] [--native-modules]\n"
    "             [--keys=LIST] [--trace=FILE] [--dump=DIR] [--text=FILE] [--wav=FILE]\n"
    "             [--idle-limit=TICKS] [-h|--help] [-V|--version] [FOLDER]\n"
    "       tupix --check [--native-modules] [FOLDER]\n"
    "Runs the courseware in FOLDER (DATA, the picture files, the modules), or in the current\n"
    "directory, as if started there; FILE and DIR are relative to where tupix is started.\n"
    "A value follows its option after \"=\" or as the next argument; \"--\" ends the options.\n"
    "  --video=window   a window with sound on the real clock (the default)\n"
    "  --video=none     no window: a virtual clock, keys only from --keys\n"
    "  --scale=N        window size as a multiple of the 4:3 picture\n"
    "  --fullscreen     start in full screen (Alt+Enter toggles)\n"
    "  --mute           no sound; timing unchanged\n"
    "  --native-modules  run modules that are programs of this computer (ELF, #! scripts)\n"
    "                   found in the courseware folder; they run with your rights\n"
    "  --keys=LIST      keys to type: esc enter space tab backspace f1..f10 up down left right\n"
    "                   home end pgup pgdn ins del ctrl-break ctrl-a..ctrl-z or one character;\n"
    "                   @TICK:KEY types at a tick (1 tick = 2048/1193180 s)\n"
    "  --trace=FILE     write the event log\n"
    "  --dump=DIR       write a screen dump (PNG and text) at every wait and at the end\n"
    "  --text=FILE      write the text on the screen at every wait and at the end\n"
    "  --wav=FILE       with --video=none: write the speaker's sound as a WAV file\n"
    "  --idle-limit=TICKS  with --video=none: end after TICKS ticks of waiting, or of running\n"
    "                   without looking at the keyboard, with no keys left (default 20000)\n"
    "  --check [FOLDER]  check every file of the courseware in FOLDER (default: the current\n"
    "                   directory) and list each: present, missing or damaged and why\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "Exit status: 0, or 4 when an output could not be written to the end; 2 for a refused\n"
    "command line, a folder or an output that cannot be used; after a fatal error its number;\n"
    "with --check, 0 when the courseware would run, else 1.\n"
    "See tupix(1) for the keys of the window and the rest.\n";

namespace {

// Accepts text only when the number uses all of it: for "12x" from_chars stops at the x, so the
// result is false although `value` is already 12. Callers must not use `value` after a failure. A
// number too large for the type fails as well, and so do leading spaces or a plus sign.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
  if (text.empty()) return false;
  auto [rest, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  return problem == std::errc() && rest == text.data() + text.size();
}

}  // namespace

// A repeated option replaces what came before: "--scale=2 --scale=3" gives 3, and a second --keys
// replaces the first list instead of adding to it. The folder is the exception, since a second one
// is refused.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  // These values are positions in kNames, because the item's table index is cast to Name below. A
  // new option must go in the same place in both lists.
  enum Name {
    Video,
    Scale,
    Fullscreen,
    Mute,
    NativeModules,
    Keys,
    Trace,
    Dump,
    Text,
    Wav,
    IdleLimit,
    Help,
    Version,
    Check
  };
  static constexpr OptionName kNames[] = {
      {"video", 0, true},
      {"scale", 0, true},
      {"fullscreen", 0, false},
      {"mute", 0, false},
      {"native-modules", 0, false},
      {"keys", 0, true},
      {"trace", 0, true},
      {"dump", 0, true},
      {"text", 0, true},
      {"wav", 0, true},
      {"idle-limit", 0, true},
      {"help", 'h', false},
      {"version", 'V', false},
      {"check", 0, false},
  };
  Options options;
  bool idleLimitGiven = false;
  const std::vector<CommandLineItem> items = readCommandLine(arguments, kNames);
  for (const CommandLineItem& item : items) {
    const std::string_view value = item.value;
    // Returns nullopt so that a case can set the error and leave parseOptions in one statement.
    // The option is escaped because it is text the user typed.
    auto refuse = [&](std::string_view why) {
      error = escaped(item.written) + ": " + std::string(why);
      return std::nullopt;
    };
    switch (item.kind) {
      case CommandLineItem::Kind::Operand:
        if (options.folder) return refuse("one courseware folder at most (see tupix --help)");
        options.folder = item.value;
        options.folderArgument = item.argument;
        // Goes on to the next item; an operand has no table index, so it must not reach the switch
        // on option names.
        continue;
      case CommandLineItem::Kind::Unknown:
        return refuse("unknown option (tupix --help lists the options)");
      case CommandLineItem::Kind::MissingValue:
        return refuse("needs a value (" + escaped(item.written) + "=...)");
      case CommandLineItem::Kind::NoValueTaken:
        return refuse("takes no value");
      case CommandLineItem::Kind::Option:
        // Leaves only this switch. Known options alone go on to the next one, so the cast there
        // gets a real table index.
        break;
    }
    switch (static_cast<Name>(item.option)) {
      case Video:
        if (value == "window")
          options.video = Options::Video::Window;
        else if (value == "none")
          options.video = Options::Video::None;
        else
          return refuse("must be window or none");
        break;
      case Scale:
        // The default 0 cannot be typed: it is below 1 and is refused like 17, so automatic sizing
        // is had only by leaving the option out.
        if (!parseNumber(value, options.scale) || options.scale < 1 || options.scale > 16)
          return refuse("must be a whole number from 1 to 16");
        break;
      case Fullscreen:
        options.fullscreen = true;
        break;
      case Mute:
        options.mute = true;
        break;
      case NativeModules:
        options.nativeModules = true;
        break;
      case Keys: {
        std::string why;
        std::optional<std::vector<KeyToken>> keys = parseKeyList(value, why);
        if (!keys) return refuse(why);
        options.keys = std::move(*keys);
        break;
      }
      case Trace:
      case Dump:
      case Text:
      case Wav: {
        // Stops "--trace=" from storing a path that is set but empty, which later tests of the
        // optional would take for a real output.
        if (value.empty()) return refuse("needs a file name");
        // The four outputs share one rule and differ only in the field they fill. The last branch
        // takes whatever is not named before it, so another case label added here needs its own
        // branch.
        std::optional<std::string>& target = item.option == Trace  ? options.tracePath
                                             : item.option == Dump ? options.dumpFolder
                                             : item.option == Text ? options.textPath
                                                                   : options.wavPath;
        target = std::string(value);
        break;
      }
      case IdleLimit:
        if (!parseNumber(value, options.idleLimit) || options.idleLimit > kLargestTick)
          return refuse("must be a number of ticks from 0 to " + std::to_string(kLargestTick));
        // Kept apart from the value, because a typed "--idle-limit=20000" equals the default and
        // could not be told from an absent option.
        idleLimitGiven = true;
        break;
      case Help:
        options.help = true;
        break;
      case Version:
        options.version = true;
        break;
      case Check:
        options.check = true;
        break;
    }
  }
  // Checked after the loop so that order does not matter: in "--wav=a.wav --video=none" the video
  // setting is still Window when --wav is read. The check also applies beside --help, --version
  // and --check.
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
