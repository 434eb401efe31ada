/*
 * Decodes the bytes of a favourites file into plain fields for display. The signature and the
 * header size are checked before a header field is read, then the fixed-size entries are copied in
 * file order.
 */
#include "cli/favourites_view.h"

#include <cstring>

#include "formats/byte_fields.h"
#include "generate/favourites.h"

namespace quorbel {

namespace {

constexpr std::size_t PATH_FIELD_SIZE = 32;
constexpr std::size_t NAME_FIELD_SIZE = 69;

}  // namespace

bool is_favourites_file(std::span<const std::uint8_t> data) {
  return data.size() >= 4 && std::memcmp(data.data(), "VRXF", 4) == 0;
}

bool view_favourites_file(std::span<const std::uint8_t> data, FavouritesFileView& view) {
  // A view used before loses its old entries here, and file_size is set even when the result is
  // false.
  view = FavouritesFileView{};
  view.file_size = data.size();
  if (data.size() < FAV_HEADER_SIZE || !is_favourites_file(data)) return false;
  view.entry_count = data[5];
  view.current_section = data[6];
  view.current_position = data[7];
  view.current_path = read_text_field(data, 10, PATH_FIELD_SIZE);
  // The division drops a cut last entry: 416 bytes with a 48-byte header and 106-byte entries give
  // 368 / 106 = 3. The size check above keeps this unsigned subtraction from wrapping.
  const std::size_t whole = (data.size() - FAV_HEADER_SIZE) / FAV_ENTRY_SIZE;
  for (std::size_t i = 0; i < whole && i < static_cast<std::size_t>(view.entry_count); ++i) {
    const std::size_t at = FAV_HEADER_SIZE + FAV_ENTRY_SIZE * i;
    FavouriteView entry;
    entry.path = read_text_field(data, at, PATH_FIELD_SIZE);
    entry.size_kib = read_u16(data, at + 32);
    entry.section = data[at + 35];
    entry.position = data[at + 36];
    entry.name = read_text_field(data, at + 37, NAME_FIELD_SIZE);
    view.entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace quorbel
