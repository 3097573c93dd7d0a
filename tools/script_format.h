#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/fatal_error.h"

namespace tupix {

// A script file's lines as an editor shows them, up to the byte 26 where the viewer stops
// reading: ended by CR LF, a line feed alone or a carriage return alone. The viewer ends a line
// only at a carriage return, so lines ended by a line feed alone run on into the next.
struct EditorLine {
  enum class End { CrLf, LineFeed, CarriageReturn, None };
  std::size_t number = 0;  // from 1
  std::string_view text;   // without its line end
  End end = End::None;
};

std::vector<EditorLine> editorLines(std::string_view bytes);

// A script line for a finding: in double quotes, bytes outside printable ASCII as \xHH.
std::string quotedLine(std::string_view text);

// What the file's form does to the viewer's reading, one finding each, "line N: ..." or
// "lines N-M, ...: ...": lines ended by a line feed alone, UTF-8 text (a line each, with the
// word as written and as the viewer shows it) and a UTF-8 byte order mark.
std::vector<std::string> formFindings(std::string_view bytes);

// Why loading the script stopped with `error`, and what to change: the "*" line missing, not
// exactly "*", or there but not a line of its own to the viewer.
std::string loadFailureAdvice(std::string_view bytes, ErrorCode error);

// A character of a UTF-8 line that code page 437 has no form of.
struct UnconvertedCharacter {
  std::size_t line = 0;    // the editor's line number
  char32_t character = 0;  // its code point
};

// A script in the form the viewer reads: every line ended by CR LF, the lines that are UTF-8
// text in code page 437, a byte order mark at its start dropped; a line already in code page 437
// (not UTF-8) and what follows a byte 26 stay as they are. A character without a code page 437
// form becomes "?".
struct ScriptConversion {
  std::string bytes;
  std::size_t lineEndsChanged = 0;
  std::size_t charactersConverted = 0;  // UTF-8 characters given their code page 437 code
  bool byteOrderMarkDropped = false;
  std::vector<UnconvertedCharacter> unconverted;
};

ScriptConversion convertScript(std::string_view bytes);

// "U+2014 "—"": a character as a code point and as written (UTF-8).
std::string describeCharacter(char32_t character);

}  // namespace tupix
