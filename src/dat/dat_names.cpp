/*
 * Keeps the roms of the DATs added in one list, with an index from size to positions in it, so
 * that a lookup compares only roms of the right size. add_dat_file fills the list from a file, all
 * or nothing, and dat_display_name makes the title shown for a rom that matched.
 */
#include "dat/dat_names.h"

#include <memory>

#include "common/text_encoding.h"
#include "formats/rom_table.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Runs of white space and control characters become one space; none at
// either end.
std::string folded(std::string_view text) {
  // A space is only noted here and written before the next visible character. So "  a\n\tb " gives
  // "a b": leading space is not noted while out is empty, and trailing space is not written.
  std::string out;
  bool space = false;
  for (const char c : text) {
    // The cast keeps UTF-8 bytes from 0x80 up, which would be negative where char is signed.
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

}  // namespace

void DatNames::add(std::vector<DatRom> roms) {
  for (DatRom& rom : roms) {
    // The size before the push is the new rom's position. Positions stay right when the list
    // grows, while a pointer that match returned may not outlive the next add.
    by_size_[rom.size].push_back(roms_.size());
    roms_.push_back(std::move(rom));
  }
}

bool DatNames::gives_sha1(std::uint64_t size) const {
  const auto found = by_size_.find(size);
  if (found == by_size_.end()) return false;
  for (const std::size_t i : found->second)
    if (roms_[i].sha1) return true;
  return false;
}

const DatRom* DatNames::match(std::uint64_t size, std::uint32_t crc32,
                              const Sha1Digest* sha1) const {
  const auto found = by_size_.find(size);
  if (found == by_size_.end()) return nullptr;
  for (const std::size_t i : found->second) {
    const DatRom& rom = roms_[i];
    if (rom.crc32 != crc32) continue;
    // A rom without a SHA-1 passes on size and CRC32 alone.
    if (rom.sha1 && (sha1 == nullptr || *rom.sha1 != *sha1)) continue;
    return &rom;
  }
  return nullptr;
}

std::string dat_display_name(const DatRom& rom) {
  std::string title = folded(rom.game_description);
  if (title.empty()) title = folded(rom.game_name);
  std::string name = utf8_to_cp1252(title);
  // Cut after the conversion, where each character is one byte, so none is split. The cut can fall
  // just behind a space, which is then trimmed.
  if (name.size() > MAX_DISPLAY_NAME_BYTES) name.resize(MAX_DISPLAY_NAME_BYTES);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

Status add_dat_file(DatNames& names, std::u16string_view path, FileSystem& fs) {
  const std::string named = wide_to_utf8(path);
  const auto unreadable = [&](const Status& why) {
    return Status(why.fault(), named, why.os_error(), "cannot read the file");
  };
  {
    // Opened first for its size alone, so that a file over the limit is refused before it is read
    // into memory. If the size cannot be told, the steps below decide. The handle is closed at the
    // end of this block.
    const Result<std::unique_ptr<ReadHandle>> file = fs.open_shared_read(path);
    if (!file) return unreadable(file.status());
    const Result<std::int64_t> size = (*file)->size();
    if (size && *size > static_cast<std::int64_t>(MAX_DAT_FILE_SIZE))
      return Status(Fault::bad_input, named, 0,
                    "larger than " + std::to_string(MAX_DAT_FILE_SIZE >> 20) + " MiB");
  }
  if (fs.path_kind(path) != PathKind::file) return Status(Fault::not_found, named, 0, "not a file");
  const Result<ByteBuffer> bytes = read_whole_file(path, fs);
  if (!bytes) return unreadable(bytes.status());
  // A list of its own, handed to names only once the whole DAT has been read.
  std::vector<DatRom> roms;
  if (const Status read = read_dat(bytes->bytes(), roms); !read)
    return Status(read.fault(), named, 0, read.detail());
  names.add(std::move(roms));
  return {};
}

std::string dat_file_problem(const Status& refused) {
  return with_os_reason("cannot use DAT file " + refused.path() + ": " + refused.detail(),
                        refused.os_error());
}

}  // namespace quorbel
