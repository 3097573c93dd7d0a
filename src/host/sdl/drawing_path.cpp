#include "host/sdl/drawing_path.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tupix {

namespace {

bool isOff(std::string_view value) {
  return value == "0" || value == "false" || value == "software";
}

// A device node that Mesa's or NVIDIA's hardware drivers draw through, open to this user.
bool canReachGpu() {
  if (::access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 && ::access(entry.path().c_str(), R_OK | W_OK) == 0)
      return true;
  }
  return false;
}

}  // namespace

DrawingPath choosePath(const char* renderDriver, const char* framebufferAcceleration,
                       std::string_view videoDriver, const std::function<bool()>& hardwareGl) {
  if (renderDriver && *renderDriver)
    return isOff(renderDriver) ? DrawingPath::Surface : DrawingPath::Renderer;
  if (framebufferAcceleration && *framebufferAcceleration)
    return isOff(framebufferAcceleration) ? DrawingPath::Surface : DrawingPath::Renderer;
  if (videoDriver != "x11") return DrawingPath::Renderer;
  return hardwareGl() ? DrawingPath::Renderer : DrawingPath::Surface;
}

bool x11HasHardwareGl(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  // Direct rendering passes file descriptors: only over a local socket.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) !=
          0 ||
      address.ss_family != AF_UNIX)
    return false;
  if (!canReachGpu()) return false;
  // Xlib as SDL loaded it, looked up at run time: the build links Xlib only for the event wait,
  // and only where Xlib is new enough for that (TUPIX_X11), while this check serves every build.
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(::dlsym(xlib, "XQueryExtension"));
  bool direct = false;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (query && query(display, extension, &opcode, &event, &error)) {
      direct = true;
      break;
    }
  }
  ::dlclose(xlib);
  return direct;
#else
  (void)window;
  return false;
#endif
}

}  // namespace tupix
