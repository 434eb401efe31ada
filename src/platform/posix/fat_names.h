// The true 8.3 names of a folder on a FAT mount, as the kernel's FAT driver
// keeps them beside the long names, turned back into the bytes stored on the
// card, which are what the launcher looks up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/dos_code_page.h"
#include "platform/posix/mount_table.h"

namespace quorbel {

struct FatNames {
  std::string name;  // as readdir spells it: the long name, or the 8.3 name when there is none
  std::string short_name;  // the 8.3 name, as the driver shows it
};

// Every entry of the open folder ("." and ".." left out), read from its
// current position; nothing when the driver refuses the first read.
std::optional<std::vector<FatNames>> read_fat_names(int folder_fd);

// Where the driver shows an 8.3 name in other letters than the card stores.
enum class ShownCase {
  as_stored,         // shortname=win95; msdos with nocase
  lowered_by_flags,  // the base or extension whose case flag is set, in small letters
                     // (shortname=mixed, winnt)
  lowered,           // every name in small letters (shortname=lower; msdos)
};

// How a FAT mount shows its names: the code page in which the card stores
// its 8.3 names (codepage=, 437 by default) and the character set in which
// the driver shows them (iocharset=, or UTF-8 with utf8).
struct FatCharsets {
  bool shows_stored_bytes = false;  // the msdos driver shows the bytes as they are
  int code_page = 437;
  std::string shown =
      "ascii";  // the kernel's name of the character set ("utf8", "iso8859-1", "cp437", ...)
  ShownCase shown_case = ShownCase::lowered_by_flags;
  // The converters of the code page and of the shown set, or why the C
  // library has none.
  Result<Charset> disk = Status(Fault::not_found);
  Result<Charset> shown_set = Status(Fault::not_found);
};

// The charsets of a FAT mount of the mount table; the driver's defaults for
// no mount or another file system.
FatCharsets fat_charsets_of(const std::optional<MountEntry>& mount);
// The same for the mount that holds the open folder.
FatCharsets fat_charsets(int folder_fd);

// Ok when the C library converts every set that the 8.3 names of the mount
// go through; else, as check_short_names gives it (NO_CONVERTER), the first
// set it cannot convert, beyond which only ASCII names can be told.
Status converters_status(const FatCharsets& charsets);

// The bytes that the card stores for an 8.3 name as the driver shows it, or
// nothing when they cannot be told exactly: a character that the driver
// could not show ("?"), or one that the code page has no byte for.
std::optional<std::string> stored_short_name(std::string_view shown, const FatCharsets& charsets);

}  // namespace quorbel
