#include "common/log.h"

#include <cstdarg>

namespace quorbel {

std::string_view log_kind_name(LogKind kind) {
  switch (kind) {
    case LogKind::rejected: return "rejected";
    case LogKind::skipped: return "skipped";
    case LogKind::cannot_read: return "cannot_read";
    case LogKind::removed: return "removed";
    case LogKind::unreadable_list: return "unreadable_list";
    case LogKind::warning: return "warning";
    case LogKind::too_many_entries: return "too_many_entries";
    case LogKind::cannot_write: return "cannot_write";
    case LogKind::folder_not_found: return "folder_not_found";
    case LogKind::no_short_name: return "no_short_name";
    case LogKind::cancelled: return "cancelled";
    case LogKind::nothing_written: return "nothing_written";
    case LogKind::would_stop: return "would_stop";
    case LogKind::volume_unreadable: return "volume_unreadable";
    case LogKind::card_busy: return "card_busy";
    case LogKind::restored: return "restored";
    case LogKind::oversized: return "oversized";
    case LogKind::not_looked_at: return "not_looked_at";
  }
  return "unknown";
}

void log_printf(const LogSink& sink, const LogSubject& subject, const char* format, ...) {
  char line[LOG_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  vformat_bounded(line, sizeof line, format, args);
  va_end(args);
  if (sink) sink(LogLine{subject.kind, line, subject.path, subject.reason});
}

}  // namespace quorbel
