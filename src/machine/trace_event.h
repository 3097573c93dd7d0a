#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace tupix {

// The events of a run's trace, each with its fields. A line of the trace is the tick, a blank
// and the event's text: its word, then each field after a blank. Text fields are views of the
// caller's data, valid while the event is being traced.
namespace trace {

struct Mode {  // a BIOS display mode was selected
  static constexpr std::string_view kWord = "mode";
  int mode;
};
struct Key {  // the keyboard service returned these bytes
  static constexpr std::string_view kWord = "key";
  std::string_view bytes;
};
struct Wait {  // the program polls an empty keyboard with something new since its last poll
  static constexpr std::string_view kWord = "wait";
};
struct Tone {  // the sequencer starts a tone (0 Hz: silent)
  static constexpr std::string_view kWord = "tone";
  unsigned frequency;
  unsigned ticks;
};
struct Put {  // a picture was drawn, loaded from the file `picture`
  static constexpr std::string_view kWord = "put";
  enum class Action { Pset, Xor };
  int x;
  int y;
  std::string_view picture;
  Action action;
};
struct Dump {  // screen dump `number` was written
  static constexpr std::string_view kWord = "dump";
  int number;
};
struct HandOver {  // the hand-over starts this module file
  static constexpr std::string_view kWord = "handover";
  std::string_view module;
};
struct Fatal {  // a fatal error was reported
  static constexpr std::string_view kWord = "fatal";
  std::string_view message;
};
struct Idle {  // the host ended the run at its idle limit
  static constexpr std::string_view kWord = "idle";
};
struct Exit {  // the program ends with this status
  static constexpr std::string_view kWord = "exit";
  int status;
};

}  // namespace trace

using TraceEvent =
    std::variant<trace::Mode, trace::Key, trace::Wait, trace::Tone, trace::Put, trace::Dump,
                 trace::HandOver, trace::Fatal, trace::Idle, trace::Exit>;

// The event's text, without its tick, written into `text`. Its storage is reused: once it has
// grown to the longest event, formatting allocates nothing (pictures are traced on the
// animation's clock).
void formatTraceEvent(const TraceEvent& event, std::string& text);
std::string traceText(const TraceEvent& event);

}  // namespace tupix
