// The command line as GNU programs take it, besides the forms every script already uses.
#include "host/cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli/options.h"

namespace tupix {
namespace {

TEST(GnuCommandLine, AValueMayFollowAsTheNextArgumentAndLettersStandForHelpAndVersion) {
  std::string error;
  std::optional<Options> options =
      parseOptions({"--video", "none", "--scale", "2", "--keys", "space @5:enter", "--trace", "-",
                    "--dump", "out", "--wav", "a.wav", "--idle-limit", "7", "-hV"},
                   error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->video, Options::Video::None);
  EXPECT_EQ(options->scale, 2);
  ASSERT_EQ(options->keys.size(), 2u);
  EXPECT_EQ(options->keys[1].at, 5u);
  EXPECT_EQ(options->tracePath, "-");  // a value, though it starts with "-"
  EXPECT_EQ(options->dumpFolder, "out");
  EXPECT_EQ(options->wavPath, "a.wav");
  EXPECT_EQ(options->idleLimit, 7u);
  EXPECT_TRUE(options->help);
  EXPECT_TRUE(options->version);

  options = parseOptions({"-V", "--mute", "--"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->version);
  EXPECT_FALSE(options->help);
}

TEST(GnuCommandLine, RefusalsOfTheNewFormsNameWhatWasWritten) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::string unknown = ": unknown option (tupix --help lists the options)";
  const std::string second = ": one courseware folder at most (see tupix --help)";
  const Case cases[] = {
      // Long names are written whole: a shortened one would change meaning as options come.
      {{"--vid=none"}, "--vid" + unknown},
      {{"--mu"}, "--mu" + unknown},
      {{"--v"}, "--v" + unknown},
      {{"--mu=1"}, "--mu" + unknown},
      {{"--video=none", "--ke"}, "--ke" + unknown},
      {{"-x"}, "-x" + unknown},
      {{"-hx"}, "-x" + unknown},
      {{"-h=1"}, "-=" + unknown},
      {{"--video=none", "--keys"}, "--keys: needs a value (--keys=...)"},
      {{"--video", "--mute"}, "--video: must be window or none"},
      // One argument that is no option is the folder; after "--" every argument is one.
      {{"chemistry", "physics"}, "physics" + second},
      {{"--", "chemistry", "--mute"}, "--mute" + second},
      // The first refusal is told, in the order given.
      {{"chemistry", "--bogus", "physics"}, "--bogus" + unknown},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseOptions(c.arguments, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(GnuCommandLine, ItemsComeInTheirOrderWithTheirKinds) {
  static constexpr OptionName kNames[] = {{"file", 'f', true}, {"quiet", 0, false}};
  using Kind = CommandLineItem::Kind;
  std::vector<CommandLineItem> items = readCommandLine(
      {"a", "-fx", "--quiet=1", "--file", "y", "-f", "b=c", "--", "-f", "--quiet"}, kNames);
  struct Expected {
    Kind kind;
    int option;
    std::string written, value;
    std::size_t argument = 0;  // an operand's place
  };
  const Expected expected[] = {
      {Kind::Operand, -1, "a", "a", 0},
      {Kind::Option, 0, "-f", "x"},
      {Kind::NoValueTaken, 1, "--quiet", ""},
      {Kind::Option, 0, "--file", "y"},
      {Kind::Option, 0, "-f", "b=c"},
      {Kind::Operand, -1, "-f", "-f", 8},
      {Kind::Operand, -1, "--quiet", "--quiet", 9},
  };
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].kind, expected[i].kind) << i;
    EXPECT_EQ(items[i].option, expected[i].option) << i;
    EXPECT_EQ(items[i].written, expected[i].written) << i;
    EXPECT_EQ(items[i].value, expected[i].value) << i;
    if (items[i].kind == Kind::Operand) {
      EXPECT_EQ(items[i].argument, expected[i].argument) << i;
    }
  }
  // A letter that takes a value, given none at the end.
  items = readCommandLine({"-f"}, kNames);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, Kind::MissingValue);
  EXPECT_EQ(items[0].written, "-f");
}

}  // namespace
}  // namespace tupix
