#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/run.h"
#include "host/headless/headless_host.h"
#include "host/module_exec.h"
#include "host/options.h"
#include "host/recorder.h"
#include "host/sdl/sdl_host.h"
#include "host/signal_watch.h"

namespace {

constexpr int kRefused = 2;

int refuse(const std::string& why) {
  std::fprintf(stderr, "tupix: %s\n", why.c_str());
  return kRefused;
}

// Runs the courseware on a host to its end; `prepared` sees the machine just before it starts.
tupix::ProgramEnd run(tupix::Host& host,
                      const std::function<void(tupix::Machine&)>& prepared = nullptr) {
  tupix::Machine machine(host);
  if (const char* path = std::getenv("PATH")) machine.dos.setProgramSearchPath(path);
  if (prepared) prepared(machine);
  tupix::Courseware cw(machine);
  return tupix::runCourseware(cw);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tupix;
  // First, while this is the only thread: every thread started later leaves the signals to it.
  EndRequest endRequest;
  SignalWatch signals(endRequest);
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

  Recorder recorder;
  if (options->tracePath && !recorder.openTrace(*options->tracePath, error)) return refuse(error);
  if (options->dumpFolder && !recorder.setDumpFolder(*options->dumpFolder, error))
    return refuse(error);
  if (options->wavPath && !recorder.openSound(*options->wavPath, error)) return refuse(error);

  ProgramEnd end;
  if (options->video == Options::Video::None) {
    HeadlessHost host(options->keys, options->idleLimit, recorder);
    host.endOn(endRequest);
    end = run(host);
  } else {
    SdlHost::Settings settings{options->scale, options->fullscreen, options->mute, options->keys};
    std::unique_ptr<SdlHost> host = SdlHost::open(std::move(settings), recorder, error);
    if (!host) return refuse(error + "; run with --video=none to go without a window");
    host->endOn(endRequest);
    end = run(*host, [&](Machine& machine) { host->begin(machine.cga); });
    // The window closes here, before a module takes over the process.
  }
  if (options->video == Options::Video::Window && end.kind == ProgramEnd::Kind::Fatal)
    // The window that showed the report is gone: say it where it stays readable.
    std::fprintf(stderr, "tupix: %s at address %04X:%04X\n", end.message.c_str(), end.segment,
                 end.offset);
  recorder.close();
  if (end.kind != ProgramEnd::Kind::HandOver) return end.status;
  signals.release();  // the module starts with the signal mask this program was given
  std::fprintf(stderr, "tupix: %s\n", startModule(end, arguments).c_str());
  return 1;
}
