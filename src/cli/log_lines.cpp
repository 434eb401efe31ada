/*
 * Puts the log lines that tell of a failure into words, and writes a whole log as JSON, failures
 * or not. failure_message asks says_a_failure first, so a kind added there gets a message too,
 * made of its text alone.
 */
#include "cli/log_lines.h"

namespace quorbel {

bool says_a_failure(LogKind kind) {
  return kind == LogKind::no_short_names || kind == LogKind::cannot_read ||
         kind == LogKind::volume_unreadable || kind == LogKind::cannot_write;
}

std::string failure_message(const LogLine& line) {
  if (!says_a_failure(line.kind)) return {};
  // The others give their reason in their text.
  if (line.kind != LogKind::cannot_write) return line.text;
  // Without a reason the text stands alone, with no colon left hanging.
  return line.reason.empty() ? line.text : line.text + ": " + line.reason;
}

void write_log_lines(JsonWriter& json, std::span<const LogLine> log) {
  json.begin_array();
  for (const LogLine& line : log) {
    json.begin_object().field("kind", log_kind_name(line.kind));
    if (!line.path.empty()) json.field("path", line.path);
    if (!line.reason.empty()) json.field("reason", line.reason);
    json.field("text", line.text).end_object();
  }
  json.end_array();
}

}  // namespace quorbel
