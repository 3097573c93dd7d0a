/*
 * Checks how the argument list of the program becomes an Options value or a refusal. Each test
 * passes arguments to parseOptions, which returns an empty optional and fills the error text when
 * it refuses. Accepted lists are checked field by field; for refused ones the message counts as
 * well, since it has to name the option or argument at fault. Some rules join several options,
 * such as those tied to the virtual clock, and hold whatever the order of the arguments.
 */
#include "host/cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tupix {
namespace {

TEST(Options, Defaults) {
  std::string error;
  std::optional<Options> options = parseOptions({}, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->video, Options::Video::Window);
  // A scale of 0 means that none was given; written out as --scale=0 it is refused.
  EXPECT_EQ(options->scale, 0);
  EXPECT_FALSE(options->fullscreen);
  EXPECT_FALSE(options->mute);
  EXPECT_TRUE(options->keys.empty());
  EXPECT_FALSE(options->tracePath);
  EXPECT_FALSE(options->dumpFolder);
  EXPECT_FALSE(options->textPath);
  EXPECT_FALSE(options->wavPath);
  EXPECT_EQ(options->idleLimit, 20000u);
}

TEST(Options, EveryOptionIsRead) {
  std::string error;
  std::optional<Options> options =
      parseOptions({"--video=none", "--scale=3", "--fullscreen", "--mute", "--keys=space @5:enter",
                    "--trace=t.log", "--dump=out", "--text=s.txt", "--wav=a.wav",
                    "--idle-limit=123", "--help", "--version"},
                   error);
  ASSERT_TRUE(options) << error;
  // No video is needed in this list: with a window, --wav and --idle-limit would be refused.
  EXPECT_EQ(options->video, Options::Video::None);
  EXPECT_EQ(options->scale, 3);
  EXPECT_TRUE(options->fullscreen);
  EXPECT_TRUE(options->mute);
  // One value holds several keys divided by spaces, and @5: sets the tick of the key behind it.
  // The size is asserted first because the next line indexes the second key.
  ASSERT_EQ(options->keys.size(), 2u);
  EXPECT_EQ(options->keys[1].at, 5u);
  EXPECT_EQ(options->tracePath, "t.log");
  EXPECT_EQ(options->dumpFolder, "out");
  EXPECT_EQ(options->textPath, "s.txt");
  EXPECT_EQ(options->wavPath, "a.wav");
  EXPECT_EQ(options->idleLimit, 123u);
  EXPECT_TRUE(options->help);
  EXPECT_TRUE(options->version);
}

TEST(Options, RefusalsNameTheOption) {
  struct Case {
    std::vector<std::string> arguments;
    std::string_view named;
  };
  // The bad idle limits come with --video=none, so that it is the number that is refused and not
  // the use of the option with a window. In the last case the later --video wins, and the message
  // names --wav although that came first.
  const Case cases[] = {
      {{"--colour"}, "--colour"},
      {{"-v"}, "-v"},
      {{"DATA", "DATA2"}, "DATA2"},
      {{"--video=sdl"}, "--video"},
      {{"--video"}, "--video"},
      {{"--video="}, "--video"},
      {{"--scale=0"}, "--scale"},
      {{"--scale=17"}, "--scale"},
      {{"--scale=2x"}, "--scale"},
      {{"--scale="}, "--scale"},
      {{"--mute=yes"}, "--mute"},
      {{"--help=1"}, "--help"},
      {{"--keys=esc bogus"}, "--keys"},
      {{"--keys"}, "--keys"},
      {{"--trace="}, "--trace"},
      {{"--dump"}, "--dump"},
      {{"--text="}, "--text"},
      {{"--video=none", "--idle-limit=-5"}, "--idle-limit"},
      {{"--video=none", "--idle-limit=lots"}, "--idle-limit"},
      {{"--video=none", "--idle-limit="}, "--idle-limit"},
      // --wav and --idle-limit belong to the virtual clock.
      {{"--wav=a.wav"}, "--wav"},
      {{"--idle-limit=10"}, "--idle-limit"},
      {{"--video=window", "--wav=a.wav"}, "--wav"},
      {{"--wav=a.wav", "--video=none", "--video=window"}, "--wav"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::string what = c.arguments.back();
    EXPECT_FALSE(parseOptions(c.arguments, error)) << what;
    EXPECT_NE(error.find(c.named), std::string::npos) << what << ": " << error;
    // The message must stay on a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << what;
  }
}

TEST(Options, AnIdleLimitBeyondWhatIsCountedIsRefused) {
  std::string error;
  std::optional<Options> options = parseOptions({"--video=none", "--idle-limit=4294967295"}, error);
  ASSERT_TRUE(options) << error;
  // The largest tick itself is still accepted; the refusals below begin one above it.
  EXPECT_EQ(options->idleLimit, kLargestTick);
  // The largest of them once made the end of idleness overflow into "never".
  for (std::string limit : {"4294967296", "18446744073709551615", "99999999999999999999999"}) {
    // The three limits are one too many for 32 bits, the largest 64-bit number and one that does
    // not fit 64 bits at all. None may wrap round to a small number that would pass.
    EXPECT_FALSE(parseOptions({"--video=none", "--idle-limit=" + limit}, error)) << limit;
    EXPECT_EQ(error, "--idle-limit: must be a number of ticks from 0 to 4294967295") << limit;
  }
}

// Bytes that a terminal could act on, or that are not plain text, appear in the message as a
// backslash, x and two hexadecimal digits. The value after the equals sign is not part of the
// name.
TEST(Options, BadNamesAreQuotedEscaped) {
  std::string error;
  EXPECT_FALSE(parseOptions({"--\x1b[31m=red"}, error));
  EXPECT_EQ(error, "--\\x1B[31m: unknown option (tupix --help lists the options)");
  EXPECT_FALSE(parseOptions({"chemistry", "\xff"}, error));
  EXPECT_EQ(error, "\\xFF: one courseware folder at most (see tupix --help)");
}

// The place is the index in the whole argument list, with options, their values and the --
// counted. In the first case none is at index 1 as the value of --video, so the folder is at 2.
// The folder is kept as written, with its tilde.
TEST(Options, TheArgumentThatIsNoOptionIsTheFolderWhereverItStands) {
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;
    std::size_t place;
  };
  for (const Case& c :
       {Case{{"--video", "none", "~/chemistry", "--mute"}, "~/chemistry", 2},
        Case{{"--mute", "--", "--keys"}, "--keys", 2}, Case{{"a=b", "--scale=2"}, "a=b", 0}}) {
    std::string error;
    std::optional<Options> options = parseOptions(c.arguments, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->folder, c.folder);
    EXPECT_EQ(options->folderArgument, c.place) << c.folder;
  }
  std::string error;
  // Without such an argument the options are still accepted and the folder is left unset.
  EXPECT_FALSE(parseOptions({"--mute"}, error)->folder);
}

// Whether the clock is virtual is known once all arguments are read, so --video=none may come
// last. A limit of 0 is the lowest allowed.
TEST(Options, VirtualClockOptionsInEitherOrder) {
  std::string error;
  EXPECT_TRUE(parseOptions({"--wav=a.wav", "--idle-limit=0", "--video=none"}, error)) << error;
}

}  // namespace
}  // namespace tupix
