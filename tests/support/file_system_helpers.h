// Small helpers for tests of a FileSystem, real or in memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_encoding.h"
#include "platform/file_system.h"

namespace quorbel::testing {

inline const std::uint8_t* bytes_of(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// The folder's entries by long name, since listing order differs between
// systems; a folder that cannot be listed fails the test.
inline std::vector<FoundEntry> sorted_entries(FileSystem& fs, std::string_view folder) {
  std::vector<FoundEntry> found;
  EXPECT_TRUE(fs.list_entries(folder, found));
  std::sort(found.begin(), found.end(),
            [](const FoundEntry& a, const FoundEntry& b) { return a.long_name < b.long_name; });
  return found;
}

// One line per entry, "name 5" for a file of 5 bytes and "name/ 0" for a
// folder, so that a whole listing compares at once (alternate names aside,
// which differ between systems).
inline std::vector<std::string> entry_lines(const std::vector<FoundEntry>& found) {
  std::vector<std::string> lines;
  for (const FoundEntry& entry : found)
    lines.push_back(std::string(entry.long_name) + (entry.is_directory ? "/ " : " ") +
                    std::to_string(entry.size));
  return lines;
}

// The handle, or null when it could not be had: for tests that ask only
// whether it opened.
template <typename T>
std::unique_ptr<T> or_null(Result<std::unique_ptr<T>> result) {
  return result ? std::move(*result) : nullptr;
}

// What a read or a size gave, -1 for a failure, so that a table of cases
// compares it at once.
template <typename T>
T or_minus_one(const Result<T>& result) {
  return result ? *result : T(-1);
}

// What a write gave, in words to compare: "written", NOT_CREATED or INCOMPLETE.
inline std::string write_outcome(const Status& written) {
  return written ? "written" : written.detail();
}

// What a lock attempt gave: "locked", "busy", or "failed" (the system could not lock).
inline std::string lock_outcome(const Result<std::unique_ptr<FolderLock>>& attempt) {
  if (attempt) return "locked";
  return attempt.status().fault() == Fault::busy ? "busy" : "failed";
}

// Bytes read at offset from the file at path (fewer at its end), or -1 when
// it cannot be opened or read.
inline int read_file_range(std::string_view path, std::int32_t offset, void* buffer, int length,
                           FileSystem& fs) {
  const auto file = fs.open_shared_read(path);
  return file ? or_minus_one((*file)->read_at(offset, buffer, length)) : -1;
}

// What one read at offset gives, or "<no handle>" and "<error>".
inline std::string read_range(FileSystem& fs, std::string_view path, std::int64_t offset,
                              int length) {
  auto handle = or_null(fs.open_shared_read(path));
  if (!handle) return "<no handle>";
  std::string out(static_cast<std::size_t>(std::max(length, 0)), '#');
  const Result<int> got = handle->read_at(offset, out.data(), length);
  if (!got) return "<error>";
  out.resize(static_cast<std::size_t>(*got));
  return out;
}

}  // namespace quorbel::testing
