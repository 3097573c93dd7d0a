#include "host/sdl/window_manager.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

namespace tupix {

bool fullscreenIsManaged(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // Xlib as SDL loaded it, looked up at run time, as for the drawing path.
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  using Sync = int (*)(Display*, Bool);
  auto internAtom = reinterpret_cast<InternAtom>(::dlsym(xlib, "XInternAtom"));
  auto getProperty = reinterpret_cast<GetProperty>(::dlsym(xlib, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(::dlsym(xlib, "XFree"));
  auto setErrorHandler = reinterpret_cast<SetErrorHandler>(::dlsym(xlib, "XSetErrorHandler"));
  auto sync = reinterpret_cast<Sync>(::dlsym(xlib, "XSync"));
  bool managed = true;
  if (internAtom && getProperty && release && setErrorHandler && sync) {
    // The window named may be gone: that error answers the question, and is nobody else's. Only
    // this thread talks to the display, so the handler is this check's for its duration.
    sync(display, False);
    XErrorHandler previous = setErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // A running manager names a window of its own on the root window, and that window names
    // itself; a name left behind by a manager that has ended names a window that is gone.
    Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto supportingWindow = [&](Window on) -> Window {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      Window found = None;
      if (getProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                      &data) == Success &&
          data && type == XA_WINDOW && format == 32 && count == 1)
        found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
      if (data) release(data);
      return found;
    };
    Window manager = supportingWindow(DefaultRootWindow(display));
    managed = manager != None && supportingWindow(manager) == manager;
    sync(display, False);
    setErrorHandler(previous);
  }
  ::dlclose(xlib);
  return managed;
#else
  (void)window;
  return true;
#endif
}

}  // namespace tupix
