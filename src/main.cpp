#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "flow/run.h"
#include "host/headless/headless_host.h"
#include "host/module_exec.h"
#include "host/options.h"
#include "host/recorder.h"

namespace {

constexpr int kRefused = 2;

int refuse(const std::string& why) {
  std::fprintf(stderr, "tupix: %s\n", why.c_str());
  return kRefused;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tupix;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string error;
  std::optional<Options> options = parseOptions(arguments, error);
  if (!options) return refuse(error);
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::puts("tupix " TUPIX_VERSION);
    return 0;
  }
  if (options->video == Options::Video::Window)
    return refuse("--video=window: this build has no window yet; run with --video=none");

  Recorder recorder;
  if (options->tracePath && !recorder.openTrace(*options->tracePath, error)) return refuse(error);
  if (options->dumpFolder && !recorder.setDumpFolder(*options->dumpFolder, error))
    return refuse(error);
  if (options->wavPath && !recorder.openSound(*options->wavPath, error)) return refuse(error);

  HeadlessHost host(options->keys, options->idleLimit, recorder);
  Machine machine(host);
  if (const char* path = std::getenv("PATH")) machine.dos.setProgramSearchPath(path);
  ProgramEnd end;
  {
    Courseware cw(machine);
    end = runCourseware(cw);
  }
  recorder.close();
  if (end.kind != ProgramEnd::Kind::HandOver) return end.status;
  std::fprintf(stderr, "tupix: %s\n", startModule(end, arguments).c_str());
  return 1;
}
