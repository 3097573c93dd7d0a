/*
 * Turns an error code into the exception that ends a run. A caller with a failed file service
 * first maps it through diskErrorCode; fatalError then throws the ProgramEnd that fatalEnd builds
 * from the code's number, its message, the place and the file name. No state is kept between
 * calls.
 */
#include "services/fatal_error.h"

#include <string>

#include "machine/program_end.h"

namespace tupix {

std::string_view errorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::IllegalFunctionCall:
      return "Illegal function call";
    case ErrorCode::Overflow:
      return "Overflow";
    case ErrorCode::OutOfMemory:
      return "Out of memory";
    case ErrorCode::SubscriptOutOfRange:
      return "Subscript out of range";
    case ErrorCode::OutOfStringSpace:
      return "Out of string space";
    case ErrorCode::BadFileNumber:
      return "Bad file number";
    case ErrorCode::FileNotFound:
      return "File not found";
    case ErrorCode::BadFileMode:
      return "Bad file mode";
    case ErrorCode::InputPastEnd:
      return "Input past end";
    case ErrorCode::DiskNotReady:
      return "Disk not Ready";
    case ErrorCode::DiskMediaError:
      return "Disk Media Error";
  }
  // Only a value that is no enumerator gets here; the switch has no default.
  return "Illegal function call";
}

ErrorCode diskErrorCode(DosError error, ErrorCode notFound) {
  switch (error) {
    case DosError::NotReady:
      return ErrorCode::DiskNotReady;
    case DosError::NotFound:
      return notFound;
    default:
      return ErrorCode::DiskMediaError;
  }
}

ProgramEnd fatalEnd(ErrorCode code, Location where, std::string_view file) {
  // The name is copied because the exception can outlive the view it came from.
  return ProgramEnd::fatal(static_cast<int>(code), std::string(errorMessage(code)), where.segment,
                           where.offset, std::string(file));
}

void fatalError(ErrorCode code, Location where, std::string_view file) {
  throw fatalEnd(code, where, file);
}

}  // namespace tupix
