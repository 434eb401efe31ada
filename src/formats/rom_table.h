// The ROM images of a list: filled by the scan and by the list reader.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

inline constexpr std::size_t DISPLAY_NAME_SIZE = 102;
// The longest display name this program gives an entry, from a file name, a
// DAT title, a tidy rule or a names file; the launcher reads up to 102.
inline constexpr std::size_t MAX_DISPLAY_NAME_BYTES = 95;

// The list keeps a size in 16 bits; a larger image is listed at the most.
inline constexpr std::uint64_t MAX_SIZE_KIB = 65535;

// A file's size in KiB, rounded up.
inline std::uint64_t size_in_kib(std::uint64_t size) {
  return size / 1024 + (size % 1024 != 0 ? 1 : 0);
}

// A file's size as its list line gives it.
inline int listed_size_kib(std::uint64_t size) {
  return static_cast<int>(std::min(size_in_kib(size), MAX_SIZE_KIB));
}

struct RomEntry {
  char short_path[32] = {};  // upper case, "\" between parts, at most 31 bytes
  // Windows-1252; a text of at most 102 bytes, NUL-terminated only when shorter.
  char display_name[DISPLAY_NAME_SIZE] = {};
  int size_kib = 0;  // rounded up, at most 65535
  int scan_index = 0;
};

// The 8.3 path up to its NUL (all 32 bytes when there is none).
inline std::string_view short_path_of(const RomEntry& entry) {
  const void* end = std::memchr(entry.short_path, 0, sizeof entry.short_path);
  return {entry.short_path,
          end ? static_cast<std::size_t>(static_cast<const char*>(end) - entry.short_path)
              : sizeof entry.short_path};
}

// The folder part of the 8.3 path, before its last "\"; empty for an image
// of the program folder itself.
inline std::string_view folder_of(const RomEntry& entry) {
  const std::string_view path = short_path_of(entry);
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

inline std::string_view display_name_of(const RomEntry& entry) {
  const void* end = std::memchr(entry.display_name, 0, DISPLAY_NAME_SIZE);
  return {entry.display_name,
          end ? static_cast<std::size_t>(static_cast<const char*>(end) - entry.display_name)
              : DISPLAY_NAME_SIZE};
}

// Replaces the display name; a longer text is cut to the field.
inline void set_display_name(RomEntry& entry, std::string_view name) {
  std::memset(entry.display_name, 0, DISPLAY_NAME_SIZE);
  name.copy(entry.display_name, DISPLAY_NAME_SIZE);
}

// The file an entry was made from, as the scan listed it.
struct ImageFile {
  std::string long_name;      // as the file system gives it (its own bytes)
  std::uint64_t size = 0;     // bytes
  std::int64_t modified = 0;  // nanoseconds since 1970-01-01 00:00 UTC
};

// An entry that the scan named by its content, and what gave the name: the
// file name of the DAT that knows the image.
struct ContentNamed {
  std::size_t entry = 0;  // index into the table
  std::string source;

  friend bool operator==(const ContentNamed&, const ContentNamed&) = default;
};

// Records are only ever appended. Capacity grows to 256 records, then doubles.
struct RomTable {
  std::vector<RomEntry> entries;
  // The long file name (Windows-1252) of each entry, when the scan was asked
  // to keep them; empty otherwise.
  std::vector<std::string> long_names;
  // The entries that the scan named by their content (a DAT's title), in
  // order.
  std::vector<ContentNamed> content_named;
  // The file of each entry, in table order, when the scan filled the table;
  // empty for a table read from a list.
  std::vector<ImageFile> files;
  std::size_t count() const { return entries.size(); }
  std::size_t capacity() const { return entries.capacity(); }
};

// Appends a copy of the record; returns its index.
int push_rom_entry(RomTable& table, const RomEntry& entry);

}  // namespace quorbel
