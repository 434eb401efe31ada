// The log collector of the tests: every line that reaches its sink, with the
// line's subject.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "common/log.h"

namespace quorbel::testing {

class CollectedLog {
 public:
  CollectedLog() = default;
  // The sink points at the collector.
  CollectedLog(const CollectedLog&) = delete;
  CollectedLog& operator=(const CollectedLog&) = delete;

  // Valid while the collector lives.
  LogSink sink() {
    return [this](const LogLine& line) { add(line); };
  }
  void add(const LogLine& line) {
    lines.emplace_back(line.text);
    subjects.push_back({line.kind, std::string(line.path), std::string(line.reason)});
  }
  void clear() {
    lines.clear();
    subjects.clear();
  }
  // The lines in any order, for a scan whose listing order is the system's.
  std::multiset<std::string> unordered() const { return {lines.begin(), lines.end()}; }

  struct Subject {
    LogKind kind;
    std::string path;
    std::string reason;
  };
  std::vector<std::string> lines;
  std::vector<Subject> subjects;  // one for each line
};

}  // namespace quorbel::testing
