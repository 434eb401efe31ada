/*
 * Converts the favourites file between its bytes and a FavouritesFile, field by field at fixed
 * offsets. Decoding checks the header, then reads as many whole entries as both the count and the
 * data allow. Encoding starts from a zeroed buffer and fills in the fields, so that text shorter
 * than its field ends in zero bytes without a terminator being written.
 */
#include "formats/favourites_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/little_endian.h"
#include "formats/byte_fields.h"

namespace quorbel {

namespace {

// Cuts by bytes and writes no zero byte, so the field must be zeroed beforehand. A path of 32
// bytes fills its field, and the reader then takes the field's whole length.
void put_text(std::uint8_t* field, std::string_view text, std::size_t limit) {
  const std::string_view kept = text.substr(0, limit);
  std::memcpy(field, kept.data(), kept.size());
}

// Limited before the cast, which would otherwise wrap: 300 is stored as 255, not 44.
std::uint8_t stored_position(int position) {
  return static_cast<std::uint8_t>(std::min(position, FAV_MAX_STORED_POSITION));
}

}  // namespace

bool is_favourites_file(std::span<const std::uint8_t> data) {
  return data.size() >= sizeof FAV_MAGIC &&
         std::memcmp(data.data(), FAV_MAGIC, sizeof FAV_MAGIC) == 0;
}

Result<FavouritesFile> decode_favourites_file(std::span<const std::uint8_t> data) {
  if (data.size() < FAV_HEADER_SIZE || !is_favourites_file(data))
    return Status(Fault::damaged, {}, 0, "not a favourites file");
  FavouritesFile file;
  file.byte4 = data[FAV_BYTE_4_AT];
  file.entry_count = data[FAV_ENTRY_COUNT_AT];
  file.current_section = data[FAV_CURRENT_SECTION_AT];
  file.current_position = data[FAV_CURRENT_POSITION_AT];
  file.byte8 = data[FAV_BYTE_8_AT];
  file.current_path = read_text_field(data, FAV_CURRENT_PATH_AT, FAV_PATH_FIELD_SIZE);
  // A partial entry at the end is dropped by the division: 310 bytes leave 262 after the header,
  // which is 2 whole entries. A count of 5 then reads 2, and a count of 1 reads 1.
  const std::size_t whole = (data.size() - FAV_HEADER_SIZE) / FAV_ENTRY_SIZE;
  const std::size_t count = std::min(whole, static_cast<std::size_t>(file.entry_count));
  file.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Entry 2 starts at 48 + 212 = 260. As only whole entries are counted, the field reads below
    // stay inside the data without checks of their own.
    const std::size_t at = FAV_HEADER_SIZE + FAV_ENTRY_SIZE * i;
    Favourite entry;
    entry.path = read_text_field(data, at, FAV_PATH_FIELD_SIZE);
    entry.size_kib = read_u16(data, at + FAV_SIZE_AT);
    entry.byte34 = data[at + FAV_BYTE_34_AT];
    entry.section = data[at + FAV_SECTION_AT];
    entry.position = data[at + FAV_POSITION_AT];
    entry.name = read_text_field(data, at + FAV_NAME_AT, FAV_NAME_FIELD_SIZE);
    file.entries.push_back(std::move(entry));
  }
  return file;
}

ByteBuffer encode_favourites_file(const FavouritesFile& file) {
  ByteBuffer out = ByteBuffer::zeroed(FAV_HEADER_SIZE + FAV_ENTRY_SIZE * file.entries.size());
  std::uint8_t* const header = out.data();
  std::memcpy(header, FAV_MAGIC, sizeof FAV_MAGIC);
  header[FAV_BYTE_4_AT] = file.byte4;
  header[FAV_ENTRY_COUNT_AT] = static_cast<std::uint8_t>(file.entries.size());
  header[FAV_CURRENT_SECTION_AT] = static_cast<std::uint8_t>(file.current_section);
  header[FAV_CURRENT_POSITION_AT] = stored_position(file.current_position);
  header[FAV_BYTE_8_AT] = file.byte8;
  put_text(header + FAV_CURRENT_PATH_AT, file.current_path, FAV_PATH_FIELD_SIZE);
  for (std::size_t k = 0; k < file.entries.size(); ++k) {
    const Favourite& favourite = file.entries[k];
    std::uint8_t* const entry = header + FAV_HEADER_SIZE + FAV_ENTRY_SIZE * k;
    put_text(entry, favourite.path, FAV_PATH_FIELD_SIZE);
    put_u16(entry + FAV_SIZE_AT, favourite.size_kib);
    entry[FAV_BYTE_34_AT] = favourite.byte34;
    entry[FAV_SECTION_AT] = static_cast<std::uint8_t>(favourite.section);
    entry[FAV_POSITION_AT] = stored_position(favourite.position);
    // Reading accepts all 69 bytes of the field, so a name that fills it loses its last byte when
    // written back.
    put_text(entry + FAV_NAME_AT, favourite.name, FAV_NAME_LIMIT);
  }
  return out;
}

}  // namespace quorbel
