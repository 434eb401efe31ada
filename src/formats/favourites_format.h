// The launcher's favourites file, VRAX.FAV, to the byte: a 48-byte header
// that remembers the current ROM, then entries of 106 bytes back to back.
// Each ROM is named by its 8.3 path and by the place of its line in the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/status.h"

namespace quorbel {

inline constexpr char FAV_MAGIC[4] = {'V', 'R', 'X', 'F'};
inline constexpr std::size_t FAV_HEADER_SIZE = 48;
inline constexpr std::size_t FAV_ENTRY_SIZE = 106;
// The launcher keeps at most 64 favourites; entries beyond are not read.
inline constexpr int FAV_MAX_ENTRIES_READ = 64;
inline constexpr int FAV_NO_CURRENT_ROM = 0xFF;
inline constexpr std::size_t FAV_PATH_FIELD_SIZE = 32;
inline constexpr std::size_t FAV_NAME_FIELD_SIZE = 69;
inline constexpr std::size_t FAV_NAME_LIMIT = 68;  // the field's last byte stays zero
// One byte holds a position: 255 and beyond are stored as 255.
inline constexpr int FAV_MAX_STORED_POSITION = 255;

// Header fields. Bytes 4 and 8 have no known meaning and are written back.
inline constexpr std::size_t FAV_BYTE_4_AT = 4;
inline constexpr std::size_t FAV_ENTRY_COUNT_AT = 5;
inline constexpr std::size_t FAV_CURRENT_SECTION_AT = 6;
inline constexpr std::size_t FAV_CURRENT_POSITION_AT = 7;
inline constexpr std::size_t FAV_BYTE_8_AT = 8;
inline constexpr std::size_t FAV_CURRENT_PATH_AT = 10;

// Entry fields. Byte 34 has no known meaning and is written back.
inline constexpr std::size_t FAV_SIZE_AT = 32;
inline constexpr std::size_t FAV_BYTE_34_AT = 34;
inline constexpr std::size_t FAV_SECTION_AT = 35;
inline constexpr std::size_t FAV_POSITION_AT = 36;
inline constexpr std::size_t FAV_NAME_AT = 37;

struct Favourite {
  std::string path;  // up to the field's first zero byte
  unsigned size_kib = 0;
  std::uint8_t byte34 = 0;
  int section = 0;
  int position = 0;
  std::string name;  // Windows-1252, up to the field's first zero byte
};

struct FavouritesFile {
  std::uint8_t byte4 = 0;
  int entry_count = 0;  // as the header says; the encoder writes entries.size()
  int current_section = FAV_NO_CURRENT_ROM;
  int current_position = 0;
  std::uint8_t byte8 = 0;
  std::string current_path;
  std::vector<Favourite> entries;  // the whole entries present, at most entry_count
};

// Begins with "VRXF" (it may still be too short to be read).
bool is_favourites_file(std::span<const std::uint8_t> data);

// The file, or Fault::damaged when the bytes are shorter than the header or
// not a favourites file. Entries that the count announces but the file does
// not hold are left out.
Result<FavouritesFile> decode_favourites_file(std::span<const std::uint8_t> data);

// The file's bytes: fields cut to their size (names to 68 bytes), positions
// stored as 255 at most, every other byte zero.
ByteBuffer encode_favourites_file(const FavouritesFile& file);

}  // namespace quorbel
