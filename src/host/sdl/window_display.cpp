#include "host/sdl/window_display.h"

#include <algorithm>

#include "host/sdl/drawing_path.h"
#include "host/sdl/renderer_presenter.h"
#include "host/sdl/surface_presenter.h"
#include "host/sdl/window_manager.h"

namespace tupix {

namespace {

constexpr int kUnitWidth = 320;
constexpr int kUnitHeight = 240;
constexpr int kLargestDefaultScale = 4;

int defaultScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 2;
  int scale = kLargestDefaultScale;
  while (scale > 1 && (kUnitWidth * scale > usable.w || kUnitHeight * scale > usable.h)) --scale;
  return scale;
}

std::unique_ptr<Presenter> openPresenter(SDL_Window* window, DrawingPath path) {
  if (path == DrawingPath::Surface) return SurfacePresenter::open(window);
  return RendererPresenter::open(window);
}

}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::open(int scale, bool fullscreen,
                                                   const std::optional<WindowPlace>& place,
                                                   std::string& error) {
  if (scale <= 0) scale = defaultScale();
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int width = kUnitWidth * scale, height = kUnitHeight * scale;
  if (place) {
    x = place->x;
    y = place->y;
    width = place->width;
    height = place->height;
    fullscreen = place->fullscreen;
  }
  // Hidden until the first frame; a renderer made before may replace the window underneath.
  // Full screen comes once the window is there, the way the window system allows.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  // Named only once the renderer is made: a window that others can find by its name must be
  // the one that stays, or what they send it (a close) is lost.
  SDL_Window* window = SDL_CreateWindow("", x, y, width, height, flags);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, kUnitWidth / 2, kUnitHeight / 2);
  DrawingPath path = choosePath(
      SDL_GetHint(SDL_HINT_RENDER_DRIVER), SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION),
      SDL_GetCurrentVideoDriver(), [&] { return x11HasHardwareGl(window); });
  std::unique_ptr<Presenter> presenter = openPresenter(window, path);
  // Either way draws the same picture; the other is there for when the first cannot start.
  if (!presenter)
    presenter = openPresenter(
        window, path == DrawingPath::Surface ? DrawingPath::Renderer : DrawingPath::Surface);
  if (!presenter) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  SDL_SetWindowTitle(window, "tupix");
  std::unique_ptr<WindowDisplay> display(new WindowDisplay(window, std::move(presenter)));
  if (fullscreen) display->setFullscreen(true);
  return display;
}

void WindowDisplay::show(const Frame& frame) {
  // The window appears with its first picture: a black frame before it would cost the X
  // server as much as the picture itself and show it later.
  if (!shown_) {
    SDL_ShowWindow(window_);
    shown_ = true;
    presenter_->windowChanged();
  }
  presenter_->show(frame);
}

WindowDisplay::~WindowDisplay() {
  presenter_.reset();
  SDL_DestroyWindow(window_);
}

void WindowDisplay::setFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (on) {
    windowed_ = currentPlace();
    managedFullscreen_ = fullscreenIsManaged(window_);
    SDL_Rect bounds;
    if (managedFullscreen_) {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) ==
               0) {
      // Nobody else would: SDL would take the request as done and draw a picture of the
      // display's size into the window of the old one. Without a manager the window system
      // gives a window the place it asks for, so the window covers the display itself.
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    } else {
      return;
    }
  } else if (managedFullscreen_) {
    SDL_SetWindowFullscreen(window_, 0);
  } else {
    SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  fullscreen_ = on;
  presenter_->windowChanged();
}

WindowPlace WindowDisplay::currentPlace() const {
  WindowPlace place;
  SDL_GetWindowPosition(window_, &place.x, &place.y);
  SDL_GetWindowSize(window_, &place.width, &place.height);
  // A window manager puts the frame where a window asks to be: the frame is what is kept.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
    place.x -= left;
    place.y -= top;
  }
  return place;
}

WindowPlace WindowDisplay::place() const {
  WindowPlace place = fullscreen_ ? windowed_ : currentPlace();
  place.fullscreen = fullscreen_;
  return place;
}

int WindowDisplay::refreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

}  // namespace tupix
