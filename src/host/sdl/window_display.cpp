#include "host/sdl/window_display.h"

#include "host/sdl/drawing_path.h"
#include "host/sdl/renderer_presenter.h"
#include "host/sdl/surface_presenter.h"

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

std::unique_ptr<WindowDisplay> WindowDisplay::open(int scale, bool fullscreen, std::string& error) {
  if (scale <= 0) scale = defaultScale();
  // Hidden until the first frame; a renderer made before may replace the window underneath.
  Uint32 flags =
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Named only once the renderer is made: a window that others can find by its name must be
  // the one that stays, or what they send it (a close) is lost.
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kUnitWidth * scale, kUnitHeight * scale, flags);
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
  return std::unique_ptr<WindowDisplay>(new WindowDisplay(window, std::move(presenter)));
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

void WindowDisplay::toggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  presenter_->windowChanged();
}

int WindowDisplay::refreshRate() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return 60;
  return mode.refresh_rate;
}

}  // namespace tupix
