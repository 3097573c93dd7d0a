#pragma once

#include <span>
#include <string>
#include <vector>

namespace tupix {

// One option a program takes: its long name (without "--"), a letter for the short form (0 for
// none) and whether it takes a value ("--name=VALUE", "--name VALUE", "-x VALUE").
struct OptionName {
  const char* name;
  char letter;
  bool takesValue;
};

// What a command line holds, in the order given. `option` is the index in the table; `written`
// is how the option was written, up to any "=" ("--video", "-h"), to name it in a message.
struct CommandLineItem {
  enum class Kind {
    Option,        // a known option, with its value when it takes one
    Operand,       // an argument that is no option (every argument after "--" is one)
    Unknown,       // an option not in the table, or a long name shortened
    MissingValue,  // an option that takes a value, given none
    NoValueTaken,  // "--name=VALUE" for an option that takes none
  };
  Kind kind;
  int option = -1;
  std::string written;
  std::string value;         // the option's value, or the operand
  std::size_t argument = 0;  // an operand's place among the arguments
};

// Reads a command line (without the program's name) as GNU programs do, with getopt_long.
// Long names must be written whole: a shortened one would change meaning as options are added.
std::vector<CommandLineItem> readCommandLine(const std::vector<std::string>& arguments,
                                             std::span<const OptionName> options);

}  // namespace tupix
