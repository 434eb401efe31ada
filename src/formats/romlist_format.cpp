/*
 * Writes and reads the list file: a fixed part of counts, then all line sizes, all path fields and
 * all names, block after block. Encoding adds up the section totals first, because they give the
 * buffer's size, and then fills the three blocks in one pass. Reading checks the fixed part, then
 * that the lines' fields fit, and only then walks the names, merging lines of one path into one
 * entry. The full check takes the same walk without keeping anything; the header check needs just
 * the fixed part and the file's size.
 */
#include "formats/romlist_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/little_endian.h"
#include "common/text_encoding.h"
#include "formats/path_index.h"

namespace quorbel {

namespace {

constexpr std::size_t HEADER_TEXT_SIZE = 56;
// sizeof counts the literal's closing zero, hence the + 1. A header text of another length would
// not compile, as the dashes follow it directly at 56.
static_assert(sizeof ROMLIST_HEADER_TEXT == HEADER_TEXT_SIZE + 1);
constexpr std::size_t DASHES_AT = 56;
constexpr std::size_t DASH_COUNT = 5;
constexpr std::size_t MAX_PATH_LENGTH = ROMLIST_PATH_FIELD_SIZE - 1;

// The path field as the table spells paths, into a field zero after it: cut at its
// first zero and to 31 bytes, upper case (the launcher may have stored it in
// lower case).
void read_path_field(const std::uint8_t* field, char (&path)[ROMLIST_PATH_FIELD_SIZE]) {
  std::memcpy(path, field, MAX_PATH_LENGTH);
  // Bounded by 31 because byte 31 of path is not set yet. A field of 32 bytes without a zero gives
  // 31 and only the last byte is cleared below; "AB", a zero and junk gives 2 and clears 30.
  const std::size_t length = strnlen(path, MAX_PATH_LENGTH);
  std::memset(path + length, 0, ROMLIST_PATH_FIELD_SIZE - length);
  to_upper_inplace(std::span<char>(path));
}

}  // namespace

void count_section_totals(const RomTable& table, std::span<const ListItem> items,
                          std::uint32_t (&line_counts)[SECTION_COUNT],
                          std::uint32_t (&name_bytes)[SECTION_COUNT]) {
  std::fill(std::begin(line_counts), std::end(line_counts), 0);
  std::fill(std::begin(name_bytes), std::end(name_bytes), 0);
  for (const ListItem& item : items) {
    // Neither the entry index nor the section is checked here, so the caller must pass items that
    // are in range for the table and the totals.
    const RomEntry& entry = table.entries[static_cast<std::size_t>(item.entry_index)];
    line_counts[item.section] += 1;
    name_bytes[item.section] += static_cast<std::uint32_t>(display_name_of(entry).size() + 1);
  }
}

ByteBuffer encode_rom_list(const RomTable& table, std::span<const ListItem> items) {
  std::uint32_t line_counts[SECTION_COUNT];
  std::uint32_t name_bytes[SECTION_COUNT];
  count_section_totals(table, items, line_counts, name_bytes);
  const std::size_t n = items.size();
  // One line named "Zap" makes 228 + 34 + 4 = 266 bytes.
  std::size_t size = ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * n;
  for (std::uint32_t bytes : name_bytes) size += bytes;

  // Every byte is written below, so the 3.8 MB of a full list are not
  // cleared first.
  ByteBuffer out(size);
  std::uint8_t* const file = out.data();
  // Bytes 61 to 63, between the dashes and the line count, are written by nothing else, so this
  // clearing is what makes them zero.
  std::memset(file, 0, ROMLIST_FIXED_SIZE);
  std::memcpy(file, ROMLIST_HEADER_TEXT, HEADER_TEXT_SIZE);
  std::memset(file + DASHES_AT, '-', DASH_COUNT);
  put_u16(file + ROMLIST_LINE_COUNT_AT, static_cast<std::uint32_t>(n));
  for (int s = 0; s < SECTION_COUNT; ++s) {
    put_u16(file + ROMLIST_SECTION_LINES_AT + 2 * s, line_counts[s]);
    put_u32(file + ROMLIST_SECTION_NAME_BYTES_AT + 4 * s, name_bytes[s]);
  }

  std::uint8_t* const sizes = file + ROMLIST_FIXED_SIZE;
  // With 4 lines the sizes start at 228, the paths at 236 and the names at 364.
  std::uint8_t* const paths = sizes + 2 * n;
  std::uint8_t* names = file + ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * n;
  for (std::size_t i = 0; i < n; ++i) {
    const RomEntry& entry = table.entries[static_cast<std::size_t>(items[i].entry_index)];
    put_u16(sizes + 2 * i, static_cast<std::uint32_t>(entry.size_kib));
    std::uint8_t* const path = paths + ROMLIST_PATH_FIELD_SIZE * i;
    // A path that fills all 32 bytes is cut to 31, so the field in the file always ends in a zero.
    const std::size_t path_length = strnlen(entry.short_path, MAX_PATH_LENGTH);
    std::memcpy(path, entry.short_path, path_length);
    std::memset(path + path_length, 0, ROMLIST_PATH_FIELD_SIZE - path_length);
    const std::string_view name = display_name_of(entry);
    std::memcpy(names, name.data(), name.size());
    names[name.size()] = 0;
    // The same size + 1 that count_section_totals added for this line, so after the last line the
    // cursor stands exactly at the buffer's end.
    names += name.size() + 1;
  }
  return out;
}

bool is_rom_list_file(std::span<const std::uint8_t> data) {
  return data.size() >= ROMLIST_FORMAT_NAME.size() &&
         std::memcmp(data.data(), ROMLIST_FORMAT_NAME.data(), ROMLIST_FORMAT_NAME.size()) == 0;
}

namespace {

// The format's name and the counts of the fixed part.
Status decode_fixed_part(std::span<const std::uint8_t> data, ListFileHeader& header) {
  header = ListFileHeader{};
  // The format's name needs only 22 bytes, so the size is tested as well before the counts further
  // back are read.
  if (data.size() < ROMLIST_FIXED_SIZE || !is_rom_list_file(data))
    return damaged_list(LIST_NOT_A_LIST_FILE, SubFault::not_a_list_file);
  const std::uint8_t* const file = data.data();
  header.line_count = get_u16(file + ROMLIST_LINE_COUNT_AT);
  for (int s = 0; s < SECTION_COUNT; ++s) {
    header.section_lines[s] = get_u16(file + ROMLIST_SECTION_LINES_AT + 2 * s);
    header.section_name_bytes[s] = get_u32(file + ROMLIST_SECTION_NAME_BYTES_AT + 4 * s);
    header.counted_lines += header.section_lines[s];
  }
  // decode_list_lines moves on to the next section without a bound of its own; this equality is
  // what keeps it within the section counts.
  if (header.counted_lines != header.line_count)
    return damaged_list(LIST_COUNTS_DO_NOT_ADD_UP, SubFault::counts_do_not_add_up);
  return {};
}

}  // namespace

Status decode_list_header(std::span<const std::uint8_t> data, ListFileHeader& header) {
  if (Status fixed = decode_fixed_part(data, header); !fixed) return fixed;
  if (data.size() < header.fixed_size())
    return damaged_list(LIST_CUT_SHORT, SubFault::list_cut_short);
  return {};
}

Status check_rom_list_header(std::span<const std::uint8_t> head, std::uint64_t size) {
  ListFileHeader header;
  if (Status fixed = decode_fixed_part(head, header); !fixed) return fixed;
  if (size < header.fixed_size()) return damaged_list(LIST_CUT_SHORT, SubFault::list_cut_short);
  // Summed in 64 bits, since 27 totals of 32 bits each can exceed 32 bits.
  std::uint64_t name_bytes = 0;
  for (const std::uint32_t bytes : header.section_name_bytes) name_bytes += bytes;
  // The test above rules out a wrap in the subtraction. Totals of zero do not excuse missing
  // names: three lines need at least three bytes, one terminator each.
  if (size - header.fixed_size() < std::max<std::uint64_t>(name_bytes, header.line_count))
    return damaged_list(LIST_NAME_WITHOUT_END, SubFault::name_without_end);
  return {};
}

Status check_rom_list(std::span<const std::uint8_t> data) {
  ListFileHeader header;
  if (Status result = decode_list_header(data, header); !result) return result;
  return decode_list_lines(data, header, [](const ListFileLine&) {});
}

namespace {

Status read_entries(std::span<const std::uint8_t> bytes, RomTable& entries_out,
                    std::vector<ListItem>* lines_out, std::optional<PathIndex>* index_out) {
  ListFileHeader header;
  if (Status result = decode_list_header(bytes, header); !result) return result;
  // Everything is gathered in locals and moved out at the end, so a name without an end in the
  // last line leaves the caller's outputs alone.
  RomTable table;
  // Room for every line from the start: the table never moves while it fills.
  table.entries.reserve(header.line_count);
  PathIndex seen(table, header.line_count);
  std::vector<ListItem> lines;
  if (lines_out) lines.reserve(header.line_count);
  Status result = decode_list_lines(bytes, header, [&](const ListFileLine& line) {
    char path[ROMLIST_PATH_FIELD_SIZE];
    read_path_field(line.path_field, path);
    // The first line of a path decides its entry's name and size.
    const std::size_t next = table.count();
    const std::size_t entry_index = seen.claim(path, next);
    // Recorded before the early return, so a repeated path keeps its line: paths X, Y, X give the
    // entry indexes 0, 1, 0.
    if (lines_out) lines.push_back({line.section, static_cast<int>(entry_index)});
    if (entry_index != next) return;
    RomEntry entry;
    std::memcpy(entry.short_path, path, sizeof path);
    // The entry starts out zeroed, so a shorter name is followed by a zero; one of 102 bytes or
    // more fills the field and has none.
    std::memcpy(entry.display_name, line.name.data(),
                std::min(line.name.size(), DISPLAY_NAME_SIZE));
    entry.size_kib = static_cast<int>(line.size_kib);
    entry.scan_index = static_cast<int>(next);
    push_rom_entry(table, entry);
  });
  if (!result) return result;
  entries_out = std::move(table);
  if (lines_out) *lines_out = std::move(lines);
  // Only after the move, because the index must refer to entries_out: the local table is gone once
  // this function returns.
  if (index_out) index_out->emplace(entries_out, std::move(seen));
  return {};
}

}  // namespace

Status read_rom_list(const std::uint8_t* data, std::size_t size, RomTable& entries_out,
                     std::vector<ListItem>* lines_out) {
  return read_entries({data, size}, entries_out, lines_out, nullptr);
}

Status read_rom_list(std::span<const std::uint8_t> data, RomTable& entries_out,
                     std::optional<PathIndex>& index_out) {
  return read_entries(data, entries_out, nullptr, &index_out);
}

}  // namespace quorbel
