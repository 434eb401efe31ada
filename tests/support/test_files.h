// Launcher files assembled byte by byte for the tests, independently of the
// builder's own encoder.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/romlist_format.h"

namespace quorbel::testing {

struct SampleLine {
  int section;
  unsigned size_kib;
  std::string path;
  std::string name;
};

// Low byte first: 0x1234 is stored as 34 12. The buffer must already reach to at + 1, as nothing
// here makes it grow.
inline void put_u16(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value) {
  put_u16(bytes, at, value & 0xFFFF);
  put_u16(bytes, at + 2, value >> 16);
}

// Writes no closing zero; the callers start from a zeroed buffer, so the byte after a text is its
// end.
inline void put_text(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text) {
  std::memcpy(bytes.data() + at, text.data(), text.size());
}

// Lines given grouped by section, in increasing section order.
inline std::vector<std::uint8_t> list_file_bytes(const std::vector<SampleLine>& lines) {
  const std::size_t n = lines.size();
  std::size_t names = 0;
  for (const SampleLine& line : lines) names += line.name.size() + 1;
  // After 228 bytes of header come n sizes of 2 bytes, n paths of 32 bytes, and the names, each
  // with a closing zero. Two lines named "A" and "BC" give 228 + 68 + 5 = 301 bytes.
  std::vector<std::uint8_t> bytes(228 + 34 * n + names, 0);
  put_text(bytes, 0, ROMLIST_HEADER_TEXT);
  put_text(bytes, 56, "-----");
  put_u16(bytes, 64, static_cast<unsigned>(n));
  unsigned counts[27] = {};
  unsigned name_bytes[27] = {};
  std::size_t cursor = 228 + 34 * n;
  for (std::size_t i = 0; i < n; ++i) {
    const SampleLine& line = lines[i];
    // The section indexes arrays of 27, so it must lie in 0 to 26.
    ++counts[line.section];
    name_bytes[line.section] += static_cast<unsigned>(line.name.size() + 1);
    put_u16(bytes, 228 + 2 * i, line.size_kib);
    // A path of at most 31 bytes keeps its closing zero; a longer one would run into the next
    // field.
    put_text(bytes, 228 + 2 * n + 32 * i, line.path);
    put_text(bytes, cursor, line.name);
    cursor += line.name.size() + 1;
  }
  // The two tables fill the rest of the header exactly: counts at 66 to 119, name bytes at 120 to
  // 227. Sections without lines get zeros.
  for (int s = 0; s < 27; ++s) {
    put_u16(bytes, 66 + 2 * s, counts[s]);
    put_u32(bytes, 120 + 4 * s, name_bytes[s]);
  }
  return bytes;
}

struct SampleFavourite {
  std::string path;
  unsigned size_kib;
  int section;
  int position;
  std::string name;
};

// entry_count < 0: the number of entries given.
inline std::vector<std::uint8_t> favourites_file_bytes(int current_section, int current_position,
                                                       const std::string& current_path,
                                                       const std::vector<SampleFavourite>& entries,
                                                       int entry_count = -1) {
  std::vector<std::uint8_t> bytes(48 + 106 * entries.size(), 0);
  put_text(bytes, 0, "VRXF");
  // An explicit entry_count lets a test store a count that disagrees with the entries present.
  bytes[5] = static_cast<std::uint8_t>(entry_count < 0 ? entries.size() : entry_count);
  bytes[6] = static_cast<std::uint8_t>(current_section);
  bytes[7] = static_cast<std::uint8_t>(current_position);
  put_text(bytes, 10, current_path);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The second entry starts at 154, with its size at 186, section at 189, position at 190 and
    // name at 191. A name has 69 bytes before the next entry begins.
    const std::size_t at = 48 + 106 * i;
    put_text(bytes, at, entries[i].path);
    put_u16(bytes, at + 32, entries[i].size_kib);
    bytes[at + 35] = static_cast<std::uint8_t>(entries[i].section);
    bytes[at + 36] = static_cast<std::uint8_t>(entries[i].position);
    put_text(bytes, at + 37, entries[i].name);
  }
  return bytes;
}

}  // namespace quorbel::testing
