// quorbel-cli names: the list's display names exported as CSV, such a CSV,
// edited in a spreadsheet, imported back into the list, and the names tidied.
#pragma once

#include <cstdio>

#include "cli/cli_options.h"
#include "platform/file_system.h"

namespace quorbel {

// The exit code of each command. Its closing lines and its own messages are
// in the language given; the rows' notes and the log stay English, as a
// run's log. The CSV goes to out as it is, unless out is a terminal: there
// its controls are shown as escapes, so that a name cannot drive the
// terminal.
int export_names_command(const CliOptions& options, Language language, std::FILE* out,
                         bool out_is_terminal, std::FILE* err, FileSystem& fs);
int import_names_command(const CliOptions& options, Language language, std::FILE* out,
                         std::FILE* err, FileSystem& fs);
int tidy_names_command(const CliOptions& options, Language language, std::FILE* out, std::FILE* err,
                       FileSystem& fs);

}  // namespace quorbel
