#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace tupix {

// A request from outside the program (a signal) to end it as Exit does. Hosts look at it where
// they wait; whoever made a host sleep gives the way to wake it. Thread-safe.
class EndRequest {
 public:
  // The first request wakes the host; later ones change nothing.
  void request() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (requested_.exchange(true)) return;
    if (wake_) wake_();
  }
  bool requested() const { return requested_.load(); }

  // `wake` makes the host's current or next wait return; it runs on the requesting thread, at
  // once when the request came before. Empty: nobody to wake (the host is going away).
  void setWake(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
    if (wake_ && requested_) wake_();
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> requested_{false};
  std::function<void()> wake_;
};

}  // namespace tupix
