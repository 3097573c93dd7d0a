/*
 * Checks the text that carries a RestartSession: formatting and then parsing must give back an
 * equal session, and damaged text must still yield the parts that can be read.
 */
#include "host/cli/restart_session.h"

#include <gtest/gtest.h>

namespace tupix {
namespace {

TEST(RestartSession, GoesThroughTheEnvironmentsTextAndBack) {
  const RestartSession sessions[] = {
      {},
      {WindowPlace{30, -40, 800, 500, false}, false},
      {WindowPlace{0, 0, 1000, 900, true}, true},
      {std::nullopt, true},
  };
  for (const RestartSession& session : sessions)
    EXPECT_EQ(parseRestartSession(formatRestartSession(session)), session)
        << formatRestartSession(session);
  // The loop would still pass if both directions changed together, so this pins the text itself.
  // The size comes before the position, though WindowPlace lists the position first.
  EXPECT_EQ(formatRestartSession(sessions[2]), "window=1000,900,0,0 fullscreen sound-warned");
}

TEST(RestartSession, ADamagedValueLosesOnlyWhatItCarried) {
  struct Case {
    const char* text;
    RestartSession session;
  };
  // One bad number drops the whole window, and fullscreen with it. Words after it still count, and
  // unknown words are skipped.
  const Case cases[] = {
      {"", {}},
      {"window=800,500,10", {}},
      {"window=0,500,10,10 sound-warned", {std::nullopt, true}},
      {"window=800,500,10,10x fullscreen", {}},
      {"window=99999,500,10,10", {}},
      {"fullscreen", {}},  // full screen without a window says nothing
      {"window=800,500,1,2 something-new sound-warned", {WindowPlace{1, 2, 800, 500}, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseRestartSession(c.text), c.session) << c.text;
}

}  // namespace
}  // namespace tupix
