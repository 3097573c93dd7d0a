#pragma once

#include <signal.h>

#include <atomic>
#include <thread>

#include "host/signals/end_request.h"

namespace tupix {

// SIGINT, SIGTERM and SIGHUP end the program as Exit does, whenever they come. They are blocked
// in every thread and taken by a thread of this watch's own, which turns them into an end
// request: no handler interrupts the program anywhere, and none sets a flag that only a later
// event would notice. One that the program was started with ignored (nohup, a background job
// of a script) stays ignored.
class SignalWatch {
 public:
  // Blocks the signals in the calling thread, and so in every thread it starts from then on:
  // made first thing in main, before any other thread exists.
  explicit SignalWatch(EndRequest& request);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Stops watching and gives the calling thread its signal mask of before, as a program that
  // replaces this one must find it. A signal that comes after this acts as it would anywhere.
  void release();
  // The signal mask the program was started with: the one a child process should start with.
  const sigset_t& startMask() const { return previous_; }

 private:
  void watch(EndRequest& request);
  void stop();

  sigset_t signals_;
  int stopSignal_ = 0;  // one of them, sent to the thread to stop it; 0: none is watched
  sigset_t previous_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace tupix
