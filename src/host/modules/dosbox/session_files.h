#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tupix {

// The files of a DOS session's private drive Y:, wherever DOSBox runs (a child of this program,
// or a web page).
inline constexpr const char* kSessionBatchFile = "RUN.BAT";
inline constexpr const char* kGuardFile = "GUARD.COM";

// The file name of this program in the DOS courseware: a module's start of it is a hand-back.
inline constexpr const char* kOwnDosFile = "TUPIX.EXE";

// The batch file that runs a module: the guard, drive C:, the module (the batch's %1), and its
// exit status in %S% (IF ERRORLEVEL n holds for every status of n and more, so the last one that
// holds is the status); then the lines of `finish`, which pass %S% on. DOS lines end in CR LF.
std::string sessionBatch(std::initializer_list<std::string_view> finish);

}  // namespace tupix
