// One scan set up as the build run does, for the scan's tests: the log lines
// are collected, sub-folders are entered and the signature is not tested
// unless the test says otherwise.
#pragma once

#include <gtest/gtest.h>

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
inline int collect_line(const LogLine& line, int) {
  logged().emplace_back(line.text);
  return 0;
}

// A cancel check that gives up after a number of calls, so that a scan that
// goes astray fails its test instead of hanging it.
inline int& cancel_checks_left() {
  static int left = 0;
  return left;
}
inline int stop_when_no_checks_left(int) { return --cancel_checks_left() < 0 ? 1 : 0; }

struct ScanRun {
  RomTable table;
  LogSink sink{&collect_line, 0};
  ScanContext context;

  explicit ScanRun(FileSystem& fs = os_file_system()) {
    context.options.subfolders = true;
    context.table = &table;
    context.log = &sink;
    context.fs = &fs;
    logged().clear();
  }
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  // Cancels the scan once it has taken up more than `records` records.
  void limit_records(int records) {
    cancel_checks_left() = records / 64 + 1;
    context.cancel_check = &stop_when_no_checks_left;
  }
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

// The tree of the link tests: R.ROM, Sub/S.ROM and Other/O.ROM, with the
// linked folders Sub/Back and Sub/Twin leading to the top, Sub/Self to Sub and
// Sub/Side to Other.
inline void expect_links_outcome(const ScanRun& scan) {
  EXPECT_FALSE(scan.context.cancelled) << "the walk went on and on";
  EXPECT_EQ(scan.short_paths(), (std::multiset<std::string>{"R.ROM", "SUB\\S.ROM", "OTHER\\O.ROM",
                                                            "SUB\\SIDE\\O.ROM"}));
  EXPECT_EQ(ScanRun::lines(), (std::multiset<std::string>{"skipped folder loop: Sub\\Back",
                                                          "skipped folder loop: Sub\\Twin",
                                                          "skipped folder loop: Sub\\Self"}));
  EXPECT_EQ(scan.context.rejected_count, 0);
}

}  // namespace quorbel::testing
