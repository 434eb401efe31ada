// The list run of quorbel-cli: the folder checked as the window checks it,
// build_rom_list with a live log, then the closing lines or a JSON object.
#pragma once

#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "dat/dat_names.h"
#include "platform/file_system.h"

namespace quorbel {

struct RunConsole {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool err_is_terminal = false;     // the progress line is only shown on a terminal
  int err_columns = 0;              // the terminal's width; 0 when unknown
  bool (*interrupted)() = nullptr;  // Ctrl-C seen; may be null
};

// The program folder: --root or the current directory, absolute, without
// trailing separators.
std::string program_dir_of(const CliOptions& options);

// The exit code of the run. Every failure is also said on console.err; with
// --json the one object goes to console.out whatever the outcome. Whether
// console.out took every byte is the caller's to check.
int run_list_build(const CliOptions& options, Language language, const RunConsole& console,
                   FileSystem& fs);

}  // namespace quorbel
