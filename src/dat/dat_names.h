// The roms of the DAT files of a run, found by size and content, and the
// display name each gives an image.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat_file.h"
#include "platform/file_system.h"

namespace quorbel {

class DatNames {
 public:
  // A DAT's roms, after those of the DATs added before: they match first.
  void add(std::vector<DatRom> roms);
  bool empty() const { return roms_.empty(); }
  // Whether some rom has that size, and whether one of those gives a SHA-1.
  bool has_size(std::uint64_t size) const { return by_size_.count(size) != 0; }
  bool gives_sha1(std::uint64_t size) const;
  // The first rom, in the order added, of that size and CRC32 whose SHA-1,
  // when it gives one, is sha1 (null: not computed, so such a rom does not
  // match); null when none.
  const DatRom* match(std::uint64_t size, std::uint32_t crc32, const Sha1Digest* sha1) const;

 private:
  std::vector<DatRom> roms_;
  std::map<std::uint64_t, std::vector<std::size_t>> by_size_;
};

// The display name that a rom gives its image: its game's description, the
// title where the game's name is a short set name, else the game's name;
// white space folded to single spaces, in Windows-1252 ("?" for what it
// lacks), cut to 95 bytes.
std::string dat_display_name(const DatRom& rom);

// Reads the DAT file at path and adds its roms; or why it cannot be used,
// nothing added: the path as given (UTF-8), the system's reason where it
// gave one, and the detail ("cannot read the file", "line N: REASON").
Status add_dat_file(DatNames& names, std::u16string_view path, FileSystem& fs = os_file_system());

// The message of a DAT file that add_dat_file refused: "cannot use DAT file
// NAME: line N: REASON".
std::string dat_file_problem(const Status& refused);

}  // namespace quorbel
