// A VRAX.FAV laid out for a person to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorbel {

inline constexpr int NO_CURRENT_ROM = 0xFF;

struct FavouriteView {
  int section = 0;
  int position = 0;
  unsigned size_kib = 0;
  std::string path;  // up to the field's first zero byte
  std::string name;  // Windows-1252, up to the field's first zero byte
};

struct FavouritesFileView {
  std::size_t file_size = 0;
  int entry_count = 0;  // as the header says
  int current_section = NO_CURRENT_ROM;
  int current_position = 0;
  std::string current_path;
  std::vector<FavouriteView> entries;  // the whole entries present, at most entry_count
};

bool is_favourites_file(std::span<const std::uint8_t> data);  // begins with "VRXF"

// False when the bytes are shorter than the header or not a favourites file.
// Entries that the count announces but the file does not hold are left out.
bool view_favourites_file(std::span<const std::uint8_t> data, FavouritesFileView& view);

}  // namespace quorbel
