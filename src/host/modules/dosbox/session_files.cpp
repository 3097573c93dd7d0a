/*
 * Builds the DOS batch text that runs a module and catches its exit status.
 */
#include "host/modules/dosbox/session_files.h"

namespace tupix {

std::string sessionBatch(std::initializer_list<std::string_view> finish) {
  std::string text = "@echo off\r\n";
  text += "y:\\" + std::string(kGuardFile) + "\r\n";
  // S starts at 0 because the tests below begin at 1: a module that returns 0 matches none of
  // them.
  text += "c:\r\ncls\r\n%1\r\nset S=0\r\n";
  for (int status = 1; status <= 255; ++status)
    text += "if errorlevel " + std::to_string(status) + " set S=" + std::to_string(status) + "\r\n";
  for (std::string_view line : finish) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace tupix
