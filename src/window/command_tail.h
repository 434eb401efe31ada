// What the start-up code makes of the process command line.
#pragma once

#include <string>
#include <vector>

namespace quorbel {

// The command line without its first token (the program, possibly quoted) and
// the blanks after it; an empty string for a null command line.
const char16_t* command_tail(const char16_t* command_line);

// What the tail asks for. Its arguments are split as the program token is
// (blanks between them, double quotes around blanks); those understood are
// "/go", in that case: one unattended run, and "/dat" followed by a file: a
// DAT file for the runs, in the order given.
struct TailRequest {
  bool unattended = false;
  std::vector<std::u16string> dat_files;
  std::u16string unknown;         // the first argument not understood; empty when none
  bool dat_without_file = false;  // a "/dat" that ends the tail or is followed by ""
};
TailRequest read_command_tail(const char16_t* tail);

}  // namespace quorbel
