// For the tests of a whole run: the two launcher files laid out by hand, byte
// by byte, a log callback that keeps the lines, and the report as a row.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/log.h"
#include "generate/build_request.h"
#include "platform/file_system.h"

namespace quorbel::testing {

inline void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

inline void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A field of `size` bytes: the text, then zero bytes.
inline void put_field(std::string& out, const std::string& text, std::size_t size) {
  out += text.substr(0, size);
  out.append(size - std::min(size, text.size()), '\0');
}

// One line of a list file. Sections: 0 is "#", 1 to 26 are "A" to "Z".
struct ListLine {
  int section;
  std::string path;
  unsigned size_kib;
  std::string name;
};

// The bytes of a list file whose lines stand in the order given (grouped by
// section, in increasing section order).
inline std::string list_file(const std::vector<ListLine>& lines) {
  std::uint32_t counts[27] = {};
  std::uint32_t name_bytes[27] = {};
  for (const ListLine& line : lines) {
    ++counts[line.section];
    name_bytes[line.section] += static_cast<std::uint32_t>(line.name.size() + 1);
  }
  std::string out = "Korvaden Rom File List  Data Ver 1.0 by Zendrawkiln 2013-----";
  out.append(3, '\0');
  put16(out, static_cast<unsigned>(lines.size()));
  for (std::uint32_t count : counts) put16(out, count);
  for (std::uint32_t bytes : name_bytes) put32(out, bytes);
  for (const ListLine& line : lines) put16(out, line.size_kib);
  for (const ListLine& line : lines) put_field(out, line.path, 32);
  for (const ListLine& line : lines) out += line.name + '\0';
  return out;
}

// One entry of a favourites file.
struct Favourite {
  std::string path;
  unsigned size_kib;
  int section;
  int position;
  std::string name;
  std::uint8_t flags = 0;  // byte 34, kept as it is
};

// The current ROM of a favourites file; section 0xFF for none.
struct CurrentRom {
  int section = 0xFF;
  int position = 0;
  std::string path;
  std::uint8_t byte8 = 0;
};

inline std::string favourites_file(const CurrentRom& current, const std::vector<Favourite>& entries,
                                   std::uint8_t byte4 = 1) {
  std::string out = "VRXF";
  out += static_cast<char>(byte4);
  out += static_cast<char>(entries.size());
  out += static_cast<char>(current.section);
  out += static_cast<char>(current.position);
  out += static_cast<char>(current.byte8);
  out += '\0';
  put_field(out, current.path, 32);
  out.append(6, '\0');
  for (const Favourite& f : entries) {
    put_field(out, f.path, 32);
    put16(out, f.size_kib);
    out += static_cast<char>(f.flags);
    out += static_cast<char>(f.section);
    out += static_cast<char>(f.position);
    put_field(out, f.name, 69);
  }
  return out;
}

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
