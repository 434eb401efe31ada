// One scan set up as the build run does, for the scan's tests: the log lines
// are collected, sub-folders are entered and the signature is not tested
// unless the test says otherwise.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scan/rom_scan.h"

namespace quorbel::testing {

// The log lines of the scan running now; LogSink carries only an int.
inline std::vector<std::string>& logged() {
  static std::vector<std::string> lines;
  return lines;
}
inline int collect_line(const char* text, int) {
  logged().emplace_back(text);
  return 0;
}

struct ScanRun {
  BuildRequest request;
  RomTable table;
  LogSink sink{&collect_line, 0};
  ScanContext context;

  explicit ScanRun(FileSystem& fs = os_file_system()) {
    request.opt_subfolders = 1;
    context.request = &request;
    context.table = &table;
    context.log = &sink;
    context.fs = &fs;
    logged().clear();
  }
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  void run(std::u16string_view folder, const char* short_prefix = "",
           const char* long_prefix = "", int depth = 0) {
    scan_folder(context, folder, short_prefix, long_prefix, depth);
  }
  std::multiset<std::string> short_paths() const {
    std::multiset<std::string> out;
    for (const RomEntry& e : table.entries) out.insert(e.short_path);
    return out;
  }
  const RomEntry* find(const std::string& short_path) const {
    for (const RomEntry& e : table.entries)
      if (short_path == e.short_path) return &e;
    return nullptr;
  }
  static std::multiset<std::string> lines() { return {logged().begin(), logged().end()}; }
};

}  // namespace quorbel::testing
