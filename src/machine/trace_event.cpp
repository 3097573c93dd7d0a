/*
 * Writes a trace event as text: its word, then its fields, each after a space. formatTraceEvent
 * visits the variant, and overloading picks the fields function for the type it holds, so a new
 * event type needs an overload of its own.
 */
#include "machine/trace_event.h"

#include <charconv>

namespace tupix {

namespace {

void field(std::string& text, long long number) {
  char digits[24];
  auto [end, problem] = std::to_chars(digits, digits + sizeof digits, number);
  (void)problem;  // 20 digits and a sign always fit
  text += ' ';
  // to_chars writes no closing zero, so the end it returns bounds the digits.
  text.append(digits, end);
}

void field(std::string& text, std::string_view word) {
  text += ' ';
  text += word;
}

// Each event's fields after its word.
void fields(std::string&, const trace::Wait&) {}
void fields(std::string&, const trace::Idle&) {}
void fields(std::string& text, const trace::Mode& e) {
  field(text, e.mode);
}
void fields(std::string& text, const trace::Dump& e) {
  field(text, e.number);
}
void fields(std::string& text, const trace::Exit& e) {
  field(text, e.status);
}
void fields(std::string& text, const trace::HandOver& e) {
  field(text, e.module);
}
void fields(std::string& text, const trace::Fatal& e) {
  field(text, e.message);
}

void fields(std::string& text, const trace::Tone& e) {
  field(text, e.frequency);
  field(text, e.ticks);
}

void fields(std::string& text, const trace::Put& e) {
  field(text, e.x);
  field(text, e.y);
  field(text, e.picture);
  field(text, e.action == trace::Put::Action::Pset ? "pset" : "xor");
}

// The bytes in two-digit lower-case hex, comma-separated: "2b", "00,3b".
void fields(std::string& text, const trace::Key& e) {
  constexpr char kDigits[] = "0123456789abcdef";
  text += ' ';
  for (std::size_t i = 0; i < e.bytes.size(); ++i) {
    // Where char is signed, a byte above 7Fh would shift to a negative index; as unsigned, E0h
    // gives 'e' and '0'.
    const auto byte = static_cast<unsigned char>(e.bytes[i]);
    if (i > 0) text += ',';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
}

}  // namespace

void formatTraceEvent(const TraceEvent& event, std::string& text) {
  // The old text is replaced, not extended, so a caller can reuse one string for many events.
  text.clear();
  std::visit(
      [&](const auto& e) {
        text += e.kWord;
        fields(text, e);
      },
      event);
}

std::string traceText(const TraceEvent& event) {
  std::string text;
  formatTraceEvent(event, text);
  return text;
}

}  // namespace tupix
