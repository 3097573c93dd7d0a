/*
 * Turns the command line into ScriptToolOptions, or ends the run early with a message and an exit
 * status. The parsed items are taken in order, and the first one that is refused, or that asks for
 * help or the version, settles the outcome. Rules that concern the command as a whole, such as the
 * file being required, are checked after the last item.
 */
#include "script_options.h"

#include <cstdio>

#include "host/cli/command_line.h"
#include "host/text/escaped.h"

namespace tupix {

const char* const kScriptToolUsage =
    "usage: tupix-script [--pages DIR] FILE\n"
    "       tupix-script --convert OUT FILE\n"
    "       tupix-script -h|--help | -V|--version\n"
    "Checks an introduction script by running the courseware's viewer on it, paging with \"+\"\n"
    "and \"-\" from every page it reaches: every line's kind and code, where the pages wait,\n"
    "every line that would end the program, text runs that scroll the text area, back paging\n"
    "into a page, the places of the animated scene and of the end, the lines no page reaches,\n"
    "the string space it takes, and line ends or text the viewer reads otherwise than meant\n"
    "(a line feed alone, UTF-8). Each finding says the rule and what to change.\n"
    "  --pages DIR     also run the courseware in FILE's folder headless, paging with \"+\" to\n"
    "                  the end, and write a screen dump (PNG and text) of every wait into DIR\n"
    "  --convert OUT   instead of checking, write FILE in the form the viewer reads to OUT:\n"
    "                  every line ended by CR LF, UTF-8 text in code page 437; a character\n"
    "                  without a code page 437 form is written as \"?\" and listed with its\n"
    "                  line; FILE is left as it is\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n"
    "Exit status: 0 no findings, or FILE converted whole; 1 findings, or characters written\n"
    "as \"?\"; 2 the file could not be read, the pages or OUT could not be written, or a bad\n"
    "command.\n";

// An empty result means the program should exit with `status`: 0 after help or version, 2 after a
// refusal. When options are returned, `status` is left untouched, so the caller must not read it
// then.
std::optional<ScriptToolOptions> readScriptToolCommandLine(
    const std::vector<std::string>& arguments, int& status) {
  // Must stay in the order of kNames, since item.option is compared with these values.
  enum Name { Pages, Convert, Help, Version };
  static constexpr OptionName kNames[] = {
      {"pages", 0, true}, {"convert", 0, true}, {"help", 'h', false}, {"version", 'V', false}};
  constexpr int kRefused = 2;
  // Prints the argument in escaped form, the reason and the usage to stderr. Its nullopt lets a
  // caller refuse and return in one statement.
  auto refuse = [&](const std::string& written, const char* why) {
    std::fprintf(stderr, "tupix-script: %s: %s\n%s", escaped(written).c_str(), why,
                 kScriptToolUsage);
    status = kRefused;
    return std::nullopt;
  };

  ScriptToolOptions options;
  bool fileGiven = false;
  for (const CommandLineItem& item : readCommandLine(arguments, kNames)) {
    switch (item.kind) {
      case CommandLineItem::Kind::Unknown:
      case CommandLineItem::Kind::NoValueTaken:
        return refuse(item.written, "unknown or extra argument");
      case CommandLineItem::Kind::MissingValue:
        return refuse(item.written, "needs a value");
      case CommandLineItem::Kind::Operand:
        // Just one file is accepted; a second operand is refused, not taken in place of the first.
        if (fileGiven) return refuse(item.value, "unknown or extra argument");
        options.file = item.value;
        fileGiven = true;
        break;
      case CommandLineItem::Kind::Option:
        // Help goes to stdout with status 0, while refusals print the same text to stderr. Because
        // items are handled in order, an unknown option ahead of --help is still refused.
        if (item.option == Help) {
          std::fputs(kScriptToolUsage, stdout);
          status = 0;
          return std::nullopt;
        }
        if (item.option == Version) {
          std::puts("tupix-script " TUPIX_VERSION);
          status = 0;
          return std::nullopt;
        }
        // Convert and Pages are the only options left at this point, so a new entry in kNames
        // needs its own branch or it would be stored as the pages folder. If an option is
        // repeated, the last value wins.
        if (item.option == Convert)
          options.convertTo = item.value;
        else
          options.pagesFolder = item.value;
        break;
    }
  }
  if (!fileGiven) {
    std::fputs(kScriptToolUsage, stderr);
    status = kRefused;
    return std::nullopt;
  }
  // Tested after the loop so that the two options conflict in whichever order they were given.
  if (options.convertTo && options.pagesFolder)
    return refuse("--pages", "not with --convert: run it on the converted file");
  return options;
}

}  // namespace tupix
