#include "flow/line_value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "services/fatal_error.h"

namespace tupix {

namespace {

// The platform's double precision reaches just below 2^127 and down to 2^-128.
constexpr double kLargest = 0x1p127;
constexpr double kSmallest = 0x1p-128;
// Far beyond any number a 255-character line can scale back into range.
constexpr int kExponentLimit = 9999;

constexpr std::uint32_t kWordLimit = 0xFFFF;

// Reads a line character by character, skipping blanks, with letters in upper case.
class NumberText {
 public:
  explicit NumberText(std::string_view text) : text_(text) {}

  // The next character that counts, or 0 at the end.
  char peek() {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    if (at_ == text_.size()) return '\0';
    char c = text_[at_];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  void take() { ++at_; }

 private:
  static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

  std::string_view text_;
  std::size_t at_ = 0;
};

int digitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// &H, &O or & and the digits: a 16-bit word, read as two's complement.
std::optional<double> readBased(NumberText& in) {
  int base = 8;
  if (in.peek() == 'H') {
    base = 16;
    in.take();
  } else if (in.peek() == 'O') {
    in.take();
  }
  std::uint32_t word = 0;
  for (int digit; (digit = digitValue(in.peek(), base)) >= 0; in.take()) {
    word = word * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    if (word > kWordLimit) return std::nullopt;
  }
  return word > 0x7FFF ? static_cast<double>(word) - 65536.0 : static_cast<double>(word);
}

std::optional<double> readDecimal(NumberText& in) {
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.take();
  }
  std::string whole, fraction;
  bool point = false;
  for (char c = in.peek();; c = in.peek()) {
    if (c >= '0' && c <= '9') {
      (point ? fraction : whole) += c;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    in.take();
  }
  int exponent = 0;
  char c = in.peek();
  if (c == 'E' || c == 'D') {
    in.take();
    bool negativeExponent = false;
    if (in.peek() == '+' || in.peek() == '-') {
      negativeExponent = in.peek() == '-';
      in.take();
    }
    for (c = in.peek(); c >= '0' && c <= '9'; c = in.peek()) {
      exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
      in.take();
    }
    if (negativeExponent) exponent = -exponent;
  }
  // A type mark (%, # or !) may follow; it changes nothing and the reading ends anyway.

  std::size_t firstWhole = whole.find_first_not_of('0');
  std::size_t firstFraction = fraction.find_first_not_of('0');
  if (firstWhole == std::string::npos && firstFraction == std::string::npos) return 0.0;

  // The digits as one whole number scaled by a power of ten: no decimal point, so no locale
  // can read it otherwise, and strtod rounds correctly on every platform we build for.
  std::string text =
      whole + fraction + "e" + std::to_string(exponent - static_cast<int>(fraction.size()));
  errno = 0;
  double value = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE) {
    // Which way it left the range: the power of ten of the first significant digit.
    int magnitude = firstWhole != std::string::npos
                        ? exponent + static_cast<int>(whole.size() - firstWhole) - 1
                        : exponent - static_cast<int>(firstFraction) - 1;
    if (magnitude < 0) return 0.0;
    return std::nullopt;
  }
  if (value > kLargest) return std::nullopt;
  if (value < kSmallest) return 0.0;
  return negative ? -value : value;
}

// Rounded halves away from zero; nothing outside 16 bits.
std::optional<std::int16_t> wholeCode(double value) {
  double rounded = std::round(value);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(rounded);
}

}  // namespace

std::optional<double> readLineValue(std::string_view line) {
  NumberText in(line);
  if (in.peek() == '&') {
    in.take();
    return readBased(in);
  }
  return readDecimal(in);
}

LineReading readLine(std::string_view line) {
  LineReading reading;
  std::optional<double> value = readLineValue(line);
  if (!value) {
    reading.kind = LineKind::Code;
    reading.fault = LineFault{ErrorCode::Overflow, at::lineValue};
    return reading;
  }
  reading.kind = lineKind(*value);
  if (reading.kind != LineKind::Code) return reading;
  std::optional<std::int16_t> code = wholeCode(*value);
  if (!code) {
    reading.fault = LineFault{ErrorCode::Overflow, at::lineCode};
    return reading;
  }
  reading.code = *code;
  if (reading.code < 0 || reading.code > 255)
    reading.fault = LineFault{ErrorCode::IllegalFunctionCall, at::dispatchCode};
  return reading;
}

double lineValue(std::string_view line) {
  std::optional<double> value = readLineValue(line);
  if (!value) fatalError(ErrorCode::Overflow, at::lineValue);
  return *value;
}

LineKind lineKind(double value) {
  if (value == 0) return LineKind::Text;
  if (value == 9) return LineKind::Clear;
  return LineKind::Code;
}

}  // namespace tupix
