#include "host/keys/key_script.h"

#include <gtest/gtest.h>

#include <string>

#include "support/harness.h"

namespace tupix {
namespace {

// The characters in the buffer, in order.
std::string drain(KeyboardBuffer& keys) {
  std::string out;
  while (std::optional<Keystroke> key = keys.pop()) out += static_cast<char>(key->character);
  return out;
}

TEST(KeyScript, AWindowTypesWhatIsDueAtEachLook) {
  struct Case {
    std::string_view list;
    Tick now;
    bool atPoll;
    std::string typed;
  };
  const Case cases[] = {
      {"a b", 0, true, "a"},            // untimed keys one a poll
      {"a b", 0, false, ""},            // and only at a poll
      {"@5:a @9:b c", 9, false, "ab"},  // every timed key whose tick has come
      {"@5:a @9:b c", 9, true, "ab"},   // a poll that got timed keys types no untimed one
      {"@5:a b @6:c", 7, true, "a"},    // an untimed key holds back the keys after it
      {"@5:a", 4, true, ""},
  };
  for (const Case& c : cases) {
    KeyScript script(harness::keys(c.list));
    KeyboardBuffer keys;
    std::size_t refused = 0;
    EXPECT_EQ(script.typeDue(keys, c.now, c.atPoll, refused), c.typed.size()) << c.list;
    EXPECT_EQ(drain(keys), c.typed) << c.list;
    EXPECT_EQ(refused, 0u);
  }
}

TEST(KeyScript, AFullBufferRefusesKeysButTheListMovesOn) {
  std::string list;
  for (int i = 0; i < 17; ++i) list += "@1:x ";
  list += "ctrl-break";
  KeyScript script(harness::keys(list));
  KeyboardBuffer keys;
  std::size_t refused = 0;
  EXPECT_EQ(script.typeDue(keys, 1, false, refused), 17u);
  EXPECT_EQ(refused, 2u);  // the BIOS buffer holds 15
  EXPECT_EQ(script.lastTyped(), 1u);
  EXPECT_TRUE(script.dueAtPoll(1));
  EXPECT_TRUE(script.typeNext(keys, 3));  // Ctrl-Break empties the buffer and is never refused
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(script.nextTick(), kNever);
}

}  // namespace
}  // namespace tupix
