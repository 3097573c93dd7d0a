#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "flow/run.h"
#include "folder_check.h"
#include "host/cli/courseware_folder.h"
#include "host/cli/fatal_echo.h"
#include "host/cli/options.h"
#include "host/cli/restart_arguments.h"
#include "host/cli/restart_session.h"
#include "host/headless/headless_host.h"
#include "host/modules/dosbox/dos_runner.h"
#include "host/modules/module_exec.h"
#include "host/modules/module_policy.h"
#include "host/record/recorder.h"
#include "host/sdl/sdl_host.h"
#include "host/signals/signal_watch.h"
#include "host/text/escaped.h"

namespace {

constexpr int kRefused = 2;
// The status of a run that ended well but could not write an output it was asked for.
constexpr int kOutputLost = 4;

int refuse(const std::string& why) {
  std::fprintf(stderr, "tupix: %s\n", why.c_str());
  return kRefused;
}

// --check: every file of the courseware folder, one a line.
int checkFolder(const tupix::Options& options) {
  std::filesystem::path folder = options.folder.value_or(".");
  std::error_code problem;
  if (!std::filesystem::is_directory(folder, problem))
    return refuse("--check: " + tupix::escaped(folder.string()) + ": " +
                  (problem ? problem.message() : std::string("not a folder")));
  return tupix::checkFolder(folder, options.nativeModules, stdout);
}

// Runs the courseware on a host to its end.
tupix::ProgramEnd run(tupix::Host& host) {
  tupix::Machine machine(host);
  tupix::Courseware cw(machine);
  cw.platform.setAdviser(tupix::folderAdviser(machine.dos.directory()));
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
  if (options->check) return checkFolder(*options);

  if (!enterCoursewareFolder(*options, error)) return refuse(error);

  Recorder recorder;
  if ((options->tracePath && !recorder.openTrace(*options->tracePath, error)) ||
      (options->dumpFolder && !recorder.setDumpFolder(*options->dumpFolder, error)) ||
      (options->textPath && !recorder.openText(*options->textPath, error)) ||
      (options->wavPath && !recorder.openSound(*options->wavPath, error))) {
    recorder.abandon();  // a refused run leaves no empty trace behind
    return refuse(error);
  }

  // Module programs, and the DOS emulator for DOS ones, come from the search path.
  const char* searchPath = std::getenv("PATH");
  ModulePolicy modules(searchPath ? searchPath : "", options->nativeModules);
  ProgramEnd end;
  // Set when the window system went away under the window: a thread of the window may be
  // inside one of its calls for good, so the process leaves with _exit, without the atexit
  // handlers of the libraries behind the window, which would call into it again.
  bool windowAbandoned = false;
  // The window as it was, for this program's start of itself.
  std::optional<RestartSession> session;
  auto leave = [&](int status) {
    if (!windowAbandoned) return status;
    std::fflush(nullptr);
    ::_exit(status);
  };
  if (options->video == Options::Video::None) {
    HeadlessHost host(options->keys, options->idleLimit, recorder, std::move(modules));
    host.endOn(endRequest);
    end = run(host);
    repeatFatalReport(end);  // the report's screen is gone with the run
  } else {
    SdlHost::Settings settings{options->scale, options->fullscreen, options->mute, options->keys,
                               takeRestartSession()};
    std::unique_ptr<SdlHost> host =
        SdlHost::open(std::move(settings), recorder, std::move(modules), error);
    if (!host) return refuse(error + "; run with --video=none to go without a window");
    host->endOn(endRequest);
    end = run(*host);
    host->holdFatalEnd();
    // The window closes here, before a module takes over the process.
    windowAbandoned = !host->close();
    session = host->sessionForRestart();
  }
  tellAdvice(end);
  recorder.close();
  if (end.kind != ProgramEnd::Kind::HandOver)
    return leave(end.status == 0 && recorder.failed() ? kOutputLost : end.status);
  if (end.module.kind == ModuleRoute::Kind::DosEmulator) {
    // DOSBox runs the module as a child: this program is still here when the module hands
    // over to TUPIX.EXE, which is this program again.
    DosRunEnd dos = runDosModule(end.module.emulator, end.modulePath.filename().string(),
                                 signals.startMask(), endRequest);
    if (!dos.problem.empty()) std::fprintf(stderr, "tupix: %s\n", dos.problem.c_str());
    if (dos.endRequested || dos.outcome.kind != DosOutcome::Kind::HandedBack)
      return leave(dos.status);
    end.module.kind = ModuleRoute::Kind::ThisProgram;
  }
  signals.release();  // the next program starts with the signal mask this program was given
  if (session && end.module.kind == ModuleRoute::Kind::ThisProgram) offerRestartSession(*session);
  std::string failure = end.module.kind == ModuleRoute::Kind::ThisProgram
                            ? restartThisProgram(restartArguments(*options))
                            : startModule(end, argumentsInFolder(arguments, *options));
  std::fprintf(stderr, "tupix: %s\n", failure.c_str());
  return leave(1);
}
