/*
 * Checks the one-line text of the trace events, through traceText and through formatTraceEvent,
 * which writes into a string the caller keeps.
 */
#include "machine/trace_event.h"

#include <gtest/gtest.h>

namespace tupix {
namespace {

// Every event's line as the host interface documents it.
TEST(TraceEvent, EachEventsText) {
  using Action = trace::Put::Action;
  struct Case {
    TraceEvent event;
    std::string_view text;
  };
  // Key bytes are printed in hex with commas between them. The pair that starts with a zero byte
  // is given with its length, because the zero would end a plain literal.
  const Case cases[] = {
      {trace::Mode{4}, "mode 4"},
      {trace::Key{"+"}, "key 2b"},
      {trace::Key{std::string_view("\0;", 2)}, "key 00,3b"},
      {trace::Key{"\x1b\xff"}, "key 1b,ff"},
      {trace::Wait{}, "wait"},
      {trace::Tone{523, 59}, "tone 523 59"},
      {trace::Tone{0, 65535}, "tone 0 65535"},
      {trace::Put{100, -8, "B1.DAT", Action::Pset}, "put 100 -8 B1.DAT pset"},
      {trace::Put{0, 0, "SPACE.dat", Action::Xor}, "put 0 0 SPACE.dat xor"},
      {trace::Dump{12}, "dump 12"},
      {trace::HandOver{"NUMO.EXE"}, "handover NUMO.EXE"},
      {trace::Fatal{"Illegal function call"}, "fatal Illegal function call"},
      {trace::Idle{}, "idle"},
      {trace::Exit{72}, "exit 72"},
  };
  for (const Case& c : cases) EXPECT_EQ(traceText(c.event), c.text);
}

// The text is written over the previous one in the caller's storage.
TEST(TraceEvent, FormattingReusesTheText) {
  std::string text;
  formatTraceEvent(trace::HandOver{"A-LONG-MODULE-NAME.EXE"}, text);
  // The first text has 31 characters and the second 24, so the string already has room; a changed
  // address would mean a needless new allocation.
  const char* storage = text.data();
  formatTraceEvent(trace::Put{319, 199, "THIM2.B", trace::Put::Action::Pset}, text);
  EXPECT_EQ(text, "put 319 199 THIM2.B pset");
  EXPECT_EQ(text.data(), storage);
}

}  // namespace
}  // namespace tupix
