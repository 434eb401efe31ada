// DAT files: the ROM collectors' descriptions of known images, in the Logiqx
// XML datafile format or the ClrMamePro text format, read into one list of
// ROMs. A DAT comes from outside: whatever is wrong with it is refused whole,
// with its line.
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
  std::string game_name;         // UTF-8
  std::string game_description;  // UTF-8; empty when the game has none
  std::string rom_name;          // UTF-8
  std::uint64_t size = 0;
  std::uint32_t crc32 = 0;
  std::optional<Sha1Digest> sha1;
};

// Longest text a DAT may give for a name or a description, in bytes.
inline constexpr std::size_t MAX_DAT_TEXT = 4096;
// Largest DAT file that is read.
inline constexpr std::uint64_t MAX_DAT_FILE_SIZE = 256u << 20;

// What a DAT that is refused says: Fault::bad_input, and the detail
// "line N: REASON", or REASON alone where no line applies (line 0).
Status dat_refused(int line, std::string_view reason);

// Either format, told by its first character: "<" is XML. Ok with every rom
// appended; refused with roms as they were.
Status read_dat(std::span<const std::uint8_t> bytes, std::vector<DatRom>& roms);

// The one reader behind read_dat for each format.
Status read_logiqx_dat(std::span<const std::uint8_t> bytes, std::vector<DatRom>& roms);
Status read_clrmamepro_dat(std::span<const std::uint8_t> bytes, std::vector<DatRom>& roms);

// What both readers find of one game and of one of its roms, as text; a
// field the DAT does not give is null.
struct DatGameText {
  std::string name;
  std::string description;
  bool named = false;
};
struct DatRomText {
  std::optional<std::string_view> name, size, crc, sha1;
};

// Appends the rom when it gives a size and a CRC32; refused, the reason its
// detail, when a field is malformed or the game has no name.
Status add_dat_rom(const DatGameText& game, const DatRomText& rom, std::vector<DatRom>& roms);

// Refused, the reason its detail, when a name or description is longer than
// MAX_DAT_TEXT.
Status dat_text_fits(std::string_view text, std::string_view what);

}  // namespace quorbel
