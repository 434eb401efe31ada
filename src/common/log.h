// The log line formatter behind every message of a run, and the two callbacks
// that a front end hands to the list builder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/bounded_format.h"

namespace quorbel {

// What a log line reports, so that a front end can sort lines without reading
// their text.
enum class LogKind {
  rejected,           // a ROM image the launcher cannot use
  skipped,            // a folder left out of the scan
  cannot_read,        // a folder that could not be listed, an image that could not be read
  removed,            // a line of the old list whose ROM is gone
  unreadable_list,    // the old list could not be parsed and was ignored
  warning,            // a section over one of the launcher's limits
  too_many_entries,   // the run ends: more lines than the list can hold
  cannot_write,       // a file could not be written
  folder_not_found,   // the run ends: a part of the folder to scan is missing
  no_short_name,      // the run ends: the folder to scan has no 8.3 name
  cancelled,          // the run ends: the cancel check asked to stop
  nothing_written,    // the run ends: the old list was kept rather than emptied or lost
  would_stop,         // a preview: the same run for real would keep the old list or ask first
  no_short_names,     // the scanned folder lies on a file system that gives no 8.3 names
  volume_unreadable,  // the 8.3 names of a FAT volume could not be read from it
  oversized,          // an image larger than the list can say, listed at its limit
  not_looked_at,      // lines of the old list kept as they are: their images were not looked at
  card_busy,          // the run ends: another run is writing the same card
  restored,           // a file that an interrupted run left broken was put back
  would_restore,      // a preview: the same run for real would put such a file back
  named_from_dat,     // a new image named after a DAT file's game
  record_ignored,     // the record of the list's files, or some of its lines, could not be used
  kept_with_file,     // a line that followed its image to another 8.3 path
  size_changed,       // a line's image, by its long name, of another size than recorded
  replaced_by_other,  // a line whose 8.3 path another file took: it goes
  not_told_apart,     // a line gone whose image several new ones of its size and time could be
};

// The name of a kind in machine-readable output ("cannot_write").
std::string_view log_kind_name(LogKind kind);

// One log line, in UTF-8. A file or folder is named as the file system gives
// it, so a name outside Windows-1252 still tells which file it is; a byte of
// a POSIX name that is no UTF-8 stays as it is, for the front end to show.
struct LogLine {
  LogKind kind = LogKind::warning;
  std::string text;    // the line as the log shows it
  std::string path;    // the file or folder the line names; empty when none
  std::string reason;  // why, where the line gives or knows one; else empty
};

// Where the lines of a run go; a caller's lambda carries whatever it needs.
// Empty: every line is dropped. A sink that keeps only some kinds of line
// says which, and the others are never formatted.
class LogSink {
 public:
  using Take = std::function<void(const LogLine& line)>;
  using Wants = std::function<bool(LogKind kind)>;

  LogSink() = default;
  LogSink(std::nullptr_t) {}  // NOLINT: as an empty function, no sink
  template <typename F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, LogSink> &&
           std::is_invocable_v<F&, const LogLine&>) LogSink(F take)
      : take_(std::move(take)) {}  // NOLINT: any callable of a line is a sink
  LogSink(Take take, Wants wants) : take_(std::move(take)), wants_(std::move(wants)) {}

  explicit operator bool() const { return static_cast<bool>(take_); }
  void operator()(const LogLine& line) const { take_(line); }
  bool wants(LogKind kind) const { return take_ && (!wants_ || wants_(kind)); }

 private:
  Take take_;
  Wants wants_;  // empty: every kind
};
// Asked now and then during the scan; true asks the run to stop. Empty: the
// run is never cancelled.
using CancelCheck = std::function<bool()>;

inline constexpr std::size_t LOG_BUFFER_SIZE = 1400;

// What a line is about, beside its text.
struct LogSubject {
  LogKind kind;
  std::string_view path = {};
  std::string_view reason = {};
};

// Formats like snprintf into a 1400-byte buffer (a longer line is cut to at
// most 1399 bytes, never inside a character) and hands it to the sink with
// its subject, if the sink wants its kind.
void log_printf(const LogSink& sink, const LogSubject& subject, const char* format, ...)
    QUORBEL_PRINTF(3, 4);

}  // namespace quorbel
