// What the start-up code makes of the process command line.
#pragma once

namespace quorbel {

// The command line without its first token (the program, possibly quoted) and
// the blanks after it; an empty string for a null command line.
const char16_t* command_tail(const char16_t* command_line);

// Whether the tail asks for one unattended run: "/go" anywhere, in that case.
bool wants_unattended_run(const char16_t* tail);

}  // namespace quorbel
