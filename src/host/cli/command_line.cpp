#include "host/cli/command_line.h"

#include <getopt.h>

#include <string_view>

namespace tupix {

namespace {

// getopt_long reports an option by a number: its letter, or one past every byte for an option
// with a long name only.
constexpr int kLongOnly = 256;

int optionCode(std::span<const OptionName> options, std::size_t index) {
  return options[index].letter ? static_cast<unsigned char>(options[index].letter)
                               : kLongOnly + static_cast<int>(index);
}

int indexOfCode(std::span<const OptionName> options, int code) {
  for (std::size_t i = 0; i < options.size(); ++i)
    if (optionCode(options, i) == code) return static_cast<int>(i);
  return -1;
}

std::string upToEquals(std::string_view argument) {
  return std::string(argument.substr(0, argument.find('=')));
}

}  // namespace

std::vector<CommandLineItem> readCommandLine(const std::vector<std::string>& arguments,
                                             std::span<const OptionName> options) {
  // "-": operands come back in place, so every item keeps its order; ":": no messages of
  // getopt's own, and a missing value told apart.
  std::string letters = "-:";
  std::vector<option> table;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].letter) {
      letters += options[i].letter;
      if (options[i].takesValue) letters += ':';
    }
    table.push_back({options[i].name, options[i].takesValue ? required_argument : no_argument,
                     nullptr, optionCode(options, i)});
  }
  table.push_back({nullptr, 0, nullptr, 0});

  // getopt_long may reorder its copy; the caller's arguments stay as they are.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  std::string name = "tupix";
  argv.push_back(name.data());
  for (std::string& copy : copies) argv.push_back(copy.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;

  std::vector<CommandLineItem> items;
  optind = 0;  // starts getopt afresh, for every command line read
  opterr = 0;
  for (;;) {
    const int at = optind == 0 ? 1 : optind;  // where a long option, always whole, is read
    int longIndex = -1;
    const int code = getopt_long(argc, argv.data(), letters.c_str(), table.data(), &longIndex);
    if (code == -1) break;
    // A long option is always a whole argument; a letter may stand in a group ("-hV").
    const bool isLong = code != 1 && std::string_view(argv[at]).substr(0, 2) == "--";
    const int letter = code == '?' || code == ':' ? optopt : code;
    std::string written =
        isLong ? upToEquals(argv[at]) : std::string{'-', static_cast<char>(letter)};

    // getopt_long takes a shortened long name for the option it starts; here it is unknown.
    auto named = [&](int index) {
      return index >= 0 && (!isLong || written == std::string("--") + options[index].name);
    };
    if (code == 1) {
      // In order ("-"), an operand is the argument just read.
      items.push_back({CommandLineItem::Kind::Operand, -1, upToEquals(optarg), optarg,
                       static_cast<std::size_t>(optind - 2)});
    } else if (code == '?' || code == ':') {
      const int index = optopt == 0 ? -1 : indexOfCode(options, optopt);
      const CommandLineItem::Kind kind = !named(index) ? CommandLineItem::Kind::Unknown
                                         : code == ':' ? CommandLineItem::Kind::MissingValue
                                                       : CommandLineItem::Kind::NoValueTaken;
      items.push_back({kind, named(index) ? index : -1, written, ""});
    } else {
      const int index = indexOfCode(options, code);
      if (named(index))
        items.push_back({CommandLineItem::Kind::Option, index, written, optarg ? optarg : ""});
      else
        items.push_back({CommandLineItem::Kind::Unknown, -1, written, ""});
    }
  }
  for (int i = optind; i < argc; ++i)
    items.push_back({CommandLineItem::Kind::Operand, -1, upToEquals(argv[i]), argv[i],
                     static_cast<std::size_t>(i - 1)});
  return items;
}

}  // namespace tupix
