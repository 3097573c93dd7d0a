/*
 * Checks how a script line is read as a number and what follows from that number. The same lines
 * go through readLineValue, which answers nothing beyond the range, and lineValue, which ends the
 * program there, so the two are held to one range. readLine adds the rounding to a whole code and
 * reports overflow as a fault, while lineKind sorts by the value before rounding.
 */
#include "flow/line_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "machine/program_end.h"

namespace tupix {
namespace {

using namespace std::string_literals;

// The exit status of the fatal error that `f` ends in; 0 when it returns.
int fatalStatus(const std::function<void()>& f) {
  // Only a ProgramEnd is caught; another exception passes through and fails the test. An end of
  // the wrong kind fails the expectation but still gives its status.
  try {
    f();
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::Fatal);
    return end.status;
  }
  return 0;
}

constexpr int kOverflow = 6;

TEST(LineValue, ReadsTheNumberAtTheStart) {
  struct Case {
    std::string line;
    double value;
  };
  // The 1 stands at the 51st decimal place, so the value is 1E-51 times 1E60, or 1E9. The digits
  // alone would be too small to keep, so the range must be applied to the whole number.
  const std::string tinyMantissa = "0." + std::string(50, '0') + "1E60";  // 1E9
  for (const Case& c :
       {// No number.
        Case{"", 0}, Case{"Hello", 0}, Case{"-", 0}, Case{".", 0}, Case{"-.", 0}, Case{"E5", 0},
        Case{"   ", 0}, Case{"+-5", 0}, Case{"-&H10", 0}, Case{"0", 0}, Case{"-0", 0},
        Case{"0.000", 0},
        // Decimal form.
        Case{"1", 1}, Case{" 9", 9}, Case{"09", 9}, Case{"9.0", 9}, Case{"+9", 9}, Case{"9.2", 9.2},
        Case{"0.3", 0.3}, Case{".5", 0.5}, Case{"-.5", -0.5}, Case{"5.", 5}, Case{"-12.25", -12.25},
        // Blanks anywhere, and reading stops at what cannot continue.
        Case{"1 2", 12}, Case{"\t7\n", 7}, Case{"- 5", -5}, Case{"1 . 5", 1.5}, Case{"2 atoms", 2},
        Case{"3 moles of gas", 3}, Case{"1,000", 1}, Case{"1.5.3", 1.5}, Case{"4-5", 4},
        Case{"12abc", 12},
        // Exponents and type marks.
        Case{"1E3", 1000}, Case{"1e3", 1000}, Case{"1D3", 1000}, Case{"2.5E-1", 0.25},
        Case{"1E+2", 100}, Case{"1 E 2", 100}, Case{"1E", 1}, Case{"1E-", 1}, Case{"2 elements", 2},
        Case{"5%", 5}, Case{"5#x", 5}, Case{"5!3", 5}, Case{"1.5E2%", 150}, Case{tinyMantissa, 1e9},
        Case{"1" + std::string(45, '0') + "E-40", 1e5},
        // The edges of the range: tiny numbers are 0.
        Case{"1.7E38", 1.7e38}, Case{"-1.7E38", -1.7e38}, Case{"3E-39", 3e-39}, Case{"2E-39", 0},
        Case{"1E-400", 0}, Case{"1E-99999999999", 0},
        // Based form, 16 bits in two's complement.
        Case{"&HFFFF", -1}, Case{"&hff", 255}, Case{"&H 1 0", 16}, Case{"&H7FFF", 32767},
        Case{"&H8000", -32768}, Case{"&O17", 15}, Case{"&o17", 15}, Case{"&17", 15}, Case{"&18", 1},
        Case{"&O177777", -1}, Case{"&H", 0}, Case{"&", 0}, Case{"&HG", 0},
        Case{"&H00000000FF", 255}, Case{"&H1.5", 1}}) {
    // Compared exactly, without a tolerance. &H8000 is 32768 - 65536 = -32768, and &18 stops at
    // the 8, which is no octal digit, leaving 1.
    EXPECT_EQ(readLineValue(c.line), c.value) << '\'' << c.line << '\'';
    EXPECT_EQ(fatalStatus([&] { lineValue(c.line); }), 0) << c.line;
  }
}

TEST(LineValue, OverflowBeyondTheRange) {
  // These lie just past accepted values or far out: 1.7E38 is read but 1.8E38 is not, and &H10000
  // and &O200000 are both 65536, one more than 16 bits hold.
  for (const std::string& line :
       {"1E39"s, "-1E39"s, "1.8E38"s, "1" + std::string(39, '0'), "1E99999999999"s, "9D99"s,
        "&H10000"s, "&HFFFFF"s, "&O200000"s, "&1234567"s}) {
    EXPECT_EQ(readLineValue(line), std::nullopt) << line;
    EXPECT_EQ(fatalStatus([&] { lineValue(line); }), kOverflow) << line;
  }
}

TEST(LineCode, RoundsHalvesAwayFromZero) {
  struct Case {
    std::string line;
    int code;
  };
  for (const Case& c :
       {Case{"1", 1}, Case{"2.5", 3}, Case{"-2.5", -3}, Case{"8.5", 9}, Case{"9.2", 9},
        Case{"0.3", 0}, Case{"-0.4", 0}, Case{"0.5", 1}, Case{"-0.5", -1}, Case{"255.4", 255},
        Case{"32767.4", 32767}, Case{"-32768.4", -32768}}) {
    LineReading reading = readLine(c.line);
    EXPECT_EQ(reading.kind, LineKind::Code) << c.line;
    // Faults other than overflow are let through, since this test is about rounding alone.
    EXPECT_FALSE(reading.fault && reading.fault->error == ErrorCode::Overflow) << c.line;
    EXPECT_EQ(reading.code, c.code) << c.line;
  }
  // Rounding comes before the range check: 32767.4 becomes 32767 and fits, while 32767.5 becomes
  // 32768 and does not.
  for (const std::string& line : {"32767.5"s, "-32768.5"s, "1E10"s, "-1E30"s, "1.7E38"s}) {
    LineReading reading = readLine(line);
    ASSERT_TRUE(reading.fault) << line;
    EXPECT_EQ(static_cast<int>(reading.fault->error), kOverflow) << line;
  }
}

TEST(LineKind, ByExactValue) {
  struct Case {
    double value;
    LineKind kind;
  };
  // 9.2 and 8.9999 would both round to 9 yet stay codes; only exactly 9 clears. Likewise 0.3 is a
  // code although it rounds to 0.
  for (const Case& c :
       {Case{0, LineKind::Text}, Case{-0.0, LineKind::Text}, Case{9, LineKind::Clear},
        Case{9.2, LineKind::Code}, Case{8.9999, LineKind::Code}, Case{0.3, LineKind::Code},
        Case{-9, LineKind::Code}, Case{1, LineKind::Code}})
    EXPECT_EQ(lineKind(c.value), c.kind) << c.value;
}

}  // namespace
}  // namespace tupix
