#pragma once

#include "machine/types.h"

namespace tupix {

// Work that the fast timer tick does in the background. It is run lazily: asked to catch up
// whenever anyone looks at the machine, it does everything that fell due up to that tick, at the
// ticks where it fell due, and says when it will next change by itself.
class TickHandler {
 public:
  virtual void catchUp(Tick now) = 0;
  // The tick of its next change of its own accord; kNever when nothing is pending.
  virtual Tick nextChange() const = 0;

 protected:
  ~TickHandler() = default;
};

// Channel 0 of the 8253 and its interrupt. At its normal rate nothing of the program hangs on
// it; a program that needs the sequencer tick speeds it up and hooks its handler, and puts the
// normal rate and handling back when done.
class Timer {
 public:
  void hook(TickHandler& handler) { handler_ = &handler; }
  void unhook() { handler_ = nullptr; }
  bool fast() const { return handler_ != nullptr; }

  void catchUp(Tick now) {
    if (handler_) handler_->catchUp(now);
  }
  Tick nextChange() const { return handler_ ? handler_->nextChange() : kNever; }

 private:
  TickHandler* handler_ = nullptr;
};

}  // namespace tupix
