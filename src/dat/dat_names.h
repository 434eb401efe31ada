// The roms of the DAT files of a run, found by size and content, and the
// name each gives an image.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dat/dat_file.h"
#include "platform/file_system.h"

namespace quorbel {

class DatNames {
 public:
  // A DAT's games and roms, after those of the DATs added before: they match
  // first. file_name: the DAT's, as the record keeps it for the names it
  // gives (a longer one is cut where the record's field ends).
  void add(DatFile dat, std::string_view file_name);
  bool empty() const { return dats_.roms.empty(); }
  // Whether some rom has that size, and whether one of those gives a SHA-1.
  bool has_size(std::uint64_t size) const;
  bool gives_sha1(std::uint64_t size) const;
  // The first rom, in the order added, of that size and CRC32 whose SHA-1,
  // when it gives one, is the image's; null when none. sha1 gives the
  // image's, and is asked at most once: only when a rom of that size and
  // CRC32 gives a SHA-1.
  const DatRom* match(std::uint64_t size, std::uint32_t crc32,
                      const std::function<Sha1Digest()>& sha1) const;
  // The name that a rom gives its image: its game's description, the title
  // where the game's name is a short set name, else the game's name, then
  // the rom's tags; white space folded to single spaces, in Windows-1252
  // ("?" for what it lacks). Longer than a display name may be: the caller
  // fits it.
  std::string title_of(const DatRom& rom) const;
  // The file name of the DAT that the rom is of.
  std::string_view dat_of(const DatRom& rom) const;

 private:
  // The range of by_size_ whose roms have that size.
  std::pair<std::size_t, std::size_t> of_size(std::uint64_t size) const;

  DatFile dats_;  // every DAT added, one after the other; titles in Windows-1252, folded
  std::vector<std::size_t> by_size_;  // into dats_.roms, by size, then in the order added
  // Each DAT added, in order: its file name and its first game in dats_.titles.
  std::vector<std::string> files_;
  std::vector<std::uint32_t> first_games_;
};

// Reads the DAT file at path and adds its games; or why it cannot be used,
// nothing added. The status names the path as given and carries the
// system's reason where it gave one; its detail is the message:
// "cannot use DAT file NAME: cannot read the file", "... line N: REASON",
// or "no game in NAME" for a file without one (a failed download, an empty
// datafile).
Status add_dat_file(DatNames& names, std::string_view path, FileSystem& fs);

// The message of a DAT file that add_dat_file refused, with the system's
// reason where it gave one.
std::string dat_file_problem(const Status& refused);

}  // namespace quorbel
