// The stored bytes of an 8.3 name, from what the FAT driver shows under each
// of its mount options, and the options read from the mount table.
#include "platform/posix/fat_names.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

FatCharsets charsets(const char* shown, int code_page = 437) {
  FatCharsets c;
  c.shown = shown;
  c.code_page = code_page;
  return c;
}

TEST(FatNames, StoredShortNameUnderEachCharset) {
  FatCharsets msdos;
  msdos.shows_stored_bytes = true;
  const struct {
    const char* what;
    std::string_view shown;
    FatCharsets charsets;
    std::optional<std::string> stored;
  } cases[] = {
      // "Café.rom", stored as CAF and byte 0x90, code page 437's É.
      {"utf8", "CAF\xC3\x89.ROM", charsets("utf8"), "CAF\x90.ROM"},
      {"utf8 in small letters (lower-case bits)", "caf\xC3\xA9.rom", charsets("utf8"), "CAF\x90.ROM"},
      {"iso8859-1", "CAF\xC9.ROM", charsets("iso8859-1"), "CAF\x90.ROM"},
      {"cp437 shows the stored bytes", "CAF\x90.ROM", charsets("cp437"), "CAF\x90.ROM"},
      {"ascii cannot show it", "CAF?.ROM", charsets("ascii"), std::nullopt},
      {"a byte without a character in ascii", "CAF\xC9.ROM", charsets("ascii"), std::nullopt},
      {"the driver's hex escape", "CAF:00c9.ROM", charsets("iso8859-1"), std::nullopt},
      {"not UTF-8", "CAF\xC9.ROM", charsets("utf8"), std::nullopt},
      // Code page 850: A tilde is 0xC7 there and absent from 437.
      {"cp850 card", "S\xC3\x83OPAU~1.ROM", charsets("utf8", 850), "S\xC7OPAU~1.ROM"},
      {"A tilde on a 437 card", "S\xC3\x83OPAU~1.ROM", charsets("utf8", 437), std::nullopt},
      {"a code page not known here, ASCII", "game2.rom", charsets("utf8", 852), "GAME2.ROM"},
      {"a code page not known here, accent", "CAF\xC3\x89.ROM", charsets("utf8", 852), std::nullopt},
      {"an unknown charset, ASCII", "MYGAME~1.ROM", charsets("koi8-r"), "MYGAME~1.ROM"},
      {"an unknown charset, accent", "CAF\xC9.ROM", charsets("koi8-r"), std::nullopt},
      {"msdos shows the bytes", "caf\x90.rom", msdos, "CAF\x90.ROM"},
  };
  for (const auto& c : cases) EXPECT_EQ(stored_short_name(c.shown, c.charsets), c.stored) << c.what;
}

TEST(FatNames, CharsetsComeFromTheMountOfTheDevice) {
  const std::string_view mountinfo =
      "22 1 259:1 / / rw,relatime shared:1 - ext4 /dev/root rw\n"
      "40 22 8:17 / /media/card rw,nosuid,nodev,relatime shared:120 - vfat /dev/sdb1 "
      "rw,fmask=0022,dmask=0022,codepage=850,iocharset=iso8859-1,shortname=mixed,errors=remount-ro\n"
      "41 22 8:33 / /media/other rw - vfat /dev/sdc1 rw,codepage=437,iocharset=ascii,shortname=mixed,utf8\n"
      "42 22 8:49 / /media/old rw - msdos /dev/sdd1 rw,fmask=0022\n"
      "43 22 8:65 / /media/bare rw - vfat /dev/sde1 rw\n";
  const struct {
    unsigned major, minor;
    bool stored;
    int code_page;
    const char* shown;
  } cases[] = {
      {8, 17, false, 850, "iso8859-1"}, {8, 33, false, 437, "utf8"}, {8, 49, true, 437, "ascii"},
      // Options the driver leaves out are its defaults.
      {8, 65, false, 437, "ascii"},
      // Not a FAT mount, and no mount at all.
      {259, 1, false, 437, "ascii"}, {9, 9, false, 437, "ascii"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << ":" << c.minor);
    const FatCharsets found = fat_charsets_of(mount_of_device(mountinfo, c.major, c.minor));
    EXPECT_EQ(found.shows_stored_bytes, c.stored);
    EXPECT_EQ(found.code_page, c.code_page);
    EXPECT_EQ(found.shown, c.shown);
  }
}

}  // namespace
}  // namespace quorbel
