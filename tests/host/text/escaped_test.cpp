#include "host/text/escaped.h"

#include <gtest/gtest.h>

namespace tupix {
namespace {

TEST(Escaped, PrintableTextStaysAndEverythingElseIsShownAsBytes) {
  struct Case {
    std::string_view given;
    std::string_view shown;
  };
  const Case cases[] = {
      {"plain @1300:+ ~", "plain @1300:+ ~"},
      {"\x1b[31mred", "\\x1B[31mred"},  // no escape sequence reaches the terminal
      {std::string_view("a\0b\tc\n\x7f", 7), "a\\x00b\\x09c\\x0A\\x7F"},
      {"back\\slash", "back\\\\slash"},  // so that \x.. in the input stays readable
      {"\xc3\xa9t\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82",
       "\xc3\xa9t\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x99\x82"},
      {"\xff\xfe", "\\xFF\\xFE"},                    // not UTF-8
      {"\xc3", "\\xC3"},                             // cut short
      {"\xc3(", "\\xC3("},                           // a lead byte without its continuation
      {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xc2\x9b"
       "2J",
       "\\xC2\\x9B2J"},          // C1 control: CSI on some terminals
      {"\xc2\xa0", "\xc2\xa0"},  // the first printable character past C1
  };
  for (const Case& c : cases) EXPECT_EQ(escaped(c.given), c.shown) << c.shown;
}

}  // namespace
}  // namespace tupix
