/*
 * Writes a table of ROM entries as the launcher's binary list and reads such a list back into a
 * table. The file is a fixed header with counts for each section, then all sizes, all 32-byte
 * paths and all zero-terminated names, each in line order. A line does not store its section: only
 * the counts tell where one section ends, so items must reach encode_rom_list already grouped by
 * section in ascending order. The reader checks the header and the counts before it touches the
 * lines, and merges lines that share a path.
 */
#include "build/romlist_format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/text_encoding.h"

namespace quorbel {

namespace {

constexpr std::size_t HEADER_TEXT_SIZE = 56;
// The extra 1 is the literal's terminator, which is not written to the file.
static_assert(sizeof ROMLIST_HEADER_TEXT == HEADER_TEXT_SIZE + 1);
// Only the format's name is checked: other versions and authors are accepted.
constexpr std::string_view FORMAT_NAME = "Korvaden Rom File List";
constexpr std::size_t DASHES_AT = 56;
constexpr std::size_t DASH_COUNT = 5;
constexpr std::size_t LINE_COUNT_AT = 64;
// From 66 to 120 there is room for 27 counts of 2 bytes; more sections would run into the name
// totals.
constexpr std::size_t SECTION_LINES_AT = 66;
constexpr std::size_t SECTION_NAME_BYTES_AT = 120;
constexpr std::size_t PATH_FIELD_SIZE = 32;
// The last byte of the field stays zero, so a stored path is always terminated.
constexpr std::size_t MAX_PATH_LENGTH = PATH_FIELD_SIZE - 1;

void put16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Low byte first, whatever the machine's own order: 0x00012345 is stored as 45 23 01 00.
void put32(std::uint8_t* at, std::uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

unsigned get16(const std::uint8_t* at) { return at[0] | (at[1] << 8); }

}  // namespace

// The arrays are cleared here, so callers may pass them uninitialised. Sections and entry indexes
// are not checked and must be in range.
void count_section_totals(const RomTable& table, std::span<const ListItem> items,
                          std::uint32_t (&line_counts)[SECTION_COUNT],
                          std::uint32_t (&name_bytes)[SECTION_COUNT]) {
  std::fill(std::begin(line_counts), std::end(line_counts), 0);
  std::fill(std::begin(name_bytes), std::end(name_bytes), 0);
  for (const ListItem& item : items) {
    const RomEntry& entry = table.entries[static_cast<std::size_t>(item.entry_index)];
    line_counts[item.section] += 1;
    // The terminator counts too: "Galaga" adds 7.
    name_bytes[item.section] += static_cast<std::uint32_t>(display_name_of(entry).size() + 1);
  }
}

ByteBuffer encode_rom_list(const RomTable& table, std::span<const ListItem> items) {
  std::uint32_t line_counts[SECTION_COUNT];
  std::uint32_t name_bytes[SECTION_COUNT];
  count_section_totals(table, items, line_counts, name_bytes);
  const std::size_t n = items.size();
  std::size_t size = ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * n;
  for (std::uint32_t bytes : name_bytes) size += bytes;

  // The zero fill is relied on below: it provides the gap after the dashes, the padding of short
  // paths and the end of every name.
  ByteBuffer out = ByteBuffer::zeroed(size);
  std::uint8_t* const file = out.data();
  std::memcpy(file, ROMLIST_HEADER_TEXT, HEADER_TEXT_SIZE);
  std::memset(file + DASHES_AT, '-', DASH_COUNT);
  // put16 keeps only the low 16 bits, so 65536 lines would be stored as 0; callers must stay
  // within 65535.
  put16(file + LINE_COUNT_AT, static_cast<std::uint32_t>(n));
  for (int s = 0; s < SECTION_COUNT; ++s) {
    put16(file + SECTION_LINES_AT + 2 * s, line_counts[s]);
    put32(file + SECTION_NAME_BYTES_AT + 4 * s, name_bytes[s]);
  }

  std::uint8_t* const sizes = file + ROMLIST_FIXED_SIZE;
  std::uint8_t* const paths = sizes + 2 * n;
  std::uint8_t* names = file + ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * n;
  for (std::size_t i = 0; i < n; ++i) {
    const RomEntry& entry = table.entries[static_cast<std::size_t>(items[i].entry_index)];
    put16(sizes + 2 * i, static_cast<std::uint32_t>(entry.size_kib));
    std::memcpy(paths + PATH_FIELD_SIZE * i, entry.short_path,
                strnlen(entry.short_path, MAX_PATH_LENGTH));
    const std::string_view name = display_name_of(entry);
    std::memcpy(names, name.data(), name.size());
    names += name.size() + 1;  // the terminator is already zero
  }
  return out;
}

int read_rom_list(const std::uint8_t* data, std::size_t size, RomTable& entries_out) {
  // The size is tested first, so that the comparison and the count reads below stay inside the
  // data.
  if (size < ROMLIST_FIXED_SIZE || std::memcmp(data, FORMAT_NAME.data(), FORMAT_NAME.size()) != 0)
    return ROMLIST_BAD_HEADER;
  const std::size_t n = get16(data + LINE_COUNT_AT);
  std::size_t counted = 0;
  for (int s = 0; s < SECTION_COUNT; ++s) counted += get16(data + SECTION_LINES_AT + 2 * s);
  if (counted != n) return ROMLIST_BAD_COUNTS;
  const std::size_t names_at = ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * n;
  // With n at most 65535 the sum cannot overflow, and past this check every size and path can be
  // read without further tests.
  if (size < names_at) return ROMLIST_TRUNCATED;

  const std::uint8_t* const sizes = data + ROMLIST_FIXED_SIZE;
  const std::uint8_t* const paths = sizes + 2 * n;
  const std::uint8_t* names = data + names_at;
  const std::uint8_t* const end = data + size;
  RomTable table;
  // Paths already taken, so that a repeated path costs one lookup rather
  // than a pass over the whole table.
  std::unordered_set<std::string> seen;
  seen.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    RomEntry entry;
    // One byte more than the field, so the text is terminated even when all 32 bytes in the file
    // are used.
    char field[PATH_FIELD_SIZE + 1] = {};
    std::memcpy(field, paths + PATH_FIELD_SIZE * i, PATH_FIELD_SIZE);
    // Done before the path is looked up, so spellings that differ only in ASCII case count as one
    // path.
    to_upper_inplace(field);
    std::memcpy(entry.short_path, field, strnlen(field, MAX_PATH_LENGTH));

    // If the names run out early, the remaining length is 0, memchr finds nothing and the list is
    // rejected.
    const void* zero = std::memchr(names, 0, static_cast<std::size_t>(end - names));
    if (zero == nullptr) return ROMLIST_UNTERMINATED_NAME;
    const auto name_end = static_cast<const std::uint8_t*>(zero);
    const std::size_t length = static_cast<std::size_t>(name_end - names);
    std::memcpy(entry.display_name, names, std::min(length, DISPLAY_NAME_SIZE));
    // The cursor moves past the full name even if it was cut above, and before a repeated path is
    // skipped; otherwise every later line would get the wrong name.
    names = name_end + 1;

    entry.size_kib = static_cast<int>(get16(sizes + 2 * i));
    // The first line of a path decides its entry's name and size.
    if (!seen.emplace(entry.short_path).second) continue;
    entry.scan_index = static_cast<int>(table.count());
    push_rom_entry(table, entry);
  }
  // The result is handed over only here, so a failed read leaves the caller's table as it was.
  entries_out = std::move(table);
  return ROMLIST_OK;
}

}  // namespace quorbel
