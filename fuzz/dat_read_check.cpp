/*
 * Feeds arbitrary bytes to read_dat and returns a text naming the first broken property, or an
 * empty one. A refused input must leave the number of roms as it was and give a reason. An
 * accepted one must keep its texts within MAX_DAT_TEXT; it is then written out as a text DAT, read
 * again by read_clrmamepro_dat and compared rom by rom, in order.
 */
#include <string>
#include <string_view>

#include "checks.h"
#include "dat/dat_file.h"

namespace quorbel::fuzz {

namespace {

// as_text_dat puts texts between quotes without escaping, so a quote or a line break inside one
// would not survive the round trip.
bool writable_in_text_dat(std::string_view text) {
  return text.find_first_of("\"\n\r") == std::string_view::npos;
}

std::string hex(std::span<const std::uint8_t> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The roms as a ClrMamePro DAT of one game per rom.
std::string as_text_dat(const std::vector<DatRom>& roms) {
  std::string out;
  for (const DatRom& r : roms) {
    // Eight digits and the closing zero. The padding keeps leading zeros: 0x1a2b becomes 00001a2b.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(r.crc32));
    out += "game ( name \"" + r.game_name + "\" description \"" + r.game_description +
           "\" rom ( name \"" + r.rom_name + "\" size " + std::to_string(r.size) + " crc " + crc;
    // Left out when absent, since same() also tells a missing hash from a present one.
    if (r.sha1) out += " sha1 " + hex(*r.sha1);
    out += " ) )\n";
  }
  return out;
}

bool same(const DatRom& a, const DatRom& b) {
  return a.game_name == b.game_name && a.game_description == b.game_description &&
         a.rom_name == b.rom_name && a.size == b.size && a.crc32 == b.crc32 && a.sha1 == b.sha1;
}

}  // namespace

std::string check_dat_read(std::span<const std::uint8_t> data) {
  // One placeholder rom goes in first, so that a refused read which adds to the list or clears it
  // shows in the size.
  std::vector<DatRom> roms(1);
  if (const Status read = read_dat(data, roms); !read) {
    if (roms.size() != 1) return "a refused DAT added roms";
    std::string_view reason = read.detail();
    if (reason.starts_with("line -")) return "a negative line";
    // A reason may end in ": " itself when it quotes the DAT; only the text
    // after the line's own "line N: " must not be empty.
    if (const std::size_t colon = reason.find(": ");
        reason.starts_with("line ") && colon != std::string_view::npos)
      reason.remove_prefix(colon + 2);
    if (reason.empty()) return "a refused DAT gave no reason";
    return {};
  }
  roms.erase(roms.begin());
  bool writable = true;
  for (const DatRom& r : roms) {
    if (r.game_name.size() > MAX_DAT_TEXT || r.game_description.size() > MAX_DAT_TEXT ||
        r.rom_name.size() > MAX_DAT_TEXT)
      return "a text longer than the limit was taken";
    writable = writable && writable_in_text_dat(r.game_name) &&
               writable_in_text_dat(r.game_description) && writable_in_text_dat(r.rom_name);
  }
  // One unwritable text skips the round trip for the whole input; by then the length limit has
  // been checked on all the roms.
  if (!writable) return {};
  // What was read, written as a text DAT, reads back the same.
  const std::string text = as_text_dat(roms);
  std::vector<DatRom> again;
  if (const Status read =
          read_clrmamepro_dat({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, again);
      !read)
    return "the roms written as a text DAT are refused: " + read.detail();
  // The sizes are compared first because the loop below uses one index for both lists.
  if (again.size() != roms.size()) return "the text DAT reads back another number of roms";
  for (std::size_t i = 0; i < roms.size(); ++i)
    if (!same(roms[i], again[i])) return "a rom reads back changed";
  return {};
}

}  // namespace quorbel::fuzz
