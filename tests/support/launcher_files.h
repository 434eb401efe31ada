// The launcher's two files laid out by hand, field by field, independently of
// the codecs, so that a test of a codec does not check it against itself.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// entry_count < 0: the number of entries given.
inline std::string favourites_file(const CurrentRom& current, const std::vector<Favourite>& entries,
                                   std::uint8_t byte4 = 1, int entry_count = -1) {
  std::string out = "VRXF";
  out += static_cast<char>(byte4);
  out += static_cast<char>(entry_count < 0 ? static_cast<int>(entries.size()) : entry_count);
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

inline std::vector<std::uint8_t> to_bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Bytes written as hexadecimal pairs; blanks and line breaks are ignored.
inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  int high = -1;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return bytes;
}

}  // namespace quorbel::testing
