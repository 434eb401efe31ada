// A romList.lch laid out line by line for a person to read: every line with
// its section and position, which the builder's own reader does not keep.
// The format's decoder decides what counts as damaged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/status.h"
#include "formats/list_item.h"

namespace quorbel {

struct ListLineView {
  int section = 0;
  int position = 0;  // within its section
  unsigned size_kib = 0;
  std::string path;  // the path field up to its first zero byte, at most 32 bytes
  std::string name;  // Windows-1252, without its terminator
};

struct ListSectionView {
  unsigned lines = 0;       // as the header says
  unsigned name_bytes = 0;  // as the header says
  unsigned name_bytes_found = 0;  // what the section's names take, terminators included
};

struct ListFileView {
  std::size_t file_size = 0;
  Status result;  // what read_rom_list says of these bytes
  bool has_fixed_part = false;  // the format's name and the 228 bytes of header, counts and totals
  unsigned line_count = 0;
  unsigned counted_lines = 0;    // the sum of the section line counts
  std::size_t fixed_size = 0;    // header plus the size and path fields of every line
  std::array<ListSectionView, SECTION_COUNT> sections{};
  std::vector<ListLineView> lines;  // in file order, as far as they could be read
  std::optional<std::size_t> unterminated_line;  // the line whose name runs off the end
  std::size_t trailing_bytes = 0;  // after the last name
};

// Reads as much of the layout as the bytes allow, never past their end.
// True when every line was read.
bool view_list_file(std::span<const std::uint8_t> data, ListFileView& view);

}  // namespace quorbel
