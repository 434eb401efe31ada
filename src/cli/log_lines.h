// The builder's log lines as quorbel-cli gives them beside its log: on
// standard error and in JSON.
#pragma once

#include <span>
#include <string>

#include "cli/json_writer.h"
#include "common/log.h"

namespace quorbel {

// What a line says on standard error: what could not be read or written,
// with the system's reason, and a file system without 8.3 names; empty for
// every other kind.
std::string failure_message(const LogLine& line);
// Whether lines of the kind have such a message.
bool says_a_failure(LogKind kind);

// The lines as a JSON array of {kind, path, reason, text}; an empty path or
// reason is left out.
void write_log_lines(JsonWriter& json, std::span<const LogLine> log);

}  // namespace quorbel
