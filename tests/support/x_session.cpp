/*
 * Runs an X server as a child process for a test, finds and acts on the windows there, and turns
 * image data into RGB bytes. start() hands the server's pid and display name to a VirtualDisplay,
 * and stop(), which the destructor also calls, ends and reaps that process. The window calls each
 * open their own connection by that name and close it on return, so no X state is kept between
 * them; the id that findWindow() gives is what the others take. parsePpm() and readPng() need no
 * display and fill the same Picture layout.
 */
#include "support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <thread>

#include "support/child.h"

namespace tupix::harness {

std::unique_ptr<VirtualDisplay> VirtualDisplay::start(int width, int height, std::string& why) {
  if (!onPath("Xvfb")) {
    why = "Xvfb is not installed";
    return nullptr;
  }
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    why = "no pipe";
    return nullptr;
  }
  // The server picks a free display and writes its number to the pipe once it is ready; only
  // the end it writes to is passed on.
  ::fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
  ChildCommand command;
  command.argv = {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                  std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                  // Without it the server resets whenever its last client leaves, and refuses the
                  // next one meanwhile.
                  "-noreset"};
  command.output = command.errors = "/dev/null";
  command.defaultSignals = true;
  pid_t server = startChild(command);
  if (server < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    why = "Xvfb could not be started";
    return nullptr;
  }
  ::close(pipeFds[1]);
  std::string number;
  // The wait ends in one of three ways: a newline completes the number, the deadline passes, or
  // read() meets the end of the pipe because the server exited. The last can only happen because
  // this process closed its own copy of the write end above.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd ready{pipeFds[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the loop condition, so the deadline is looked
    // at about every 100 ms even when the server stays silent.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char c;
    if (::read(pipeFds[0], &c, 1) != 1) break;
    number += c;
  }
  ::close(pipeFds[0]);
  // Digits without a newline may be half a number, so they count as a failed start. The child is
  // reaped as well as killed, or it would stay as a zombie.
  if (number.find('\n') == std::string::npos) {
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    why = "Xvfb did not start";
    return nullptr;
  }
  // Reading one byte at a time stops at the first newline, so it is the last character: "7\n"
  // becomes the display name ":7".
  number.pop_back();
  return std::unique_ptr<VirtualDisplay>(new VirtualDisplay(server, ":" + number));
}

VirtualDisplay::~VirtualDisplay() {
  stop();
}

void VirtualDisplay::stop() {
  // After the first call server_ is -1, which makes a later stop() or the destructor do nothing.
  // The guard matters because kill() with pid -1 signals every process it may reach.
  if (server_ <= 0) return;
  ::kill(server_, SIGTERM);
  ::waitpid(server_, nullptr, 0);
  server_ = -1;
}

namespace {

// A connection of the test's own to the server, for one request.
struct Connection {
  // XOpenDisplay gives null when the server cannot be reached, so callers test `display` before
  // they use it. The error handler belongs to the whole process and stays set after the connection
  // closes.
  explicit Connection(const std::string& name) : display(XOpenDisplay(name.c_str())) {
    // A window that is gone already is the test's business, not a reason to end the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
  Display* display;
};

}  // namespace

bool VirtualDisplay::destroyWindow(std::uint64_t window) const {
  Connection connection(name_);
  if (!connection.display) return false;
  XDestroyWindow(connection.display, static_cast<Window>(window));
  // XSync sends the queued request and waits until the server has handled it, so the window is
  // gone when this returns. The result only says that the server was reached; a bad window id ends
  // in the silent error handler.
  XSync(connection.display, False);
  return true;
}

bool VirtualDisplay::disconnectClientOf(std::uint64_t window) const {
  Connection connection(name_);
  if (!connection.display) return false;
  XKillClient(connection.display, static_cast<XID>(window));
  XSync(connection.display, False);
  return true;
}

namespace {

// The process that says it made the window, or 0.
pid_t ownerOf(Display* display, Window window) {
  // With only-if-exists True, None means that no client has ever named this property on the
  // server, so no window can carry it.
  Atom property = XInternAtom(display, "_NET_WM_PID", True);
  if (property == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  // One 32-bit item is asked for, but Xlib hands format 32 data back as an array of unsigned long,
  // even where that is 64 bits wide; hence the cast below.
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && format == 32 && count == 1)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

}  // namespace

std::optional<std::uint64_t> VirtualDisplay::findWindow(const std::string& prefix, bool shownOnly,
                                                        std::chrono::milliseconds timeout,
                                                        pid_t owner) const {
  Connection connection(name_);
  if (!connection.display) return std::nullopt;
  Display* display = connection.display;
  std::optional<std::uint64_t> found;
  auto search = [&] {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Only direct children of the root are listed, so windows nested deeper are not found.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
      return false;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      // A window can vanish between the listing and this call; it is skipped and the search goes
      // on.
      if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
      if (shownOnly && attributes.map_state != IsViewable) continue;
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name) {
        if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0 &&
            (owner == 0 || ownerOf(display, children[i]) == owner))
          found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found.has_value();
  };
  // A window that is not shown yet may be one that lives for a moment: it is looked for often.
  auto interval = std::chrono::milliseconds(shownOnly ? 20 : 1);
  // The search runs before the clock is read, so a timeout of zero still looks once.
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!search() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(interval);
  return found;
}

bool VirtualDisplay::closeWindow(std::uint64_t window) const {
  Connection connection(name_);
  Display* display = connection.display;
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask and no propagation, the event goes to the client that created the
  // window. A nonzero status means it was sent, not that the client has closed the window.
  Status sent = XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event);
  XSync(display, False);
  return sent != 0;
}

std::uint32_t Picture::at(int x, int y) const {
  // Rows are stored one after another without padding: in a picture 4 wide, pixel (1, 2) starts at
  // byte (2 * 4 + 1) * 3 = 27. Both coordinates must lie inside the picture.
  std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

std::optional<Picture> parsePpm(const std::string& data) {
  std::size_t at = 0;
  // The header: P6, width, height, maximum value, each after white space or comments.
  auto field = [&]() -> std::optional<std::string> {
    while (at < data.size()) {
      if (data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
        ++at;
      } else {
        break;
      }
    }
    std::size_t start = at;
    while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
    if (start == at) return std::nullopt;
    return data.substr(start, at - start);
  };
  // The declarators run from left to right, so each call takes the next header field. The last one
  // leaves `at` on the white space that follows the maximum value.
  std::optional<std::string> magic = field(), width = field(), height = field(), top = field();
  if (!magic || *magic != "P6" || !width || !height || !top || *top != "255") return std::nullopt;
  Picture picture;
  picture.width = std::stoi(*width);
  picture.height = std::stoi(*height);
  ++at;  // the single white space before the pixels
  std::size_t bytes = static_cast<std::size_t>(picture.width) * picture.height * 3;
  // Data cut short is refused, while bytes after the pixels are ignored.
  if (data.size() < at + bytes) return std::nullopt;
  picture.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + bytes));
  return picture;
}

std::optional<Picture> readPng(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  // The format must be set between the two read calls: the first fills in the file's own format,
  // and PNG_IMAGE_SIZE below and the second call both go by this one. The row stride of 0 then
  // packs the rows tightly, as Picture::at() expects.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

}  // namespace tupix::harness
