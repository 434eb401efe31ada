// A log line as quorbel-cli keeps it: in UTF-8, with its kind, and how it
// reads on standard error and in JSON.
#pragma once

#include <span>
#include <string>

#include "cli/json_writer.h"
#include "common/log.h"

namespace quorbel {

struct LoggedLine {
  LogKind kind = LogKind::warning;
  std::string text;
  std::string path;    // empty: the member is left out
  std::string reason;  // empty: the member is left out
};

// The builder's line (Windows-1252) in UTF-8.
LoggedLine logged_line(const LogLine& line);

// What a line says on standard error: what could not be read or written,
// with the system's reason, and a file system without 8.3 names; empty for
// every other kind.
std::string failure_message(const LoggedLine& line);

// The lines as a JSON array of {kind, path, reason, text}.
void write_logged_lines(JsonWriter& json, std::span<const LoggedLine> log);

}  // namespace quorbel
