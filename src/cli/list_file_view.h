// A romList.lch laid out line by line for a person to read: every line with
// its section and position, which the builder's own reader does not keep.
// The format's decoder decides what counts as damaged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
  unsigned lines = 0;             // as the header says
  unsigned name_bytes = 0;        // as the header says
  unsigned name_bytes_found = 0;  // what the section's names take, terminators included
};

struct ListFileView {
  unsigned line_count = 0;
  std::array<ListSectionView, SECTION_COUNT> sections{};
  std::vector<ListLineView> lines;  // in file order
  std::size_t trailing_bytes = 0;   // after the last name
};

// Every line of the file, read without a step past the end of the bytes; or
// Fault::damaged with the sub-fault that read_rom_list gives these bytes and
// words for a person that say what is wrong ("damaged romList.lch: ...").
Result<ListFileView> view_list_file(std::span<const std::uint8_t> data);

}  // namespace quorbel
