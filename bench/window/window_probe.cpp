// Watches a window on an X server, for measure_window.py. Times are milliseconds.
//
//   window_probe launch NAME [--timeout=S] -- COMMAND [ARGS...]
//     Starts COMMAND (its standard output to nowhere) and prints "pid N", then "mapped T" when
//     a top-level window whose name starts with NAME appears and "picture T" when it first
//     shows a pixel that is not black, both counted from just before the start. COMMAND is
//     left running.
//   window_probe key NAME KEYSYM [--timeout=S]
//     Types the key (an X keysym name such as KP_Add) into that window and prints "changed T",
//     the time from the key press to the window's picture changing.
//
// The window is read when the X server reports it drawn into (the DAMAGE extension), so that
// looking costs the server next to nothing; without DAMAGE it is read every 2 ms.
// Exit status 1 when the window or the picture did not come within the timeout (default 30 s).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

double now() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1e6;
}

void pause(double milliseconds) {
  timespec time{0, static_cast<long>(milliseconds * 1e6)};
  nanosleep(&time, nullptr);
}

// A window that goes away while it is looked at is an answer, not an error.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

std::string nameOf(Display* display, Window window) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || !name) return {};
  std::string result = name;
  XFree(name);
  return result;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

Window findWindow(Display* display, const std::string& prefix) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && startsWith(nameOf(display, children[i]), prefix))
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// The window's pixels, read through shared memory: a copy every millisecond or two costs the
// server little.
class Grabber {
 public:
  // Nullptr when the window is gone.
  static std::unique_ptr<Grabber> make(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
    return std::unique_ptr<Grabber>(new Grabber(display, window, attributes));
  }
  Grabber(Display* display, Window window, const XWindowAttributes& attributes)
      : display_(display), window_(window) {
    image_ = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &shm_, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height));
    shm_.shmid = shmget(
        IPC_PRIVATE,
        static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(image_->height),
        IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display, &shm_);
    XSync(display, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);
  }
  ~Grabber() {
    XShmDetach(display_, &shm_);
    XDestroyImage(image_);
    shmdt(shm_.shmaddr);
  }
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;

  bool grab() { return XShmGetImage(display_, window_, image_, 0, 0, AllPlanes); }
  std::size_t bytes() const {
    return static_cast<std::size_t>(image_->bytes_per_line) *
           static_cast<std::size_t>(image_->height);
  }
  const char* data() const { return image_->data; }
  bool anyColour() const {
    if (image_->bits_per_pixel == 32) {  // the usual case, read directly: XGetPixel is slow
      for (int y = 0; y < image_->height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            image_->data + static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line);
        for (int x = 0; x < image_->width; ++x)
          if (row[x] & 0xFFFFFF) return true;
      }
      return false;
    }
    for (int y = 0; y < image_->height; ++y)
      for (int x = 0; x < image_->width; ++x)
        if (XGetPixel(image_, x, y) & 0xFFFFFF) return true;
    return false;
  }

 private:
  Display* display_;
  Window window_;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
};

// DAMAGE, loaded at run time: its development files are not needed to build this.
class DamageWatch {
 public:
  // Nullptr when the server or the system lacks it.
  static std::unique_ptr<DamageWatch> make(Display* display) {
    void* library = dlopen("libXdamage.so.1", RTLD_LAZY);
    if (!library) return nullptr;
    auto watch = std::unique_ptr<DamageWatch>(new DamageWatch(display, library));
    using Query = Bool (*)(Display*, int*, int*);
    auto query = reinterpret_cast<Query>(dlsym(library, "XDamageQueryExtension"));
    int error = 0;
    if (!query || !watch->create_ || !watch->destroy_ ||
        !query(display, &watch->eventBase_, &error))
      return nullptr;
    return watch;
  }
  ~DamageWatch() {
    if (damage_) destroy_(display_, damage_);
  }
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;

  void watch(Window window) {
    if (damage_) destroy_(display_, damage_);
    damage_ = create_(display_, window, kRawRectangles);
  }
  bool isDamage(const XEvent& event) const { return event.type == eventBase_; }

 private:
  static constexpr int kRawRectangles = 0;
  using Create = XID (*)(Display*, Drawable, int);
  using Destroy = void (*)(Display*, XID);
  DamageWatch(Display* display, void* library)
      : display_(display),
        create_(reinterpret_cast<Create>(dlsym(library, "XDamageCreate"))),
        destroy_(reinterpret_cast<Destroy>(dlsym(library, "XDamageDestroy"))) {}

  Display* display_;
  Create create_;
  Destroy destroy_;
  int eventBase_ = 0;
  XID damage_ = 0;
};

// Sleeps until the server sends something or `milliseconds` pass.
void awaitEvent(Display* display, int milliseconds) {
  if (XPending(display)) return;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  poll(&connection, 1, milliseconds);
}

int launch(Display* display, const std::string& name, double timeout, char** command) {
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  double start = now();
  pid_t pid = fork();
  if (pid == 0) {
    int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, 1);
    execvp(command[0], command);
    _exit(127);
  }
  std::printf("pid %d\n", pid);
  std::fflush(stdout);
  // SDL may replace its window while it starts (for OpenGL): the one that counts is the one
  // that shows the picture.
  std::unique_ptr<DamageWatch> damage = DamageWatch::make(display);
  Window window = 0;
  std::vector<Window> mapped;
  std::unique_ptr<Grabber> grabber;
  bool reported = false;
  while (now() - start < timeout) {
    bool drawn = !damage;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify) mapped.push_back(event.xmap.window);
      if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
        window = 0;
        grabber.reset();
      }
      if (damage && damage->isDamage(event)) drawn = true;
    }
    // The name may be set just after the window is mapped.
    for (Window candidate : mapped) {
      if (!window && startsWith(nameOf(display, candidate), name)) {
        window = candidate;
        grabber = Grabber::make(display, window);
        if (damage) damage->watch(window);
        drawn = true;
        if (!reported) std::printf("mapped %.1f\n", now() - start);
        reported = true;
        std::fflush(stdout);
      }
    }
    mapped.clear();
    if (grabber && drawn && grabber->grab() && grabber->anyColour()) {
      std::printf("picture %.1f\n", now() - start);
      return 0;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "window_probe: %s ended before its picture appeared\n", command[0]);
      return 1;
    }
    if (damage)
      awaitEvent(display, 20);
    else
      pause(2);
  }
  std::fprintf(stderr, "window_probe: no %s within the timeout\n", window ? "picture" : "window");
  return 1;
}

int typeKey(Display* display, const std::string& name, const char* keysym, double timeout) {
  double start = now();
  Window window = 0;
  while (!(window = findWindow(display, name)) && now() - start < timeout) pause(20);
  if (!window) {
    std::fprintf(stderr, "window_probe: no window named %s\n", name.c_str());
    return 1;
  }
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
  void* xtest = dlopen("libXtst.so.6", RTLD_LAZY);
  using FakeKey = int (*)(Display*, unsigned, Bool, unsigned long);
  auto fakeKey = xtest ? reinterpret_cast<FakeKey>(dlsym(xtest, "XTestFakeKeyEvent")) : nullptr;
  if (!code || !fakeKey) {
    std::fprintf(stderr, "window_probe: cannot type %s\n", keysym);
    return 1;
  }
  // Focusing redraws the window: let that settle before looking.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  pause(300);
  std::unique_ptr<Grabber> grabber = Grabber::make(display, window);
  if (!grabber || !grabber->grab()) {
    std::fprintf(stderr, "window_probe: cannot read the window\n");
    return 1;
  }
  std::vector<char> before(grabber->data(), grabber->data() + grabber->bytes());
  std::unique_ptr<DamageWatch> damage = DamageWatch::make(display);
  if (damage) damage->watch(window);
  XSync(display, False);
  double pressed = now();
  fakeKey(display, code, True, 0);
  fakeKey(display, code, False, 0);
  XFlush(display);
  while (now() - pressed < timeout) {
    bool drawn = !damage;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (damage && damage->isDamage(event)) drawn = true;
    }
    if (drawn && grabber->grab() &&
        std::memcmp(before.data(), grabber->data(), before.size()) != 0) {
      std::printf("changed %.1f\n", now() - pressed);
      return 0;
    }
    if (damage)
      awaitEvent(display, 20);
    else
      pause(2);
  }
  std::fprintf(stderr, "window_probe: the window did not change\n");
  return 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: window_probe launch NAME [--timeout=S] -- COMMAND [ARGS...]\n"
               "       window_probe key NAME KEYSYM [--timeout=S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::string mode = argv[1], name = argv[2];
  double timeout = 30000;
  int next = 3;
  const char* keysym = nullptr;
  if (mode == "key") {
    if (argc < 4) return usage();
    keysym = argv[next++];
  }
  for (; next < argc && std::strncmp(argv[next], "--timeout=", 10) == 0; ++next)
    timeout = std::atof(argv[next] + 10) * 1000;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_probe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignoreErrors);
  if (mode == "launch") {
    if (next >= argc || std::strcmp(argv[next], "--") != 0 || next + 1 >= argc) return usage();
    return launch(display, name, timeout, argv + next + 1);
  }
  if (mode == "key") return typeKey(display, name, keysym, timeout);
  return usage();
}
