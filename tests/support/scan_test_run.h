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
#include "support/collected_log.h"

namespace quorbel::testing {

struct ScanRun {
  RomTable table;
  CollectedLog log;
  ScanContext context;
  int cancel_checks_left = 0;

  explicit ScanRun(FileSystem& fs) {
    context.input.options.subfolders = true;
    context.input.table = &table;
    context.input.log = log.sink();
    context.input.fs = &fs;
  }
  ScanRun(const ScanRun&) = delete;
  ScanRun& operator=(const ScanRun&) = delete;

  // Cancels the scan once it has taken up more than `records` records, so
  // that a scan that goes astray fails its test instead of hanging it.
  void limit_records(int records) {
    cancel_checks_left = records / 64 + 1;
    context.input.cancel_check = [this] { return --cancel_checks_left < 0; };
  }
  void run(std::string_view folder, const char* short_prefix = "", const char* long_prefix = "",
           int depth = 0) {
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
  std::multiset<std::string> lines() const { return log.unordered(); }
};

// The tree of the link tests: R.ROM, Sub/S.ROM and Other/O.ROM, with the
// linked folders Sub/Back and Sub/Twin leading to the top, Sub/Self to Sub and
// Sub/Side to Other.
inline void expect_links_outcome(const ScanRun& scan) {
  EXPECT_FALSE(scan.context.outcome.cancelled) << "the walk went on and on";
  EXPECT_EQ(scan.short_paths(), (std::multiset<std::string>{"R.ROM", "SUB\\S.ROM", "OTHER\\O.ROM",
                                                            "SUB\\SIDE\\O.ROM"}));
  EXPECT_EQ(scan.lines(), (std::multiset<std::string>{"skipped folder loop: Sub\\Back",
                                                      "skipped folder loop: Sub\\Twin",
                                                      "skipped folder loop: Sub\\Self"}));
  EXPECT_EQ(scan.context.outcome.rejected_count(), 0);
}

}  // namespace quorbel::testing
