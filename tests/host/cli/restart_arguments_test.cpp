#include "host/cli/restart_arguments.h"

#include <gtest/gtest.h>

namespace tupix {
namespace {

TEST(RestartArguments, TheHostSettingsGoOnWithoutTheKeysAndRecordsOfTheRun) {
  std::string error;
  std::optional<Options> options =
      parseOptions({"--video=none", "--keys=esc enter", "--trace=t.txt", "--dump=d", "--wav=s.wav",
                    "--idle-limit=300", "--mute", "--native-modules"},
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

}  // namespace
}  // namespace tupix
