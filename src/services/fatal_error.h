#pragma once

#include <cstdint>
#include <string_view>

#include "machine/dos.h"
#include "machine/program_end.h"

namespace tupix {

// The platform's error numbers; the exit status of a run that ends in the report.
enum class ErrorCode : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  OutOfStringSpace = 14,
  BadFileNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  InputPastEnd = 62,
  DiskNotReady = 71,
  DiskMediaError = 72,
};

std::string_view errorMessage(ErrorCode code);

// The error a failed file service ends the program with; `notFound` is what a missing file
// means where it failed (a handle that is gone, on a read).
ErrorCode diskErrorCode(DosError error, ErrorCode notFound);

// Where a failure happened, shown as SSSS:OOOO in the report: a fixed code per operation.
struct Location {
  std::uint16_t segment;
  std::uint16_t offset;
};

namespace at {
inline constexpr Location setScreen{0x0D2F, 0x0113};
inline constexpr Location setWidth{0x0D2F, 0x0129};
inline constexpr Location setColors{0x0D2F, 0x0147};
inline constexpr Location locate{0x0D2F, 0x0165};
inline constexpr Location setFunctionKey{0x0D2F, 0x0183};
inline constexpr Location handOver{0x0A1C, 0x02E4};
inline constexpr Location openScript{0x0B40, 0x0036};
inline constexpr Location readScript{0x0B40, 0x0061};
inline constexpr Location storeScriptLine{0x0B40, 0x0074};
inline constexpr Location lineValue{0x0B40, 0x01C2};
inline constexpr Location lineCode{0x0B40, 0x01E9};
inline constexpr Location dispatchCode{0x0B40, 0x0318};
inline constexpr Location play{0x0E3B, 0x0A52};
inline constexpr Location loadPicture{0x0C60, 0x0035};
inline constexpr Location putImage{0x0C60, 0x01A2};
}  // namespace at

// The end of a fatal error report; `file` names the courseware's file the failing operation
// was about ("B3.DAT"), if any.
ProgramEnd fatalEnd(ErrorCode code, Location where, std::string_view file = {});

// Ends the program with the fatal error report: throws ProgramEnd, never returns.
[[noreturn]] void fatalError(ErrorCode code, Location where, std::string_view file = {});

}  // namespace tupix
