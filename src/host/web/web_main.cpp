// The program in a web page: the page calls these functions (page/main.js), and the run
// calls back into the page through the page bridge.

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flow/run.h"
#include "host/courseware/end_advice.h"
#include "host/modules/dosbox/guard_program.h"
#include "host/modules/dosbox/session_files.h"
#include "host/web/dom_keys.h"
#include "host/web/module_display.h"
#include "host/web/module_keys.h"
#include "host/web/page_bridge.h"
#include "host/web/web_host.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "machine/timing.h"

namespace {

using tupix::ProgramEnd;

const char* kindName(ProgramEnd::Kind kind) {
  switch (kind) {
    case ProgramEnd::Kind::Exit:
      return "exit";
    case ProgramEnd::Kind::Fatal:
      return "fatal";
    case ProgramEnd::Kind::HandOver:
      return "handover";
    case ProgramEnd::Kind::Idle:
      return "idle";
  }
  return "exit";
}

const char* routeName(const tupix::ModuleRoute& route) {
  switch (route.kind) {
    case tupix::ModuleRoute::Kind::ThisProgram:
      return "program";
    case tupix::ModuleRoute::Kind::DosEmulator:
      return "dos";
    default:
      return "host";
  }
}

tupix::WebHost& hostOf(void* host) {
  return *static_cast<tupix::WebHost*>(host);
}

}  // namespace

// Bits of tupix_run's `flags`.
constexpr int kRunMuted = 1;
constexpr int kRunReportEvents = 2;

extern "C" {

// The numbers the page and the program must agree on, as JSON: the page asks for them once the
// program is loaded, so that they are written only here.
EMSCRIPTEN_KEEPALIVE const char* tupix_page_constants() {
  static const std::string constants =
      "{\"sampleRate\":" + std::to_string(tupix::kSampleRate) +
      ",\"modifiers\":{\"shift\":" + std::to_string(tupix::kDomShift) +
      ",\"ctrl\":" + std::to_string(tupix::kDomCtrl) +
      ",\"alt\":" + std::to_string(tupix::kDomAlt) +
      ",\"meta\":" + std::to_string(tupix::kDomMeta) +
      ",\"altGraph\":" + std::to_string(tupix::kDomAltGraph) +
      ",\"numLock\":" + std::to_string(tupix::kDomNumLock) +
      "},\"run\":{\"muted\":" + std::to_string(kRunMuted) +
      ",\"reportEvents\":" + std::to_string(kRunReportEvents) + "},\"dos\":{\"batch\":\"" +
      tupix::kSessionBatchFile + "\",\"guard\":\"" + tupix::kGuardFile + "\",\"handBack\":\"" +
      tupix::kHandBackMark + "\"}}";
  return constants.c_str();
}

// Runs the courseware in `folder` of the page's file system to its end, which the page is
// told; returns the exit status. `name` is the folder as the user knows it (empty when the page
// does not know it). The page runs one at a time.
EMSCRIPTEN_KEEPALIVE int tupix_run(const char* folder, const char* name, int flags) {
  tupix::WebHost::Settings settings;
  settings.mute = (flags & kRunMuted) != 0;
  settings.reportEvents = (flags & kRunReportEvents) != 0;
  tupix::WebHost host(settings);
  tupix::Machine machine(host, folder);
  tupix::Courseware cw(machine);
  tupix::AdviceContext context{folder, *name ? name : "the folder you chose",
                               "the page's own demo courseware comes back when the page is "
                               "loaded again",
                               nullptr};
  cw.platform.setAdviser(
      [&context](const ProgramEnd& end) { return tupix::endAdvice(end, context); });
  ProgramEnd end = tupix::runCourseware(cw);
  std::string report = end.kind == ProgramEnd::Kind::Fatal ? end.report() : std::string();
  tupix::page::ended(kindName(end.kind), end.status, end.moduleName, routeName(end.module), report,
                     end.advice);
  return end.status;
}

EMSCRIPTEN_KEEPALIVE int tupix_key_event(void* host, int down, const char* code, const char* key,
                                         std::uint32_t modifiers, int repeat) {
  return hostOf(host).keyEvent(down != 0, code, key, modifiers, repeat != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tupix_resized(void* host, int width, int height) {
  hostOf(host).resized(width, height);
}

// The page's audio output asks for the speaker's samples that have become final (they come
// through the bridge's playSamples); 1 while a stream is under way.
EMSCRIPTEN_KEEPALIVE int tupix_sound_pump(void* host) {
  return hostOf(host).pumpSound() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tupix_toggle_mute(void* host) {
  hostOf(host).toggleMute();
}

// The page wants the run over (to start another courseware): it ends at its next wait.
EMSCRIPTEN_KEEPALIVE void tupix_stop(void* host) {
  hostOf(host).stop();
}

EMSCRIPTEN_KEEPALIVE void tupix_screenshot(void* host) {
  hostOf(host).screenshot();
}

// The text on the screen now, as UTF-8 lines each ended by a line feed (empty when the screen
// shows none): what Ctrl+C copies. The page frees it.
EMSCRIPTEN_KEEPALIVE char* tupix_screen_text(void* host) {
  std::string text = hostOf(host).screenText();
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// ---- A DOS module in the page's emulator, once the run has handed over ----

// The batch file of the module's session: it ends by writing `marker` and the module's status
// to the emulator's standard output, which the page watches. The page frees the text.
EMSCRIPTEN_KEEPALIVE char* tupix_dos_batch(const char* marker) {
  std::string batch = tupix::sessionBatch({"echo " + std::string(marker ? marker : "") + " %S%"});
  char* text = static_cast<char*>(std::malloc(batch.size() + 1));
  if (text) std::memcpy(text, batch.c_str(), batch.size() + 1);
  return text;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* tupix_dos_guard(int* size) {
  *size = static_cast<int>(tupix::kGuardProgram.size());
  return tupix::kGuardProgram.data();
}

struct ModuleView {
  tupix::ModuleDisplay display;
  tupix::ModuleKeyboard keyboard;
};

EMSCRIPTEN_KEEPALIVE void* tupix_module_open() {
  return new ModuleView;
}

EMSCRIPTEN_KEEPALIVE void tupix_module_close(void* view) {
  delete static_cast<ModuleView*>(view);
}

EMSCRIPTEN_KEEPALIVE void tupix_module_resized(void* view, int width, int height) {
  static_cast<ModuleView*>(view)->display.resized(width, height);
}

EMSCRIPTEN_KEEPALIVE void tupix_module_frame(void* view, const std::uint8_t* pixels, int width,
                                             int height, int bytesPerPixel) {
  static_cast<ModuleView*>(view)->display.frame(pixels, width, height, bytesPerPixel);
}

EMSCRIPTEN_KEEPALIVE void tupix_module_screenshot(void* view) {
  static_cast<ModuleView*>(view)->display.screenshot();
}

// A key event while the module runs: the emulator's number of the key to press or release
// (positive), one of the page's own actions (-1 full screen, -2 screenshot, -3 sound), or 0.
EMSCRIPTEN_KEEPALIVE int tupix_module_key(void* view, int down, const char* code, const char* key,
                                          std::uint32_t modifiers, int repeat) {
  tupix::ModuleKeyboard::Meaning meaning =
      static_cast<ModuleView*>(view)->keyboard.event(down != 0, code, key, modifiers, repeat != 0);
  switch (meaning.action) {
    case tupix::HostAction::ToggleFullscreen:
      return -1;
    case tupix::HostAction::Screenshot:
      return -2;
    case tupix::HostAction::ToggleMute:
      return -3;
    case tupix::HostAction::CopyText:  // the module's key (ModuleKeyboard)
    case tupix::HostAction::None:
      break;
  }
  return meaning.emulatorKey;
}

}  // extern "C"
