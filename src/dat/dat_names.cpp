/*
 * Merges the games and roms of the DAT files it is given into one DatFile, and finds the rom of an
 * image by size, then CRC32, then SHA-1 where the rom gives one. Reading and parsing come first;
 * add then shifts each rom's game and tag offsets so that they point into the merged lists, and
 * sorts an index by size that the lookups search. A matched rom is a pointer into the merged list,
 * so its title and DAT name must be asked for before another add, which may move the roms.
 */
#include "dat/dat_names.h"

#include <algorithm>
#include <memory>

#include "common/text_encoding.h"
#include "formats/line_record_format.h"
#include "platform/path.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Runs of white space and control characters become one space; none at
// either end.
std::string folded(std::string_view text) {
  // A space is only noted here and written before the next kept character, so white space at the
  // end is dropped, and at the start the empty output keeps it from being noted: " a\n\tb " gives
  // "a b".
  std::string out;
  bool space = false;
  for (const char c : text) {
    if (is_white(c) || static_cast<unsigned char>(c) < 0x20) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// At most size bytes of text, not ending inside a UTF-8 character.
std::string_view utf8_prefix(std::string_view text, std::size_t size) {
  // Past this check text[size] exists: it is the first byte left out. While that is a continuation
  // byte the cut would split a character, so it moves back: "ab\xC3\xA9" cut at 3 steps back to 2
  // and gives "ab".
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

}  // namespace

void DatNames::add(DatFile dat, std::string_view file_name) {
  const auto first_game = static_cast<std::uint32_t>(dats_.titles.size());
  files_.emplace_back(utf8_prefix(file_name, LINE_RECORD_MAX_TEXT));
  first_games_.push_back(first_game);
  const auto first_tag = static_cast<std::uint32_t>(dats_.tag_text.size());
  for (std::string& title : dat.titles) {
    dats_.titles.push_back(utf8_to_cp1252(folded(title)));
    // Swapping with an empty string releases the title's memory at once, so that the old and
    // converted titles don't all exist together.
    std::string().swap(title);
  }
  // The offsets count from the start of this DAT's own lists. With 10 titles already merged, its
  // game 2 becomes game 12.
  for (DatRom& rom : dat.roms) {
    rom.game += first_game;
    rom.tags_at += first_tag;
  }
  const std::size_t first_rom = dats_.roms.size();
  // The first DAT's roms are taken as they are, without a copy beside them.
  if (dats_.roms.empty())
    dats_.roms = std::move(dat.roms);
  else
    dats_.roms.insert(dats_.roms.end(), dat.roms.begin(), dat.roms.end());
  dats_.tag_text += dat.tag_text;
  by_size_.reserve(dats_.roms.size());
  for (std::size_t i = first_rom; i < dats_.roms.size(); ++i) by_size_.push_back(i);
  // The index breaks ties of size, since std::sort doesn't keep the order of equals; match relies
  // on this to prefer the DAT added first.
  std::sort(by_size_.begin(), by_size_.end(), [&](std::size_t a, std::size_t b) {
    const std::uint64_t size_a = dats_.roms[a].size, size_b = dats_.roms[b].size;
    return size_a != size_b ? size_a < size_b : a < b;
  });
}

// A half-open range of places in by_size_, not of rom indexes; both ends are equal when no rom has
// the size.
std::pair<std::size_t, std::size_t> DatNames::of_size(std::uint64_t size) const {
  const auto below = [&](std::size_t i, std::uint64_t s) { return dats_.roms[i].size < s; };
  const auto above = [&](std::uint64_t s, std::size_t i) { return s < dats_.roms[i].size; };
  const auto first = std::lower_bound(by_size_.begin(), by_size_.end(), size, below);
  const auto end = std::upper_bound(first, by_size_.end(), size, above);
  return {static_cast<std::size_t>(first - by_size_.begin()),
          static_cast<std::size_t>(end - by_size_.begin())};
}

bool DatNames::has_size(std::uint64_t size) const {
  const auto [first, end] = of_size(size);
  return first != end;
}

bool DatNames::gives_sha1(std::uint64_t size) const {
  const auto [first, end] = of_size(size);
  for (std::size_t at = first; at < end; ++at)
    if (dats_.roms[by_size_[at]].sha1) return true;
  return false;
}

const DatRom* DatNames::match(std::uint64_t size, std::uint32_t crc32,
                              const std::function<Sha1Digest()>& sha1) const {
  std::optional<Sha1Digest> digest;
  const auto [first, end] = of_size(size);
  for (std::size_t at = first; at < end; ++at) {
    const DatRom& rom = dats_.roms[by_size_[at]];
    if (rom.crc32 != crc32) continue;
    if (rom.sha1) {
      // The digest is kept for the later candidates. A rom without a SHA-1 matches on size and
      // CRC32 alone, so sha1 may be an empty function if no candidate gives one.
      if (!digest) digest = sha1();
      if (*rom.sha1 != *digest) continue;
    }
    return &rom;
  }
  return nullptr;
}

std::string DatNames::title_of(const DatRom& rom) const {
  // The rom's index comes from its address, so rom must be an element of dats_.roms, not a copy.
  const std::string tags = rom_tags(dats_, static_cast<std::size_t>(&rom - dats_.roms.data()));
  // After the title's last character, as folded as the title.
  return tags.empty() ? dats_.titles[rom.game]
                      : dats_.titles[rom.game] + " " + utf8_to_cp1252(folded(tags));
}

std::string_view DatNames::dat_of(const DatRom& rom) const {
  // The DAT sought is the one before the first that starts after the game. With starts 0, 3 and 5,
  // game 3 stops at index 2 and gives file 1.
  const auto after = std::upper_bound(first_games_.begin(), first_games_.end(), rom.game);
  return files_[static_cast<std::size_t>(after - first_games_.begin()) - 1];
}

Status add_dat_file(DatNames& names, std::string_view path, FileSystem& fs) {
  const std::string named(path);
  const auto refused = [&](Fault fault, OsError error, std::string_view detail) {
    return Status(fault, named, error, "cannot use DAT file " + named + ": " + std::string(detail));
  };
  const Result<std::unique_ptr<ReadHandle>> file = fs.open_shared_read(path);
  if (!file)
    return refused(file.status().fault(), file.status().os_error(), "cannot read the file");
  // The size checked is that of the file read: the handle's.
  const Result<std::int64_t> size = (*file)->size();
  if (!size) return refused(Fault::not_found, 0, "not a file");
  // Checked before reading, so that an oversized file is never loaded; the shift by 20 turns bytes
  // into MiB.
  if (*size > static_cast<std::int64_t>(MAX_DAT_FILE_SIZE))
    return refused(Fault::bad_input, 0,
                   "larger than " + std::to_string(MAX_DAT_FILE_SIZE >> 20) + " MiB");
  // The file's bytes go before the games are added.
  Result<DatFile> dat = [&]() -> Result<DatFile> {
    const Result<ByteBuffer> bytes = read_whole(**file, *size);
    if (!bytes)
      return refused(bytes.status().fault(), bytes.status().os_error(), "cannot read the file");
    Result<DatFile> read = read_dat(bytes->bytes());
    if (!read) return refused(read.status().fault(), 0, read.status().detail());
    return read;
  }();
  if (!dat) return dat.status();
  if (dat->titles.empty()) return Status(Fault::bad_input, named, 0, "no game in " + named);
  // The only step that changes names, so each refusal above leaves it as it was.
  names.add(std::move(*dat), std::string_view(path).substr(file_name_start(path)));
  return {};
}

std::string dat_file_problem(const Status& refused) {
  return with_os_reason(refused.detail(), refused.os_error());
}

}  // namespace quorbel
