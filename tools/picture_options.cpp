/*
 * Turns the arguments of tupix-picture into options, or settles the run on the spot with a message
 * and an exit status. The arguments are taken in order and the first one that is refused, or that
 * asks for help or the version, ends the reading. The number of files is judged only after all of
 * them have been read. `status` is written only when nullopt is returned, so a caller must look at
 * the result first.
 */
#include "picture_options.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "host/cli/command_line.h"
#include "host/text/escaped.h"

namespace tupix {

// Goes to standard output when asked for with --help, and to standard error when the number of
// files is wrong.
const char* const kPictureToolUsage =
    "usage: tupix-picture [--for NAME] [--palette 0|1] [--background N] INPUT OUTPUT\n"
    "       tupix-picture -h|--help | -V|--version\n"
    "A PNG INPUT becomes the picture file OUTPUT: every pixel takes the nearest of the four\n"
    "colours that the palette and background show (value 0 the background). Any other INPUT is\n"
    "read as a picture file and written as the PNG OUTPUT in those colours.\n"
    "  --for NAME       the file the picture is meant for (B1.DAT..B8.DAT, SPACE.dat, CART.DAT,\n"
    "                   THIM2.B): checks it against that buffer's capacity and the screen\n"
    "                   space where it is drawn, and gives the palette and background of the\n"
    "                   scene that shows it unless they are given\n"
    "  --palette 0|1    palette 0 (green, red, brown) or 1 (cyan, magenta, grey); default 1\n"
    "  --background N   background colour 0-15 (8-15 also lighten the palette); default 0\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "Exit status: 0 converted, 1 the input does not fit or cannot be read as a picture, 2 a\n"
    "file could not be read or written, or a bad command.\n";

namespace {

// The whole text must be one decimal number within the limits. "7x" fails because the parse stops
// at the x, "+7" because from_chars takes no plus sign, and a number too large for an int through
// `problem`; "-1" parses, but fails a lowest of 0.
std::optional<int> numberFrom(std::string_view text, int lowest, int highest) {
  int value = 0;
  auto [rest, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || problem != std::errc() || rest != text.data() + text.size()) return {};
  if (value < lowest || value > highest) return {};
  return value;
}

}  // namespace

std::optional<PictureToolOptions> readPictureToolCommandLine(
    const std::vector<std::string>& arguments, int& status) {
  // Keep these in the order of kNames: `item.option` is cast straight to a Name, so a row moved in
  // one list alone would set the wrong option.
  enum Name { For, Palette, Background, Help, Version };
  static constexpr OptionName kNames[] = {{"for", 0, true},
                                          {"palette", 0, true},
                                          {"background", 0, true},
                                          {"help", 'h', false},
                                          {"version", 'V', false}};
  constexpr int kRefused = 2;
  // Returns nullopt itself, so that a caller can print the message, set the status and leave in a
  // single return statement.
  auto refuse = [&](const std::string& written, const char* why) {
    std::fprintf(stderr, "tupix-picture: %s: %s\n", escaped(written).c_str(), why);
    status = kRefused;
    return std::nullopt;
  };

  PictureToolOptions options;
  std::vector<std::string> files;
  // Order decides between help and a refusal: "--help --palette 2" prints the usage with status 0,
  // while "--palette 2 --help" is refused with status 2.
  for (const CommandLineItem& item : readCommandLine(arguments, kNames)) {
    switch (item.kind) {
      case CommandLineItem::Kind::Unknown:
        return refuse(item.written, "unknown option");
      case CommandLineItem::Kind::NoValueTaken:
        return refuse(item.written, "takes no value");
      case CommandLineItem::Kind::MissingValue:
        return refuse(item.written, "needs a value");
      case CommandLineItem::Kind::Operand:
        files.push_back(item.value);
        break;
      case CommandLineItem::Kind::Option:
        switch (static_cast<Name>(item.option)) {
          case For:
            // An option given twice keeps its last value, as each one overwrites the one before.
            options.forName = item.value;
            break;
          case Palette:
            // An empty result here means a bad value and is refused, so an empty palette in the
            // returned options can only mean that none was given, which differs from palette 0.
            options.palette = numberFrom(item.value, 0, 1);
            if (!options.palette) return refuse(item.written, "must be 0 or 1");
            break;
          case Background:
            options.background = numberFrom(item.value, 0, 15);
            if (!options.background) return refuse(item.written, "must be 0 to 15");
            break;
          case Help:
            std::fputs(kPictureToolUsage, stdout);
            status = 0;
            return std::nullopt;
          case Version:
            // The two strings are joined at compile time, so TUPIX_VERSION has to be defined as a
            // string literal.
            std::puts("tupix-picture " TUPIX_VERSION);
            status = 0;
            return std::nullopt;
        }
        break;
    }
  }
  // Checked after the loop so that --help and --version work without files. The first operand is
  // the input and the second the output, wherever the options stand between them.
  if (files.size() != 2) {
    std::fputs(kPictureToolUsage, stderr);
    status = kRefused;
    return std::nullopt;
  }
  options.input = files[0];
  options.output = files[1];
  return options;
}

}  // namespace tupix
