#include "host/sdl/window_thread.h"

#include <algorithm>
#include <utility>

#include "host/sdl/quiet_stderr.h"

namespace tupix {

namespace {

// The events the program reads; the rest stay with the window's thread.
bool forProgram(Uint32 type) {
  switch (type) {
    case SDL_QUIT:
    case SDL_WINDOWEVENT:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::unique_ptr<WindowThread> WindowThread::open(int scale, bool fullscreen,
                                                 const std::optional<WindowPlace>& place,
                                                 std::string& error) {
  std::unique_ptr<WindowThread> window(new WindowThread());
  WindowThread* self = window.get();
  window->thread_ =
      std::thread([self, scale, fullscreen, place] { self->serve(scale, fullscreen, place); });
  std::unique_lock<std::mutex> lock(window->mutex_);
  window->changed_.wait(lock, [self] { return self->state_ != State::Opening; });
  if (window->state_ == State::Open) return window;
  error = window->openError_;
  return nullptr;  // the thread has ended; the destructor joins it
}

WindowThread::~WindowThread() {
  if (thread_.joinable()) thread_.join();
}

bool WindowThread::close(std::unique_ptr<WindowThread> window, WindowPlace* place) {
  if (!window) return true;
  {
    std::lock_guard<std::mutex> lock(window->mutex_);
    window->stop_ = true;
  }
  window->wait_->wake();
  std::unique_lock<std::mutex> lock(window->mutex_);
  WindowThread* self = window.get();
  window->changed_.wait(lock, [self] { return self->state_ == State::Closed || self->lost_; });
  if (window->lost_) {
    lock.unlock();
    window->thread_.detach();
    (void)window.release();
    return false;
  }
  if (place) *place = window->closedAt_;
  return true;  // the destructor joins the thread, which has done its work
}

void WindowThread::show(const Frame& frame) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = frame;  // into the buffer of an earlier frame
    framePending_ = true;
  }
  wait_->wake();
}

void WindowThread::setTitle(std::string title) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    titles_.push_back(std::move(title));
  }
  wait_->wake();
}

void WindowThread::toggleFullscreen() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++fullscreenToggles_;
  }
  wait_->wake();
}

void WindowThread::showCaption(std::string text, std::chrono::milliseconds lasting) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    captions_.push_back(Caption{std::move(text), lasting});
  }
  wait_->wake();
}

void WindowThread::showPanel(std::vector<std::string> lines) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    panel_ = std::move(lines);
  }
  wait_->wake();
}

void WindowThread::setClipboardText(std::string text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    clipboard_ = std::move(text);
  }
  wait_->wake();
}

bool WindowThread::updateOverlay(std::vector<Caption> captions,
                                 std::optional<std::vector<std::string>> panel) {
  Overlay before = overlay_;
  Time now = std::chrono::steady_clock::now();
  for (Caption& caption : captions) {
    if (caption.lasting.count() > 0) {
      passingCaption_ = std::move(caption.text);
      captionEnd_ = now + caption.lasting;
    } else {
      standingCaption_ = std::move(caption.text);
    }
  }
  if (panel) overlay_.panel = std::move(*panel);
  if (captionEnd_ <= now) {
    passingCaption_.clear();
    captionEnd_ = kNoDeadline;
  }
  overlay_.caption = passingCaption_.empty() ? standingCaption_ : passingCaption_;
  return !(overlay_ == before);
}

int WindowThread::untilCaptionEnds() const {
  if (captionEnd_ == kNoDeadline) return -1;
  auto left =
      std::chrono::ceil<std::chrono::milliseconds>(captionEnd_ - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

std::vector<SDL_Event> WindowThread::takeEvents() {
  std::vector<SDL_Event> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  taken.swap(events_);
  return taken;
}

void WindowThread::waitForEvents(Time deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return !events_.empty() || woken_ || lost_; };
  if (deadline == kNoDeadline)
    changed_.wait(lock, ready);
  else
    changed_.wait_until(lock, deadline, ready);
  woken_ = false;
}

void WindowThread::wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  woken_ = true;
  changed_.notify_all();
}

bool WindowThread::lost() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lost_;
}

std::string WindowThread::lostReason() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lostReason_;
}

// Called on the window's thread, maybe from inside the window system's call that found the
// loss. The mutex is never held around a call into the window system, so this cannot wait for
// the thread it runs on.
void WindowThread::loseWindow(const std::string& reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lost_) return;
  lost_ = true;
  lostReason_ = reason;
  changed_.notify_all();
}

bool WindowThread::openWindow(int scale, bool fullscreen, const std::optional<WindowPlace>& place,
                              std::string& error) {
  {
    QuietStderr quiet;
    // The program takes its signals itself (SignalWatch).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = std::string("no display for the window (") + SDL_GetError() + ")";
      return false;
    }
  }
  // Where no display answers, SDL falls back on drivers that draw into memory: a window
  // nobody can see.
  std::string driver = SDL_GetCurrentVideoDriver();
  if (driver == "offscreen" || driver == "dummy") {
    SDL_Quit();
    error = "no display for the window";
    return false;
  }
  display_ = WindowDisplay::open(scale, fullscreen, place, error);
  if (!display_) {
    SDL_Quit();
    return false;
  }
  refreshRate_ = display_->refreshRate();
  // The PC has no mouse: its movements need not wake anybody.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL})
    SDL_EventState(type, SDL_IGNORE);
  wait_ = EventWait::forWindow(display_->window(),
                               [this](const std::string& reason) { loseWindow(reason); });
  SDL_StartTextInput();
  return true;
}

void WindowThread::serve(int scale, bool fullscreen, std::optional<WindowPlace> place) {
  std::string error;
  bool opened = openWindow(scale, fullscreen, place, error);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = opened ? State::Open : State::Failed;
    openError_ = error;
    changed_.notify_all();
  }
  if (!opened) {
    SDL_TLSCleanup();  // SDL keeps its error text per thread, and this one ends here
    return;
  }
  while (true) {
    std::vector<std::string> titles;
    int toggles = 0;
    bool frame = false;
    bool stop = false;
    bool lost = false;
    std::vector<Caption> captions;
    std::optional<std::vector<std::string>> panel;
    std::optional<std::string> clipboard;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      titles.swap(titles_);
      toggles = std::exchange(fullscreenToggles_, 0);
      captions.swap(captions_);
      panel.swap(panel_);
      clipboard.swap(clipboard_);
      if (framePending_) std::swap(showing_, pending_);
      frame = std::exchange(framePending_, false);
      stop = stop_;
      lost = lost_;
    }
    // After a loss nothing more goes into the window system: only the end is awaited.
    if (lost) {
      if (stop) break;
      wait_->wait(-1);
      continue;
    }
    for (const std::string& title : titles) display_->setTitle(title.c_str());
    for (; toggles > 0; --toggles) display_->toggleFullscreen();
    // SDL answers other programs' requests for it as it pumps the window's events.
    if (clipboard) SDL_SetClipboardText(clipboard->c_str());
    if (updateOverlay(std::move(captions), std::move(panel))) {
      display_->setOverlay(overlay_);
      frame = frame || frameShown_;  // the last frame again, with the overlay
    }
    if (frame) display_->show(showing_);
    frameShown_ = frameShown_ || frame;
    if (stop) break;
    if (!wait_->lost()) forwardEvents();
    wait_->wait(untilCaptionEnds());
  }
  if (!wait_->lost()) {
    closedAt_ = display_->place();
    // In this order: the window goes while the display is open; SDL_Quit closes the display,
    // which frees the handler of a loss that was set on it; Xlib's own handlers come back only
    // after that, since a loss while closing still belongs to this program.
    display_.reset();
    SDL_Quit();
    wait_->release();
    SDL_TLSCleanup();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = State::Closed;
  changed_.notify_all();
}

void WindowThread::forwardEvents() {
  SDL_PumpEvents();
  SDL_Event batch[32];
  int count = 0;
  while ((count = SDL_PeepEvents(batch, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    std::vector<SDL_Event> kept;
    for (int k = 0; k < count; ++k) {
      const SDL_Event& event = batch[k];
      if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
      if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
          event.type == SDL_RENDER_DEVICE_RESET)
        display_->windowChanged();
      if (forProgram(event.type)) kept.push_back(event);
    }
    if (kept.empty()) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    events_.insert(events_.end(), kept.begin(), kept.end());
    changed_.notify_all();
  }
}

}  // namespace tupix
