/*
 * Writes parsed options back as arguments that parseOptions accepts, leaving out settings that
 * have their default value.
 */
#include "host/cli/restart_arguments.h"

namespace tupix {

std::vector<std::string> restartArguments(const Options& options) {
  // Comparing with a fresh Options keeps this in step when a default changes.
  const Options defaults;
  std::vector<std::string> arguments;
  if (options.video == Options::Video::None) arguments.push_back("--video=none");
  if (options.scale != defaults.scale)
    arguments.push_back("--scale=" + std::to_string(options.scale));
  if (options.fullscreen) arguments.push_back("--fullscreen");
  if (options.mute) arguments.push_back("--mute");
  if (options.nativeModules) arguments.push_back("--native-modules");
  // parseOptions takes an idle limit only with --video=none, which was added above in that case.
  if (options.idleLimit != defaults.idleLimit)
    arguments.push_back("--idle-limit=" + std::to_string(options.idleLimit));
  // The folder as the run entered it, absolute: the next run starts there too.
  if (options.folder) {
    arguments.push_back("--");
    arguments.push_back(*options.folder);
  }
  return arguments;
}

}  // namespace tupix
