#include "platform/posix/fat_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/text_encoding.h"
#include "platform/file_system.h"
#include "platform/posix/mount_table.h"

#ifdef __linux__
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#endif

namespace quorbel {

namespace {

// The mount options of the driver, after the " - " of a mountinfo line:
// "vfat /dev/sdb1 rw,codepage=437,iocharset=ascii,shortname=mixed,utf8".
FatCharsets charsets_of_options(std::string_view type, std::string_view options) {
  FatCharsets charsets;
  charsets.shows_stored_bytes = type == "msdos";
  // msdos shows names in small letters unless told nocase; vfat by default
  // only where an entry's case flags say so.
  charsets.shown_case =
      charsets.shows_stored_bytes ? ShownCase::lowered : ShownCase::lowered_by_flags;
  bool utf8 = false;
  for (const std::string_view option : split_text(options, ',')) {
    if (option.substr(0, 9) == "codepage=") {
      charsets.code_page = std::atoi(std::string(option.substr(9)).c_str());
    } else if (option.substr(0, 10) == "iocharset=") {
      charsets.shown = std::string(option.substr(10));
    } else if (option == "utf8" || option == "utf8=1" || option == "utf8=yes" ||
               option == "utf8=true") {
      utf8 = true;
    } else if (option == "nocase" || option == "shortname=win95") {
      charsets.shown_case = ShownCase::as_stored;
    } else if (option == "shortname=lower") {
      charsets.shown_case = ShownCase::lowered;
    }
  }
  if (utf8) charsets.shown = "utf8";
  return charsets;
}

bool is_small_letter(char16_t c) { return c >= u'a' && c <= u'z'; }
bool is_capital_letter(char16_t c) { return c >= u'A' && c <= u'Z'; }

// Whether the driver lowered a part of a name by its case flag. A flag is
// set only for a part that is all small letters, and never beside a numeric
// tail ("~1"), which only a name with a long-name record has. Small letters
// beside a capital, or next to the tail, are stored bytes: the second byte of
// a double-byte character that the driver reads in a single-byte page.
bool lowered_by_its_flag(std::u16string_view part) {
  if (std::none_of(part.begin(), part.end(), is_small_letter)) return false;
  if (std::any_of(part.begin(), part.end(), is_capital_letter)) return false;
  for (std::size_t i = 0; i + 1 < part.size(); ++i)
    if (part[i] == u'~' && part[i + 1] >= u'0' && part[i + 1] <= u'9') return false;
  return true;
}

// The characters of one part of a name (base or extension) as their stored
// bytes, onto out; false when they cannot be told. A part that the driver
// shows in small letters was lowered from the stored one: its ASCII letters
// go back to capitals, but a non-ASCII letter of one byte could have been
// either case on the card, so it cannot be told; the driver never changes
// the case of a double-byte character.
bool add_stored_part(std::u16string_view part, const std::vector<std::string>& bytes, bool lowered,
                     std::string& out) {
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (lowered && is_small_letter(part[i])) {
      out.push_back(ascii_upper(static_cast<char>(part[i])));
    } else {
      if (lowered && part[i] >= 0x80 && bytes[i].size() == 1) return false;
      out += bytes[i];
    }
  }
  return true;
}

// The characters of a text one by one in UTF-16 units, as encode gives
// their bytes (a pair of surrogates is one character of two units).
std::vector<std::string> bytes_per_unit(std::u16string_view text,
                                        const std::vector<std::string>& characters) {
  std::vector<std::string> units;
  std::size_t c = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool low_half = i > 0 && text[i] >= 0xDC00 && text[i] < 0xE000 && text[i - 1] >= 0xD800 &&
                          text[i - 1] < 0xDC00;
    units.push_back(low_half ? std::string() : characters[c++]);
  }
  return units;
}

// The bytes of the msdos driver: the stored ones, ASCII letters lowered
// unless nocase, the second byte of a double-byte character too.
std::optional<std::string> stored_by_msdos(std::string_view shown, const FatCharsets& charsets) {
  const bool lowered = charsets.shown_case != ShownCase::as_stored;
  std::string bytes;
  const std::optional<std::u16string> text =
      charsets.disk ? charsets.disk->decode(shown) : std::nullopt;
  const auto characters = text ? charsets.disk->encode(*text) : std::nullopt;
  if (!characters) {
    // Without the page only ASCII can be told.
    for (const char c : shown)
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    bytes = shown;
    if (lowered) to_upper_inplace(bytes.data());
    return bytes;
  }
  for (const std::string& character : *characters) {
    if (character.size() == 1) {
      bytes.push_back(lowered ? ascii_upper(character[0]) : character[0]);
      continue;
    }
    // A lowered second byte could have been either case.
    for (std::size_t i = 1; i < character.size(); ++i)
      if (lowered && character[i] >= 'a' && character[i] <= 'z') return std::nullopt;
    bytes += character;
  }
  if (bytes.size() != shown.size()) return std::nullopt;
  return bytes;
}

}  // namespace

FatCharsets fat_charsets_of(const std::optional<MountEntry>& mount) {
  if (!mount || (mount->type != "vfat" && mount->type != "msdos")) {
    FatCharsets defaults;
    defaults.disk = Charset::of_code_page(defaults.code_page);
    defaults.shown_set = Charset::of_kernel_name(defaults.shown);
    return defaults;
  }
  FatCharsets charsets = charsets_of_options(mount->type, mount->options);
  charsets.disk = Charset::of_code_page(charsets.code_page);
  charsets.shown_set = Charset::of_kernel_name(charsets.shown);
  return charsets;
}

Status converters_status(const FatCharsets& charsets) {
  if (!charsets.disk)
    return Status(Fault::unreadable, "code page " + std::to_string(charsets.code_page),
                  charsets.disk.status().os_error(), std::string(NO_CONVERTER),
                  SubFault::no_converter);
  // The msdos driver shows the stored bytes as they are.
  if (!charsets.shown_set && !charsets.shows_stored_bytes)
    return Status(Fault::unreadable, "character set " + charsets.shown,
                  charsets.shown_set.status().os_error(), std::string(NO_CONVERTER),
                  SubFault::no_converter);
  return {};
}

std::optional<std::string> stored_short_name(std::string_view shown, const FatCharsets& charsets) {
  // The driver puts "?" (or ":" and hex digits) for what it cannot show;
  // neither is ever part of an 8.3 name.
  if (shown.find_first_of("?:") != std::string_view::npos) return std::nullopt;
  if (charsets.shows_stored_bytes) return stored_by_msdos(shown, charsets);
  // ASCII needs no converter: a system without the C library's code pages
  // still lists every ASCII name.
  const bool ascii = std::all_of(shown.begin(), shown.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::optional<std::u16string> text;
  if (charsets.shown_set)
    text = charsets.shown_set->decode(shown);
  else if (ascii)
    text = std::u16string(shown.begin(), shown.end());
  if (!text) return std::nullopt;
  std::optional<std::vector<std::string>> characters;
  if (charsets.disk) {
    characters = charsets.disk->encode(*text);
  } else if (ascii) {
    characters.emplace();
    for (const char c : shown) characters->emplace_back(1, c);
  }
  if (!characters) return std::nullopt;
  const std::vector<std::string> bytes = bytes_per_unit(*text, *characters);
  // The case flags are one for the base and one for the extension.
  const std::size_t dot = text->find(u'.');
  std::string stored;
  const std::size_t base_end = dot == std::u16string::npos ? text->size() : dot;
  for (std::size_t start = 0; start <= text->size();) {
    const std::size_t end = start == 0 ? base_end : text->size();
    const std::u16string_view part = std::u16string_view(*text).substr(start, end - start);
    const bool lowered =
        charsets.shown_case == ShownCase::lowered ||
        (charsets.shown_case == ShownCase::lowered_by_flags && lowered_by_its_flag(part));
    const std::vector<std::string> part_bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                              bytes.begin() + static_cast<std::ptrdiff_t>(end));
    if (!add_stored_part(part, part_bytes, lowered, stored)) return std::nullopt;
    if (end == text->size()) break;
    stored.push_back('.');
    start = end + 1;
  }
  return stored;
}

#ifdef __linux__

FatCharsets fat_charsets(int folder_fd) {
  struct stat info;
  if (::fstat(folder_fd, &info) != 0) return fat_charsets_of(std::nullopt);
  return fat_charsets_of(mount_of_device(read_mountinfo(), major(info.st_dev), minor(info.st_dev)));
}

namespace {

std::string name_of(const __fat_dirent& entry) {
  return std::string(entry.d_name, strnlen(entry.d_name, sizeof entry.d_name));
}

}  // namespace

std::optional<std::vector<FatNames>> read_fat_names(int folder_fd) {
  std::vector<FatNames> names;
  for (bool first = true;; first = false) {
    // The short name comes in the first record, the long one in the second
    // (empty when the entry has no long-name record).
    __fat_dirent both[2] = {};
    const int result = ioctl(folder_fd, VFAT_IOCTL_READDIR_BOTH, both);
    if (result < 0 && first) return std::nullopt;
    // An error after the first entry ends the listing, as on Windows.
    if (result <= 0 || both[0].d_reclen == 0) break;
    FatNames entry;
    entry.short_name = name_of(both[0]);
    entry.name = name_of(both[1]);
    if (entry.name.empty()) entry.name = entry.short_name;
    if (entry.name == "." || entry.name == "..") continue;
    names.push_back(std::move(entry));
  }
  return names;
}

#else

FatCharsets fat_charsets(int) { return FatCharsets{}; }
std::optional<std::vector<FatNames>> read_fat_names(int) { return std::nullopt; }

#endif

}  // namespace quorbel
