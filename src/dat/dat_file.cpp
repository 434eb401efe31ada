#include "dat/dat_file.h"

#include <algorithm>
#include <unordered_map>

#include "common/excerpt.h"
#include "scan/name_tags.h"

namespace quorbel {

// The bound on a DAT's memory counts on it.
static_assert(sizeof(DatRom) <= 48);

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Nineteen digits are the most that cannot overflow: 9999999999999999999 is still below 2^64,
// about 1.8e19. Only decimal digits pass, so a sign, a space or "0x10" is refused.
bool parse_size(std::string_view text, std::uint64_t& size) {
  if (text.empty() || text.size() > 19) return false;
  size = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// Fewer than eight digits stand for the low end of the value: "12" gives 0x00000012.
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

// On failure the digest may be partly written, so the caller must drop it.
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

bool has_text(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

Status text_fits(std::string_view text, std::string_view what) {
  if (text.size() <= MAX_DAT_TEXT) return {};
  return bad_input_at(
      0, std::string(what) + " longer than " + std::to_string(MAX_DAT_TEXT) + " bytes");
}

// A game of more roms than this is no set of disks: its roms are numbered.
// With the last groups of each name alone, this bounds the memory of telling
// them apart.
constexpr std::size_t MAX_ROMS_TOLD_APART = 64;
constexpr std::size_t MAX_TAGS_READ = 8;

// What tells each rom of one game apart from the others, after the game's
// title: the tags of its name that not every rom has and the title lacks;
// the disk tags alone when they do it ("Disk 1 of 3", "Side B"). Where a
// rom is left that no tag tells apart, every rom is numbered instead (null):
// a number is never taken for a tag, nor the other way round.
std::vector<std::optional<std::string>> telling_tags(std::string_view title,
                                                     const std::vector<std::string_view>& names) {
  const std::size_t n = names.size();
  std::vector<std::optional<std::string>> tags(n, std::string());
  if (n < 2) return tags;
  // Names without a group leave every rom to its number.
  if (n > MAX_ROMS_TOLD_APART ||
      std::none_of(names.begin(), names.end(), [](std::string_view name) {
        return name.find_first_of(")]") != std::string_view::npos;
      })) {
    std::fill(tags.begin(), tags.end(), std::nullopt);
    return tags;
  }
  const NameParts title_parts = split_tags(title);
  auto in_title = [&](const NameTag& tag) {
    return std::any_of(title_parts.tags.begin(), title_parts.tags.end(),
                       [&](const NameTag& own) { return own.text == tag.text; });
  };
  std::vector<std::vector<NameTag>> of_rom(n);
  std::unordered_map<std::string_view, std::size_t> holders;
  for (std::size_t i = 0; i < n; ++i) {
    of_rom[i] = split_file_name(names[i]).tags;
    if (of_rom[i].size() > MAX_TAGS_READ)
      of_rom[i].erase(of_rom[i].begin(), of_rom[i].end() - MAX_TAGS_READ);
    std::vector<std::string_view> seen;
    for (const NameTag& tag : of_rom[i])
      if (std::find(seen.begin(), seen.end(), tag.text) == seen.end()) {
        seen.push_back(tag.text);
        ++holders[tag.text];
      }
  }
  // The roms whose tags, of the disks only or of every class, are empty or
  // shared.
  auto tell = [&](bool disks_only) {
    for (std::size_t i = 0; i < n; ++i) {
      tags[i] = std::string();
      for (const NameTag& tag : of_rom[i])
        if (holders[tag.text] < n && (!disks_only || tag.kind == TagClass::disk) && !in_title(tag))
          tags[i]->append(" ").append(tag.text);
    }
    std::unordered_map<std::string_view, std::size_t> uses;
    for (const std::optional<std::string>& t : tags) ++uses[*t];
    std::vector<std::size_t> alike;
    for (std::size_t i = 0; i < n; ++i)
      if (tags[i]->empty() || uses[*tags[i]] > 1) alike.push_back(i);
    return alike;
  };
  if (tell(true).empty() || tell(false).empty()) return tags;
  std::fill(tags.begin(), tags.end(), std::nullopt);
  return tags;
}

}  // namespace

Result<DatFile> read_dat(std::span<const std::uint8_t> bytes) {
  std::size_t at =
      bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  while (at < bytes.size() &&
         (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
    ++at;
  // A byte-order mark of UTF-16 goes to the XML reader, which names it.
  const bool xml = at < bytes.size() &&
                   (bytes[at] == '<' || bytes[at] == 0xFF || bytes[at] == 0xFE || bytes[at] == 0);
  return xml ? read_logiqx_dat(bytes) : read_clrmamepro_dat(bytes);
}

std::string rom_tags(const DatFile& dat, std::size_t rom) {
  const DatRom& r = dat.roms[rom];
  if (!r.numbered) return dat.tag_text.substr(r.tags_at, r.tags_size);
  const auto of_game =
      std::equal_range(dat.roms.begin(), dat.roms.end(), r,
                       [](const DatRom& a, const DatRom& b) { return a.game < b.game; });
  const auto number = static_cast<std::size_t>(&r - &*of_game.first) + 1;
  const auto count = static_cast<std::size_t>(of_game.second - of_game.first);
  return " (rom " + std::to_string(number) + " of " + std::to_string(count) + ")";
}

void DatFileBuilder::begin_game() {
  name_.clear();
  description_.clear();
  named_ = false;
  first_rom_ = file_.roms.size();
  rom_names_.clear();
  rom_name_ends_.clear();
}

Status DatFileBuilder::set_game_name(std::string_view name) {
  if (Status fits = text_fits(name, "a game name"); !fits) return fits;
  name_ = name;
  named_ = true;
  return {};
}

Status DatFileBuilder::add_to_description(std::string_view text) {
  description_ += text;
  return text_fits(description_, "a game description");
}

Status DatFileBuilder::add_rom(const DatRomText& text) {
  if (!named_) return bad_input_at(0, "a game without a name");
  DatRom rom;
  if (text.name)
    if (Status fits = text_fits(*text.name, "a rom name"); !fits) return fits;
  if (text.size && !text.size->empty() && !parse_size(*text.size, rom.size))
    return bad_input_at(0, "rom size " + quoted(*text.size) + " is not a number");
  if (text.crc && !text.crc->empty() && !parse_crc32(*text.crc, rom.crc32))
    return bad_input_at(0, "rom crc " + quoted(*text.crc) + " is not a hexadecimal CRC32");
  if (text.sha1 && !text.sha1->empty()) {
    Sha1Digest digest;
    if (!parse_sha1(*text.sha1, digest))
      return bad_input_at(0, "rom sha1 " + quoted(*text.sha1) + " is not 40 hexadecimal digits");
    rom.sha1 = digest;
  }
  if (!text.size || text.size->empty() || !text.crc || text.crc->empty()) return {};
  rom.game = static_cast<std::uint32_t>(file_.titles.size());
  file_.roms.push_back(std::move(rom));
  rom_names_ += text.name.value_or(std::string_view());
  rom_name_ends_.push_back(static_cast<std::uint32_t>(rom_names_.size()));
  return {};
}

Status DatFileBuilder::end_game() {
  // A game without roms still needs its name.
  if (!named_) return bad_input_at(0, "a game without a name");
  std::string title = has_text(description_) ? std::move(description_) : std::move(name_);
  std::vector<std::string_view> names;
  for (std::size_t i = 0, start = 0; i < rom_name_ends_.size(); start = rom_name_ends_[i++])
    names.push_back(std::string_view(rom_names_).substr(start, rom_name_ends_[i] - start));
  const std::vector<std::optional<std::string>> tags = telling_tags(title, names);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    DatRom& rom = file_.roms[first_rom_ + i];
    rom.numbered = !tags[i];
    if (!tags[i]) continue;
    rom.tags_at = static_cast<std::uint32_t>(file_.tag_text.size());
    rom.tags_size = static_cast<std::uint16_t>(tags[i]->size());
    file_.tag_text += *tags[i];
  }
  file_.titles.push_back(std::move(title));
  begin_game();
  return {};
}

}  // namespace quorbel
