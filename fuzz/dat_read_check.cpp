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

// The games and their roms as a ClrMamePro DAT, each game under its title,
// its roms without names.
std::string as_text_dat(const DatFile& dat) {
  std::string out;
  std::size_t next_rom = 0;
  for (std::size_t game = 0; game < dat.titles.size(); ++game) {
    out += "game ( name \"" + dat.titles[game] + "\"";
    for (; next_rom < dat.roms.size() && dat.roms[next_rom].game == game; ++next_rom) {
      const DatRom& r = dat.roms[next_rom];
      char crc[9];
      std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(r.crc32));
      out += " rom ( size " + std::to_string(r.size) + " crc " + crc;
      if (r.sha1) out += " sha1 " + hex(*r.sha1);
      out += " )";
    }
    out += " )\n";
  }
  return out;
}

bool same(const DatRom& a, const DatRom& b) {
  return a.game == b.game && a.size == b.size && a.crc32 == b.crc32 && a.sha1 == b.sha1;
}

}  // namespace

std::string check_dat_read(std::span<const std::uint8_t> data) {
  const Result<DatFile> read = read_dat(data);
  if (!read) {
    std::string_view reason = read.status().detail();
    if (reason.starts_with("line -")) return "a negative line";
    // A reason may end in ": " itself when it quotes the DAT; only the text
    // after the line's own "line N: " must not be empty.
    if (const std::size_t colon = reason.find(": ");
        reason.starts_with("line ") && colon != std::string_view::npos)
      reason.remove_prefix(colon + 2);
    if (reason.empty()) return "a refused DAT gave no reason";
    return {};
  }
  const DatFile& dat = *read;
  bool writable = true;
  for (const std::string& title : dat.titles) {
    if (title.size() > MAX_DAT_TEXT) return "a text longer than the limit was taken";
    writable = writable && writable_in_text_dat(title);
  }
  for (std::size_t i = 0; i < dat.roms.size(); ++i) {
    const DatRom& r = dat.roms[i];
    if (r.game >= dat.titles.size()) return "a rom of no game";
    if (i > 0 && r.game < dat.roms[i - 1].game) return "the roms are out of their games' order";
    // Never two names alike from one game.
    const std::string tags = rom_tags(dat, i);
    if (i > 0 && dat.roms[i - 1].game == r.game && tags.empty())
      return "a rom of several without tags";
    for (std::size_t j = i + 1; j < dat.roms.size() && dat.roms[j].game == r.game; ++j)
      if (rom_tags(dat, j) == tags) return "two roms of one game have the same tags: " + tags;
  }
  if (!writable) return {};
  // What was read, written as a text DAT, reads back the same.
  const std::string text = as_text_dat(dat);
  const Result<DatFile> again =
      read_clrmamepro_dat({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  if (!again) return "the games written as a text DAT are refused: " + again.status().detail();
  if (again->titles != dat.titles) return "the text DAT reads back other titles";
  if (again->roms.size() != dat.roms.size())
    return "the text DAT reads back another number of roms";
  for (std::size_t i = 0; i < dat.roms.size(); ++i)
    if (!same(dat.roms[i], again->roms[i])) return "a rom reads back changed";
  return {};
}

}  // namespace quorbel::fuzz
