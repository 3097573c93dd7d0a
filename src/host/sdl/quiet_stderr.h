#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace tupix {

// Standard error sent to nowhere for as long as this lives. Some libraries behind SDL (the
// sound system's, most loudly) print pages of diagnostics while SDL probes for a device that
// is not there; the program reports the outcome itself, in one line.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(2)) {
    int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, 2);
    if (nowhere >= 0) ::close(nowhere);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace tupix
