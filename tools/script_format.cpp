/*
 * Splits a script's bytes into lines, tells how their form misleads the viewer, and rewrites them
 * in the form it reads. formFindings and convertScript work on the bytes before the first byte 26;
 * the advice on a missing "*" looks at the whole file, since the marker may stand beyond that
 * byte. Both treat a line as UTF-8 by the same test, isUtf8Text, so a line reported as UTF-8 is
 * one that conversion decodes. The functions share no state, and the lines they pass around are
 * views into the caller's bytes, which must outlive them.
 */
#include "script_format.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/text/cp437.h"

namespace tupix {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Ranges of line numbers named in one finding; the rest are counted.
constexpr std::size_t kMostRanges = 8;

std::vector<EditorLine> splitLines(std::string_view bytes) {
  std::vector<EditorLine> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    EditorLine::End end;
    std::size_t next = at + 1;
    if (bytes[at] == kCarriageReturn && next < bytes.size() && bytes[next] == kLineFeed)
      end = EditorLine::End::CrLf, ++next;
    else if (bytes[at] == kCarriageReturn)
      end = EditorLine::End::CarriageReturn;
    else if (bytes[at] == kLineFeed)
      end = EditorLine::End::LineFeed;
    else
      continue;
    lines.push_back({lines.size() + 1, bytes.substr(start, at - start), end});
    start = next;
    // The loop's own ++at then lands on `next`, so the line feed of a CR LF is not taken for a
    // second line end.
    at = next - 1;
  }
  // Bytes after the last line end make a line with End::None. A file that closes with a line end
  // gets no empty extra line, and an empty file gives no lines.
  if (start < bytes.size())
    lines.push_back({lines.size() + 1, bytes.substr(start), EditorLine::End::None});
  return lines;
}

// The bytes the viewer reads: up to the first byte 26.
std::string_view readPart(std::string_view bytes) {
  // Without a byte 26, find gives npos, which min turns into the full size.
  return bytes.substr(0, std::min(bytes.find(kEndOfFile), bytes.size()));
}

// One UTF-8 character at `at`: its code point and length, nothing when the bytes there are not
// a well-formed one (overlong forms and surrogates included).
std::optional<std::pair<char32_t, std::size_t>> decodeUtf8(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(at);
  // Bytes 0x80 to 0xC1 also come out as length 2 here, but the next check refuses them: they are
  // continuation bytes or could begin only overlong forms. That check also keeps the reads below
  // inside `text`.
  std::size_t length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  if ((first >= 0x80 && first < 0xC2) || first > 0xF4 || at + length > text.size())
    return std::nullopt;
  // The shift leaves the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  // For E2 80 94, c goes from 0x2 to 0x80 to 0x2014.
  char32_t c = length == 1 ? first : first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by length, the least code point that needs that many bytes. E0 80 80 decodes to 0,
  // below 0x800, and is refused as overlong.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::make_pair(c, length);
}

// Text with a byte of 128 or more, all of them in well-formed UTF-8 characters.
bool isUtf8Text(std::string_view text) {
  // Stays false for pure ASCII, which reads the same in UTF-8 and code page 437 and so needs
  // neither a finding nor a conversion. One malformed byte makes the whole line count as not
  // UTF-8.
  bool any = false;
  for (std::size_t at = 0; at < text.size();) {
    auto decoded = decodeUtf8(text, at);
    if (!decoded) return false;
    any = any || decoded->second > 1;
    at += decoded->second;
  }
  return any;
}

// Does not check its input: c has to be a valid code point, as decodeUtf8 yields. U+2014 takes the
// third branch and gives E2 80 94.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The first word of a UTF-8 line with a character beyond ASCII, as written and as the viewer
// shows its bytes.
std::string shownWord(std::string_view text) {
  // Expects a byte of 128 or more in `text`, which formFindings makes sure of by calling
  // isUtf8Text first. Widening from that byte to the blanks around it cannot split a character,
  // because the bytes of a multibyte character are all 128 or more.
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) < 0x80) ++first;
  std::size_t start = first, end = first;
  while (start > 0 && !isBlank(text[start - 1])) --start;
  while (end < text.size() && !isBlank(text[end])) ++end;
  std::string_view word = text.substr(start, end - start);
  std::string written, shown;
  for (unsigned char c : word) {
    if (c < 32) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      written += hex;
    } else {
      written += static_cast<char>(c);
    }
    appendCp437AsUtf8(shown, c);
  }
  return "\"" + written + "\" shows as \"" + shown + "\"";
}

// "line 3", "lines 1-56, 58".
std::string lineList(const std::vector<std::size_t>& numbers) {
  // Merges neighbours only, so the numbers must come in ascending order: 1, 2, 3, 5 become the
  // ranges 1-3 and 5.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::size_t n : numbers) {
    if (!ranges.empty() && ranges.back().second + 1 == n)
      ranges.back().second = n;
    else
      ranges.emplace_back(n, n);
  }
  std::string out = numbers.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < ranges.size() && i < kMostRanges; ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(ranges[i].first);
    if (ranges[i].second != ranges[i].first) out += "-" + std::to_string(ranges[i].second);
  }
  // The count is of all line numbers, the named ones included: nine separate lines give eight
  // numbers and "and more (9 in all)".
  if (ranges.size() > kMostRanges)
    out += " and more (" + std::to_string(numbers.size()) + " in all)";
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Tries the causes from the most specific to the least: a "*" line cut off by a byte 26, a "*"
// line the viewer does not see as a line, a "*" with blanks around it, and none at all. It splits
// all bytes, not just readPart, or a "*" behind a byte 26 would be reported as missing.
std::string endMarkerAdvice(std::string_view bytes) {
  std::vector<EditorLine> all = splitLines(bytes);
  std::size_t stop = bytes.find(kEndOfFile);
  // Offset in `bytes` just past the line's text, found from the view's pointer; it holds only for
  // lines split from this same `bytes`.
  auto endOf = [&](const EditorLine& line) {
    return static_cast<std::size_t>(line.text.data() - bytes.data()) + line.text.size();
  };
  // An editor may show a byte 26 as nothing.
  auto star = std::find_if(all.begin(), all.end(), [](const EditorLine& line) {
    std::string text(line.text);
    std::erase(text, kEndOfFile);
    return text == "*";
  });
  if (star != all.end()) {
    std::string at = "line " + std::to_string(star->number);
    // With no byte 26, `stop` is npos and this is false.
    if (stop < endOf(*star)) {
      auto stopLine = std::find_if(all.begin(), all.end(),
                                   [&](const EditorLine& line) { return stop < endOf(line); });
      return "the \"*\" on " + at + " stands after a byte 26 (Ctrl-Z) on line " +
             std::to_string(stopLine->number) +
             ", where the viewer's reading of the file ends. Remove that byte 26.";
    }
    return "the \"*\" on " + at +
           " is not a line of its own to the viewer, which ends a line only at a carriage "
           "return (CR LF). Save the script with CR LF line ends (tupix-script --convert=OUT "
           "does it).";
  }
  auto nearly = std::find_if(all.begin(), all.end(),
                             [](const EditorLine& line) { return trimmed(line.text) == "*"; });
  if (nearly != all.end())
    return "line " + std::to_string(nearly->number) + " is " + quotedLine(nearly->text) +
           ", and only a line that is exactly \"*\" ends the script. Remove what stands around "
           "the \"*\".";
  return "a script ends with a line that is exactly \"*\", and this one has none. Add a line "
         "\"*\" after the last.";
}

}  // namespace

std::vector<EditorLine> editorLines(std::string_view bytes) {
  return splitLines(readPart(bytes));
}

std::vector<std::string> formFindings(std::string_view bytes) {
  std::vector<std::string> findings;
  std::vector<EditorLine> lines = editorLines(bytes);
  std::vector<std::size_t> lineFeedEnds;
  for (const EditorLine& line : lines)
    if (line.end == EditorLine::End::LineFeed) lineFeedEnds.push_back(line.number);
  if (!lineFeedEnds.empty())
    findings.push_back(
        lineList(lineFeedEnds) + ": " + (lineFeedEnds.size() == 1 ? "ends" : "end") +
        " with a line feed alone, which the viewer reads as part of the line, not as its end: "
        "it ends a line only at a carriage return (CR LF). Save the script with CR LF line ends "
        "(tupix-script --convert=OUT does it).");
  for (const EditorLine& line : lines) {
    std::string_view text = line.text;
    if (line.number == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      findings.push_back(
          "line 1: begins with a UTF-8 byte order mark, which the viewer shows as \"\u2229\u2557"
          "\u2510\" and which makes a code line a text line: the viewer reads every byte as a "
          "character of code page 437. Save the script in code page 437 without the mark "
          "(tupix-script --convert=OUT does it).");
      // The mark is itself a well-formed UTF-8 character, so leaving it in would make a plain
      // ASCII first line count as UTF-8 text as well.
      text.remove_prefix(kByteOrderMark.size());
    }
    if (isUtf8Text(text))
      findings.push_back("line " + std::to_string(line.number) + ": UTF-8 text, " +
                         shownWord(text) +
                         ": the viewer shows every byte as a character of code page 437. Save "
                         "the script in code page 437 (tupix-script --convert=OUT does it).");
  }
  return findings;
}

// Covers the two errors that the script's length or its missing end can explain; for any other
// error the result is empty.
std::string loadFailureAdvice(std::string_view bytes, ErrorCode error) {
  if (error == ErrorCode::InputPastEnd) return endMarkerAdvice(bytes);
  if (error == ErrorCode::SubscriptOutOfRange)
    return "the viewer keeps at most 500 lines, the \"*\" line among them. Shorten the script.";
  return {};
}

ScriptConversion convertScript(std::string_view bytes) {
  ScriptConversion result;
  std::string_view read = readPart(bytes);
  std::size_t from = 0;
  if (read.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    from = kByteOrderMark.size();
    result.byteOrderMarkDropped = true;
  }
  // Dropping the mark first keeps it from being converted as a character. It holds no line end, so
  // the numbers in `unconverted` still match those of editorLines.
  for (const EditorLine& line : splitLines(read.substr(from))) {
    if (isUtf8Text(line.text)) {
      for (std::size_t at = 0; at < line.text.size();) {
        // Dereferenced without a check because isUtf8Text has already decoded this line at the
        // same positions.
        auto [c, length] = *decodeUtf8(line.text, at);
        at += length;
        if (length == 1) {
          result.bytes += static_cast<char>(c);
          continue;
        }
        std::optional<std::uint8_t> code = cp437ForTyped(c);
        if (code) {
          result.bytes += static_cast<char>(*code);
          ++result.charactersConverted;
        } else {
          result.bytes += '?';
          result.unconverted.push_back({line.number, c});
        }
      }
    } else {
      result.bytes += line.text;
    }
    // A last line without an end is left without one. Lines ended by a lone CR are rewritten too
    // and count as changed.
    if (line.end == EditorLine::End::None) continue;
    result.bytes += "\r\n";
    if (line.end != EditorLine::End::CrLf) ++result.lineEndsChanged;
  }
  // `read` is the start of `bytes`, so this appends the byte 26 and what follows it, or nothing
  // when there is none.
  result.bytes += bytes.substr(read.size());
  return result;
}

std::string describeCharacter(char32_t character) {
  char code[16];
  // At least four digits, more when needed: U+00E9, U+1F600.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  std::string out = code;
  if (character < 0xA0) return out;  // a control character: no form to show
  out += " \"";
  appendUtf8(out, character);
  return out + "\"";
}

std::string quotedLine(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that a byte of 128 or more prints as two hex digits instead of a sign-extended
  // value. A "*" followed by a tab comes out as "*\x09", which makes the stray character visible
  // in the advice.
  for (unsigned char c : text) {
    if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace tupix
