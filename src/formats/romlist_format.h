// The launcher's list file, romList.lch, to the byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/alloc.h"
#include "common/little_endian.h"
#include "common/status.h"
#include "formats/list_item.h"
#include "formats/path_index.h"
#include "formats/rom_table.h"

namespace quorbel {

inline constexpr char ROMLIST_HEADER_TEXT[] =
    "Korvaden Rom File List  Data Ver 1.0 by Zendrawkiln 2013";
// What tells the format: other versions and authors are accepted.
inline constexpr std::string_view ROMLIST_FORMAT_NAME = "Korvaden Rom File List";
inline constexpr std::size_t ROMLIST_FIXED_SIZE = 228;
inline constexpr std::size_t ROMLIST_LINE_SIZE = 34;  // 2 size bytes + 32 path bytes
// Where the fields stand: the line count (16-bit), 27 section line counts
// (16-bit each), 27 section name byte totals (32-bit each); after the fixed
// part the line sizes, then one path field per line.
inline constexpr std::size_t ROMLIST_LINE_COUNT_AT = 64;
inline constexpr std::size_t ROMLIST_SECTION_LINES_AT = 66;
inline constexpr std::size_t ROMLIST_SECTION_NAME_BYTES_AT = 120;
inline constexpr std::size_t ROMLIST_PATH_FIELD_SIZE = 32;
inline constexpr int MAX_LIST_LINES = 65535;

// Lines and name bytes (terminators included) of each section.
void count_section_totals(const RomTable& table, std::span<const ListItem> items,
                          std::uint32_t (&line_counts)[SECTION_COUNT],
                          std::uint32_t (&name_bytes)[SECTION_COUNT]);

// The whole file for items already in list order (at most 65535 of them).
ByteBuffer encode_rom_list(const RomTable& table, std::span<const ListItem> items);

// A list file that cannot be read is Fault::damaged, with one of these
// details, in the words that messages give them ("damaged: cut short").
inline constexpr std::string_view LIST_NOT_A_LIST_FILE =
    "not a list file";  // short, or not this format
inline constexpr std::string_view LIST_COUNTS_DO_NOT_ADD_UP = "its section counts do not add up";
inline constexpr std::string_view LIST_CUT_SHORT = "cut short";  // too short for its lines
inline constexpr std::string_view LIST_NAME_WITHOUT_END = "a name has no end";

// Parses a list file into its distinct entries, in the order of their first
// line (the first line of a path decides its name and size). With lines_out,
// also every line of the file in file order, as the item of its section and
// entry. On failure neither output is touched.
Status read_rom_list(const std::uint8_t* data, std::size_t size, RomTable& entries_out,
                     std::vector<ListItem>* lines_out = nullptr);
// The same with the index of the entries' paths that the reading builds
// (over entries_out, which must stay where it is while the index is used).
Status read_rom_list(std::span<const std::uint8_t> data, RomTable& entries_out,
                     std::optional<PathIndex>& index_out);

// What read_rom_list says of the file, without taking up its entries: for a
// file that is only to be found sound or damaged.
Status check_rom_list(std::span<const std::uint8_t> data);

// What check_rom_list says of a list file of `size` bytes, from its fixed
// part alone (`head`: its first ROMLIST_FIXED_SIZE bytes, or all of a shorter
// file): after the lines' fields its names fill the bytes that the header's
// name totals give them, and at least a terminator for each line. For a file
// that another one is about to replace, whose names are not read.
Status check_rom_list_header(std::span<const std::uint8_t> head, std::uint64_t size);

// Begins with the format's name (it may still be too short to be read).
bool is_rom_list_file(std::span<const std::uint8_t> data);

// The fixed part of a list file as it stands.
struct ListFileHeader {
  unsigned line_count = 0;
  unsigned counted_lines = 0;  // the sum of the section line counts
  unsigned section_lines[SECTION_COUNT] = {};
  std::uint32_t section_name_bytes[SECTION_COUNT] = {};

  // The header with the size and path fields of every line.
  std::size_t fixed_size() const { return ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * line_count; }
};

// One line as the file holds it.
struct ListFileLine {
  int section = 0;
  int position = 0;  // within its section
  unsigned size_kib = 0;
  const std::uint8_t* path_field = nullptr;  // 32 bytes, zero after the path if it is shorter
  std::string_view name;                     // without its terminator
};

// The status of a list file that cannot be read, for one of the details above
// and the sub-fault that goes with it.
inline Status damaged_list(std::string_view detail, SubFault sub_fault) {
  return Status(Fault::damaged, {}, 0, std::string(detail), sub_fault);
}

// Ok when the lines can be read: the header is filled as far as the format's
// name and the fixed part allow.
Status decode_list_header(std::span<const std::uint8_t> data, ListFileHeader& header);

// For a header that decode_list_header accepted: calls on_line(const
// ListFileLine&) for every line in file order, until a name runs off the end
// (LIST_NAME_WITHOUT_END). names_end, when given, receives the offset just
// past the last name read.
template <typename OnLine>
Status decode_list_lines(std::span<const std::uint8_t> data, const ListFileHeader& header,
                         OnLine&& on_line, std::size_t* names_end = nullptr) {
  const std::size_t n = header.line_count;
  const std::uint8_t* const sizes = data.data() + ROMLIST_FIXED_SIZE;
  const std::uint8_t* const paths = sizes + 2 * n;
  const std::uint8_t* const end = data.data() + data.size();
  const std::uint8_t* names = data.data() + header.fixed_size();
  Status result;
  // The section counts add up to n, so every line has its section.
  int section = 0;
  unsigned position = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (position >= header.section_lines[section]) {
      ++section;
      position = 0;
    }
    const void* zero = std::memchr(names, 0, static_cast<std::size_t>(end - names));
    if (zero == nullptr) {
      result = damaged_list(LIST_NAME_WITHOUT_END, SubFault::name_without_end);
      break;
    }
    const auto* const terminator = static_cast<const std::uint8_t*>(zero);
    ListFileLine line;
    line.section = section;
    line.position = static_cast<int>(position++);
    line.size_kib = get_u16(sizes + 2 * i);
    line.path_field = paths + ROMLIST_PATH_FIELD_SIZE * i;
    line.name = {reinterpret_cast<const char*>(names),
                 static_cast<std::size_t>(terminator - names)};
    on_line(line);
    names = terminator + 1;
  }
  if (names_end != nullptr) *names_end = static_cast<std::size_t>(names - data.data());
  return result;
}

}  // namespace quorbel
