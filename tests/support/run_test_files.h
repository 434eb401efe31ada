// For the tests of a whole run: a log callback that keeps the lines, the
// report as a row, and the launcher files laid out by hand.
#pragma once

#include <string>
#include <vector>

#include "common/log.h"
#include "generate/build_request.h"
#include "platform/file_system.h"
#include "support/launcher_files.h"

namespace quorbel::testing {

// The report as a row, so that a mismatch shows every field.
inline std::vector<int> fields(const BuildReport& r) {
  return {r.roms_found,   r.list_entries,   r.new_count, r.removed_count,
          r.kept_count,   r.rejected_count, r.fav_kept,  r.fav_removed,
          r.list_written, r.fav_written,    r.warning_count};
}

// A path that the test spells with "/", with the platform's separator.
inline std::string native(std::string path) {
  for (char& c : path)
    if (c == '/') c = static_cast<char>(native_separator());
  return path;
}

// Keeps every line logged while it lives. The callback's user value is an
// int, too small for a pointer, so the lines of the one run under test go to
// the one collector alive.
class CollectedLog {
 public:
  CollectedLog() { active() = this; }
  ~CollectedLog() { active() = nullptr; }
  CollectedLog(const CollectedLog&) = delete;
  CollectedLog& operator=(const CollectedLog&) = delete;

  static int callback(const LogLine& line, int) {
    active()->lines.emplace_back(line.text);
    active()->subjects.push_back({line.kind, std::string(line.path), std::string(line.reason)});
    return 0;
  }
  LogSink sink() const { return {&callback, 0}; }

  struct Subject {
    LogKind kind;
    std::string path;
    std::string reason;
  };
  std::vector<std::string> lines;
  std::vector<Subject> subjects;  // one for each line

 private:
  static CollectedLog*& active() {
    static CollectedLog* collector = nullptr;
    return collector;
  }
};

}  // namespace quorbel::testing
