// The launcher's list file, romList.lch, to the byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/alloc.h"
#include "formats/list_item.h"
#include "formats/rom_table.h"

namespace quorbel {

inline constexpr char ROMLIST_HEADER_TEXT[] =
    "Korvaden Rom File List  Data Ver 1.0 by Zendrawkiln 2013";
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

// Results of read_rom_list.
inline constexpr int ROMLIST_OK = 0;
inline constexpr int ROMLIST_BAD_HEADER = -1;        // short, or not this format
inline constexpr int ROMLIST_BAD_COUNTS = -2;        // section counts do not add up
inline constexpr int ROMLIST_TRUNCATED = -3;         // too short for its lines
inline constexpr int ROMLIST_UNTERMINATED_NAME = -4;

// Parses a list file into its distinct entries, in the order of their first
// line (the first line of a path decides its name and size). With lines_out,
// also every line of the file in file order, as the item of its section and
// entry. On failure neither output is touched.
int read_rom_list(const std::uint8_t* data, std::size_t size, RomTable& entries_out,
                  std::vector<ListItem>* lines_out = nullptr);

}  // namespace quorbel
