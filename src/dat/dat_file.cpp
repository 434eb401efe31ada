#include "dat/dat_file.h"

#include "common/excerpt.h"

namespace quorbel {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_size(std::string_view text, std::uint64_t& size) {
  if (text.empty() || text.size() > 19) return false;
  size = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

bool parse_crc32(std::string_view text, std::uint32_t& crc) {
  if (text.empty() || text.size() > 8) return false;
  crc = 0;
  for (const char c : text) {
    const int digit = hex_digit(c);
    if (digit < 0) return false;
    crc = crc << 4 | static_cast<std::uint32_t>(digit);
  }
  return true;
}

bool parse_sha1(std::string_view text, Sha1Digest& digest) {
  if (text.size() != 2 * digest.size()) return false;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = hex_digit(text[2 * i]), low = hex_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    digest[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

std::string quoted(std::string_view text) { return "\"" + excerpt(text) + "\""; }

}  // namespace

Status dat_refused(int line, std::string_view reason) {
  std::string detail = line != 0 ? "line " + std::to_string(line) + ": " : std::string();
  detail += reason;
  return Status(Fault::bad_input, {}, 0, std::move(detail));
}

Status read_dat(std::span<const std::uint8_t> bytes, std::vector<DatRom>& roms) {
  std::size_t at = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF
                       ? 3 : 0;
  while (at < bytes.size() &&
         (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
    ++at;
  // A byte-order mark of UTF-16 goes to the XML reader, which names it.
  const bool xml = at < bytes.size() && (bytes[at] == '<' || bytes[at] == 0xFF ||
                                         bytes[at] == 0xFE || bytes[at] == 0);
  return xml ? read_logiqx_dat(bytes, roms) : read_clrmamepro_dat(bytes, roms);
}

Status dat_text_fits(std::string_view text, std::string_view what) {
  if (text.size() <= MAX_DAT_TEXT) return {};
  return dat_refused(0, std::string(what) + " longer than " + std::to_string(MAX_DAT_TEXT) + " bytes");
}

Status add_dat_rom(const DatGameText& game, const DatRomText& text, std::vector<DatRom>& roms) {
  if (!game.named) return dat_refused(0, "a game without a name");
  DatRom rom;
  if (text.name)
    if (Status fits = dat_text_fits(*text.name, "a rom name"); !fits) return fits;
  if (text.size && !text.size->empty() && !parse_size(*text.size, rom.size))
    return dat_refused(0, "rom size " + quoted(*text.size) + " is not a number");
  if (text.crc && !text.crc->empty() && !parse_crc32(*text.crc, rom.crc32))
    return dat_refused(0, "rom crc " + quoted(*text.crc) + " is not a hexadecimal CRC32");
  if (text.sha1 && !text.sha1->empty()) {
    Sha1Digest digest;
    if (!parse_sha1(*text.sha1, digest))
      return dat_refused(0, "rom sha1 " + quoted(*text.sha1) + " is not 40 hexadecimal digits");
    rom.sha1 = digest;
  }
  if (!text.size || text.size->empty() || !text.crc || text.crc->empty()) return {};
  rom.game_name = game.name;
  rom.game_description = game.description;
  if (text.name) rom.rom_name = *text.name;
  roms.push_back(std::move(rom));
  return {};
}

}  // namespace quorbel
