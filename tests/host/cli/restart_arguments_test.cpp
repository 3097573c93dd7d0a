#include "host/cli/restart_arguments.h"

#include <gtest/gtest.h>

#include "host/cli/courseware_folder.h"

namespace tupix {
namespace {

TEST(RestartArguments, TheHostSettingsGoOnWithoutTheKeysAndRecordsOfTheRun) {
  std::string error;
  std::optional<Options> options =
      parseOptions({"--video=none", "--keys=esc enter", "--trace=t.txt", "--dump=d", "--text=s.txt",
                    "--wav=s.wav", "--idle-limit=300", "--mute", "--native-modules"},
                   error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(
      restartArguments(*options),
      (std::vector<std::string>{"--video=none", "--mute", "--native-modules", "--idle-limit=300"}));

  options = parseOptions({"--scale=3", "--fullscreen"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(restartArguments(*options), (std::vector<std::string>{"--scale=3", "--fullscreen"}));
  EXPECT_TRUE(restartArguments(Options{}).empty());
}

// Given a folder, the run works there; the next run, or a module, starts there too and is given
// the folder as the absolute path the run entered (a relative one would be taken from inside).
TEST(RestartArguments, TheFolderGoesOnAbsolute) {
  const std::vector<std::string> given = {"--video", "none", "chemistry", "--trace=t.txt"};
  std::string error;
  std::optional<Options> options = parseOptions(given, error);
  ASSERT_TRUE(options) << error;
  options->folder = "/home/ada/chemistry";  // as entering the folder leaves it
  EXPECT_EQ(restartArguments(*options),
            (std::vector<std::string>{"--video=none", "--", "/home/ada/chemistry"}));
  EXPECT_EQ(argumentsInFolder(given, *options),
            (std::vector<std::string>{"--video", "none", "/home/ada/chemistry", "--trace=t.txt"}));
  options->folder.reset();
  EXPECT_EQ(argumentsInFolder(given, *options), given);
}

}  // namespace
}  // namespace tupix
