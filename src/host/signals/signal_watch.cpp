#include "host/signals/signal_watch.h"

#include <pthread.h>

namespace tupix {

SignalWatch::SignalWatch(EndRequest& request) {
  sigemptyset(&signals_);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&signals_, number);
    stopSignal_ = number;
  }
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  if (stopSignal_ != 0) thread_ = std::thread([this, &request] { watch(request); });
}

// Stopped, not released: a signal that comes while the program closes must not kill it before
// it has given its exit status.
SignalWatch::~SignalWatch() {
  stop();
}

void SignalWatch::release() {
  stop();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void SignalWatch::stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  pthread_kill(thread_.native_handle(), stopSignal_);
  thread_.join();
}

void SignalWatch::watch(EndRequest& request) {
  while (true) {
    int number = 0;
    if (sigwait(&signals_, &number) != 0) continue;
    // The signal that stop() sends is the last one taken.
    if (stopping_) return;
    request.request();
  }
}

}  // namespace tupix
