/*
 * Turns a printf-style message into one LogLine and passes it to the caller's sink, and gives each
 * kind of line a fixed text name. The sink is asked first whether it wants the kind; only then is
 * the text formatted into a stack buffer, cut at a character boundary and copied into the line
 * with its subject. Nothing is kept between calls.
 */
#include "common/log.h"

#include <algorithm>
#include <cstdarg>

namespace quorbel {

// Without a default, a compiler that checks enum switches can point out a kind left without a
// name.
std::string_view log_kind_name(LogKind kind) {
  switch (kind) {
    case LogKind::rejected:
      return "rejected";
    case LogKind::skipped:
      return "skipped";
    case LogKind::cannot_read:
      return "cannot_read";
    case LogKind::removed:
      return "removed";
    case LogKind::unreadable_list:
      return "unreadable_list";
    case LogKind::warning:
      return "warning";
    case LogKind::too_many_entries:
      return "too_many_entries";
    case LogKind::cannot_write:
      return "cannot_write";
    case LogKind::folder_not_found:
      return "folder_not_found";
    case LogKind::no_short_name:
      return "no_short_name";
    case LogKind::cancelled:
      return "cancelled";
    case LogKind::nothing_written:
      return "nothing_written";
    case LogKind::would_stop:
      return "would_stop";
    case LogKind::no_short_names:
      return "no_short_names";
    case LogKind::volume_unreadable:
      return "volume_unreadable";
    case LogKind::card_busy:
      return "card_busy";
    case LogKind::restored:
      return "restored";
    case LogKind::would_restore:
      return "would_restore";
    case LogKind::oversized:
      return "oversized";
    case LogKind::not_looked_at:
      return "not_looked_at";
    case LogKind::named_from_dat:
      return "named_from_dat";
    case LogKind::record_ignored:
      return "record_ignored";
    case LogKind::kept_with_file:
      return "kept_with_file";
    case LogKind::size_changed:
      return "size_changed";
    case LogKind::replaced_by_other:
      return "replaced_by_other";
    case LogKind::not_told_apart:
      return "not_told_apart";
  }
  // Reached only by a value that matches no case, such as an integer cast to LogKind.
  return "unknown";
}

namespace {

// In UTF-8 the bytes after a character's first have the form 10xxxxxx, 0x80 to 0xBF.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where a line of that length is cut to the buffer: at 1399 bytes, or before
// the character that the cut would split.
std::size_t cut_length(const char* line, std::size_t length) {
  constexpr std::size_t cut = LOG_BUFFER_SIZE - 1;
  // line[cut] is the first byte to be dropped. If it starts a character, the cut falls between
  // two; a line that fits returns before that byte is read.
  if (length <= cut || !is_continuation_byte(line[cut])) return std::min(length, cut);
  // Three steps back suffice, as a UTF-8 character has at most four bytes. One that starts at 1396
  // has its last byte at 1399, so the walk ends on 1396.
  std::size_t start = cut;
  while (start > 0 && cut - start < 3 && is_continuation_byte(line[start])) --start;
  // Where no lead byte turns up, the bytes are not UTF-8 and the plain cut stands.
  return static_cast<unsigned char>(line[start]) >= 0xC0 ? start : cut;
}

}  // namespace

void log_printf(const LogSink& sink, const LogSubject& subject, const char* format, ...) {
  // Also the way out for an empty sink, whose call operator would otherwise invoke an empty
  // std::function.
  if (!sink.wants(subject.kind)) return;
  // A few bytes beyond the cut show whether it would split a character.
  char line[LOG_BUFFER_SIZE + 4];
  va_list args;
  va_start(args, format);
  const std::size_t length = vformat_bounded(line, sizeof line, format, args);
  va_end(args);
  sink(LogLine{subject.kind, std::string(line, cut_length(line, length)), std::string(subject.path),
               std::string(subject.reason)});
}

}  // namespace quorbel
