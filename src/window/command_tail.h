// What the start-up code makes of the process command line.
#pragma once

#include <string>

namespace quorbel {

// The command line without its first token (the program, possibly quoted) and
// the blanks after it; an empty string for a null command line.
const char16_t* command_tail(const char16_t* command_line);

// What the tail asks for. Its arguments are split as the program token is
// (blanks between them, double quotes around blanks); the one argument
// understood is "/go", in that case: one unattended run.
struct TailRequest {
  bool unattended = false;
  std::u16string unknown;  // the first argument not understood; empty when none
};
TailRequest read_command_tail(const char16_t* tail);

}  // namespace quorbel
