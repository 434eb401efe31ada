// DAT files: the ROM collectors' descriptions of known images, in the Logiqx
// XML datafile format or the ClrMamePro text format. A DAT comes from
// outside: whatever is wrong with it is refused whole, with its line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "platform/sha1.h"

namespace quorbel {

// One rom of a game, as the DAT gives it. A rom that gives no size or no
// CRC32 (an image nobody could read, marked "nodump") cannot be matched and
// is left out.
struct DatRom {
  std::uint64_t size = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t game = 0;  // its game's place in DatFile::titles
  // What tells the rom apart from the other roms of its game (rom_tags):
  // tags of its name, in DatFile::tag_text, or its number among them.
  std::uint32_t tags_at = 0;
  std::uint16_t tags_size = 0;
  bool numbered = false;
  std::optional<Sha1Digest> sha1;
};

// What a DAT holds: each game's title once, then the roms of every game.
// A rom takes 48 bytes here and at least 17 of the file, a game 32 and 13;
// with the file itself and the growth of the tables, reading a DAT takes at
// most ten times the file's size.
struct DatFile {
  std::vector<std::string> titles;  // UTF-8: the description, else the name
  std::vector<DatRom> roms;         // in the DAT's order: a game's roms stand together
  std::string tag_text;             // UTF-8: the roms' tags, one after the other
};

// What tells the rom at that place apart from the other roms of its game,
// as text after the game's title: " (Disk 1 of 3)", " (rom 2 of 3)"; empty
// for the only rom of a game.
std::string rom_tags(const DatFile& dat, std::size_t rom);

// Longest text a DAT may give for a name or a description, in bytes.
inline constexpr std::size_t MAX_DAT_TEXT = 4096;
// Largest DAT file that is read.
inline constexpr std::uint64_t MAX_DAT_FILE_SIZE = 256u << 20;
// Deepest nesting of elements or blocks taken: the formats use three levels.
inline constexpr int MAX_DAT_DEPTH = 8;

// Either format, told by its first character: "<" is XML.
Result<DatFile> read_dat(std::span<const std::uint8_t> bytes);

// The one reader behind read_dat for each format.
Result<DatFile> read_logiqx_dat(std::span<const std::uint8_t> bytes);
Result<DatFile> read_clrmamepro_dat(std::span<const std::uint8_t> bytes);

// What a reader finds of one rom, as text; a field the DAT does not give is
// null.
struct DatRomText {
  std::optional<std::string_view> name, size, crc, sha1;
};

// The games and roms that a reader finds, in their order, made into a
// DatFile. Each step that is refused says why in its detail.
class DatFileBuilder {
 public:
  void begin_game();
  // Refused when a text is longer than MAX_DAT_TEXT.
  Status set_game_name(std::string_view name);
  Status add_to_description(std::string_view text);
  // Taken when it gives a size and a CRC32; refused when a field is
  // malformed or the game has no name.
  Status add_rom(const DatRomText& rom);
  // Refused when the game has no name.
  Status end_game();
  DatFile take() { return std::move(file_); }

 private:
  DatFile file_;
  std::string name_, description_;
  bool named_ = false;
  std::size_t first_rom_ = 0;
  // The names of the game's roms taken, one after the other, and where each
  // ends.
  std::string rom_names_;
  std::vector<std::uint32_t> rom_name_ends_;
};

}  // namespace quorbel
