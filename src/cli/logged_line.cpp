/*
 * Converts the builder's log lines to UTF-8 once, so that the message and JSON functions can use
 * the strings as they are.
 */
#include "cli/logged_line.h"

#include "common/text_encoding.h"

namespace quorbel {

LoggedLine logged_line(const LogLine& line) {
  // The order has to match the fields of LoggedLine: the last three are all strings, so a swap
  // would still compile.
  return {line.kind, cp1252_to_utf8(line.text), cp1252_to_utf8(line.path),
          cp1252_to_utf8(line.reason)};
}

std::string failure_message(const LoggedLine& line) {
  if (line.kind == LogKind::no_short_names) return line.text;
  // These lines give their reason in their text.
  if (line.kind == LogKind::cannot_read || line.kind == LogKind::volume_unreadable)
    return line.text;
  if (line.kind != LogKind::cannot_write) return {};
  return line.reason.empty() ? line.text : line.text + ": " + line.reason;
}

void write_logged_lines(JsonWriter& json, std::span<const LoggedLine> log) {
  // The array is written as one value, so inside an object the caller gives its key first.
  json.begin_array();
  for (const LoggedLine& line : log) {
    json.begin_object().field("kind", log_kind_name(line.kind));
    if (!line.path.empty()) json.field("path", line.path);
    if (!line.reason.empty()) json.field("reason", line.reason);
    json.field("text", line.text).end_object();
  }
  json.end_array();
}

}  // namespace quorbel
