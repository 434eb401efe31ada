#include "platform/posix/fat_names.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "common/dos_code_page.h"
#include "common/text_encoding.h"
#include "platform/posix/mount_table.h"

#ifdef __linux__
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif

namespace quorbel {

namespace {

// The mount options of the driver, after the " - " of a mountinfo line:
// "vfat /dev/sdb1 rw,codepage=437,iocharset=ascii,shortname=mixed,utf8".
FatCharsets charsets_of_options(std::string_view type, std::string_view options) {
  FatCharsets charsets;
  charsets.shows_stored_bytes = type == "msdos";
  bool utf8 = false;
  for (const std::string_view option : split_text(options, ',')) {
    if (option.substr(0, 9) == "codepage=") {
      charsets.code_page = std::atoi(std::string(option.substr(9)).c_str());
    } else if (option.substr(0, 10) == "iocharset=") {
      charsets.shown = std::string(option.substr(10));
    } else if (option == "utf8" || option == "utf8=1" || option == "utf8=yes" || option == "utf8=true") {
      utf8 = true;
    }
  }
  if (utf8) charsets.shown = "utf8";
  return charsets;
}

// The characters of a name as the driver shows it; nothing when a byte has
// no character in that set.
std::optional<std::u16string> shown_characters(std::string_view shown, const std::string& charset) {
  if (charset == "utf8") {
    std::u16string text = utf8_to_wide(shown);
    // Bytes that are not UTF-8 come back as lone surrogates, which no code
    // page has: short_name_bytes refuses them.
    return text;
  }
  std::optional<DosCodePage> page;
  if (charset == "cp437" || charset == "cp850") page = dos_code_page(charset == "cp437" ? 437 : 850);
  std::u16string text;
  for (const char c : shown) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) text.push_back(b);
    else if (charset == "iso8859-1") text.push_back(b);
    else if (page) text.push_back(dos_to_char16(*page, b));
    else return std::nullopt;
  }
  return text;
}

}  // namespace

FatCharsets fat_charsets_of(std::string_view mountinfo, unsigned major, unsigned minor) {
  const std::optional<MountEntry> mount = mount_of_device(mountinfo, major, minor);
  if (!mount || (mount->type != "vfat" && mount->type != "msdos")) return FatCharsets{};
  return charsets_of_options(mount->type, mount->options);
}

std::optional<std::string> stored_short_name(std::string_view shown, const FatCharsets& charsets) {
  // The driver puts "?" (or ":" and hex digits) for what it cannot show;
  // neither is ever part of an 8.3 name.
  if (shown.find_first_of("?:") != std::string_view::npos) return std::nullopt;
  if (charsets.shows_stored_bytes) {
    std::string bytes(shown);
    to_upper_inplace(bytes.data());
    return bytes;
  }
  const std::optional<std::u16string> text = shown_characters(shown, charsets.shown);
  if (!text) return std::nullopt;
  return short_name_bytes(*text, dos_code_page(charsets.code_page));
}

#ifdef __linux__

FatCharsets fat_charsets(int folder_fd) {
  struct stat info;
  if (::fstat(folder_fd, &info) != 0) return FatCharsets{};
  return fat_charsets_of(read_mountinfo(), major(info.st_dev), minor(info.st_dev));
}

bool is_fat_folder(int folder_fd) {
  struct statfs info;
  return fstatfs(folder_fd, &info) == 0 && info.f_type == MSDOS_SUPER_MAGIC;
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
bool is_fat_folder(int) { return false; }
std::optional<std::vector<FatNames>> read_fat_names(int) { return std::nullopt; }

#endif

}  // namespace quorbel
