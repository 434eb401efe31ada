// The stored bytes of an 8.3 name, from what the FAT driver shows under each
// of its mount options, and the options read from the mount table.
#include "platform/posix/fat_names.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace quorbel {
namespace {

FatCharsets mounted(const char* options, const char* type = "vfat") {
  return fat_charsets_of(MountEntry{"/", "/media/card", type, "/dev/sdb1", options});
}

TEST(FatNames, StoredShortNameUnderEachCharset) {
  const struct {
    const char* what;
    std::string_view shown;
    const char* options;
    std::optional<std::string> stored;
  } cases[] = {
      // "Café.rom", stored as CAF and byte 0x90, code page 437's É.
      {"utf8", "CAF\xC3\x89.ROM", "codepage=437,iocharset=ascii,shortname=mixed,utf8",
       "CAF\x90.ROM"},
      {"iso8859-1", "CAF\xC9.ROM", "codepage=437,iocharset=iso8859-1", "CAF\x90.ROM"},
      {"cp437 shows the stored bytes", "CAF\x90.ROM", "codepage=437,iocharset=cp437",
       "CAF\x90.ROM"},
      {"ascii cannot show it", "CAF?.ROM", "codepage=437,iocharset=ascii", std::nullopt},
      {"a byte without a character in ascii", "CAF\xC9.ROM", "codepage=437,iocharset=ascii",
       std::nullopt},
      {"the driver's hex escape", "CAF:00c9.ROM", "codepage=437,iocharset=iso8859-1", std::nullopt},
      {"not UTF-8", "CAF\xC9.ROM", "codepage=437,utf8", std::nullopt},
      // Code page 850: A tilde is 0xC7 there and absent from 437.
      {"cp850 card", "S\xC3\x83OPAU~1.ROM", "codepage=850,utf8", "S\xC7OPAU~1.ROM"},
      {"A tilde on a 437 card", "S\xC3\x83OPAU~1.ROM", "codepage=437,utf8", std::nullopt},
      // Without a converter only ASCII can be told.
      {"an unknown charset, ASCII", "MYGAME~1.ROM", "codepage=437,iocharset=no-such-set",
       "MYGAME~1.ROM"},
      {"an unknown charset, accent", "CAF\xC9.ROM", "codepage=437,iocharset=no-such-set",
       std::nullopt},
      {"a code page vfat does not take, ASCII", "game2.rom", "codepage=1252,utf8", "GAME2.ROM"},
      {"a code page vfat does not take, accent", "CAF\xC3\x89.ROM", "codepage=1252,utf8",
       std::nullopt},
      // A card written in code page 866 ("Бой.rom" is 0x81 0x8E 0x89) under
      // the desktop default: each byte comes as the 437 character of that
      // byte and goes back to it; 0x81 is "ü" there, never raised to "Ü".
      {"866 card as 437", "\xC3\xBC\xC3\x84\xC3\xAB.ROM", "codepage=437,utf8,shortname=mixed",
       "\x81\x8E\x89.ROM"},
      {"866 card as 866", "\xD0\x91\xD0\x9E\xD0\x99.ROM", "codepage=866,utf8,shortname=mixed",
       "\x81\x8E\x89.ROM"},
      // Code page 932: "ツイン~1.ROM" is 0x83 'c' 0x83 'C' 0x83 0x93; the
      // trail byte 'c' is no letter of its own and stays.
      {"932 trail bytes", "\xE3\x83\x84\xE3\x82\xA4\xE3\x83\xB3~1.ROM", "codepage=932,utf8",
       "\x83"
       "c\x83"
       "C\x83\x93~1.ROM"},
      // The same card under the desktop default: 0x83 is "â" in 437, and the
      // small "c" beside the capital "C" is a stored byte, not a lowered one.
      {"932 under 437",
       "\xC3\xA2"
       "c\xC3\xA2"
       "C\xC3\xA2\xC3\xB4~1.ROM",
       "codepage=437,utf8",
       "\x83"
       "c\x83"
       "C\x83\x93~1.ROM"},
      {"932 under 437, beside the tail",
       "\xC3\xA2"
       "c~1.ROM",
       "codepage=437,utf8",
       "\x83"
       "c~1.ROM"},
      {"932 in a name of small letters",
       "\xE3\x83\x84"
       "ab.rom",
       "codepage=932,utf8",
       "\x83"
       "cAB.ROM"},
      // Small letters where the case flags lowered the stored capitals.
      {"lowered ASCII", "game2.rom", "codepage=437,utf8,shortname=mixed", "GAME2.ROM"},
      {"a lowered part with no byte of either case",
       "\xD0\x91"
       "ab.rom",
       "codepage=866,utf8", std::nullopt},
      {"only the base lowered", "game2.ROM", "codepage=437,utf8,shortname=mixed", "GAME2.ROM"},
      {"a lowered part with a byte of either case", "caf\xC3\xA9.rom",
       "codepage=437,utf8,shortname=mixed", std::nullopt},
      {"another part lowered", "CAF\xC3\x89.rom", "codepage=437,utf8,shortname=mixed",
       "CAF\x90.ROM"},
      {"win95 shows the stored case", "game2.rom", "codepage=437,utf8,shortname=win95",
       "game2.rom"},
      {"lower lowers everything", "\xD0\xB1\xD0\xBE\xD0\xB9.rom",
       "codepage=866,utf8,shortname=lower", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stored_short_name(c.shown, mounted(c.options)), c.stored) << c.what;
}

TEST(FatNames, TheMsdosDriverShowsTheBytesInSmallLetters) {
  const struct {
    const char* what;
    std::string_view shown;
    const char* options;
    std::optional<std::string> stored;
  } cases[] = {
      {"ASCII", "game~1.rom", "codepage=437", "GAME~1.ROM"},
      {"a byte of the page", "caf\x90.rom", "codepage=437", "CAF\x90.ROM"},
      {"nocase", "game~1.rom", "codepage=437,nocase", "game~1.rom"},
      // A lowered trail byte could have been 'C' or 'c'.
      {"932 lowered trail",
       "\x83"
       "c~1.rom",
       "codepage=932", std::nullopt},
      {"932 trail not a letter", "\x83\x93~1.rom", "codepage=932", "\x83\x93~1.ROM"},
      {"932 with nocase",
       "\x83"
       "c~1.rom",
       "codepage=932,nocase",
       "\x83"
       "c~1.rom"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stored_short_name(c.shown, mounted(c.options, "msdos")), c.stored) << c.what;
}

TEST(FatNames, CharsetsComeFromTheMountOptions) {
  const struct {
    const char* type;
    const char* options;
    bool stored;
    int code_page;
    const char* shown;
    ShownCase shown_case;
  } cases[] = {
      {"vfat", "rw,fmask=0022,codepage=850,iocharset=iso8859-1,shortname=mixed,errors=remount-ro",
       false, 850, "iso8859-1", ShownCase::lowered_by_flags},
      {"vfat", "rw,codepage=437,iocharset=ascii,shortname=win95,utf8", false, 437, "utf8",
       ShownCase::as_stored},
      {"vfat", "rw,codepage=932,iocharset=utf8,shortname=lower", false, 932, "utf8",
       ShownCase::lowered},
      {"msdos", "rw,fmask=0022", true, 437, "ascii", ShownCase::lowered},
      // Options the driver leaves out are its defaults.
      {"vfat", "rw", false, 437, "ascii", ShownCase::lowered_by_flags},
      // Not a FAT mount.
      {"ext4", "rw,codepage=850", false, 437, "ascii", ShownCase::lowered_by_flags},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const FatCharsets found = mounted(c.options, c.type);
    EXPECT_EQ(found.shows_stored_bytes, c.stored);
    EXPECT_EQ(found.code_page, c.code_page);
    EXPECT_EQ(found.shown, c.shown);
    EXPECT_EQ(found.shown_case, c.shown_case);
  }
  EXPECT_EQ(fat_charsets_of(std::nullopt).code_page, 437);
}

// A set that the C library cannot convert (a minimal system, a static build
// without its code-page modules) is named once, with the system's reason.
TEST(FatNames, TheSetThatCannotBeConverted) {
  const Status no_converter(Fault::unreadable, "CP850", EINVAL);
  const struct {
    const char* what;
    const char* type;
    bool disk, shown;
    Status expected;
  } cases[] = {
      {"both there", "vfat", true, true, {}},
      {"no code page", "vfat", false, true,
       Status(Fault::unreadable, "code page 850", EINVAL, std::string(NO_CONVERTER),
              SubFault::no_converter)},
      {"no shown set", "vfat", true, false,
       Status(Fault::unreadable, "character set iso8859-1", EINVAL, std::string(NO_CONVERTER),
              SubFault::no_converter)},
      // msdos shows the stored bytes: no set to convert them from.
      {"msdos", "msdos", true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FatCharsets charsets = mounted("codepage=850,iocharset=iso8859-1", c.type);
    ASSERT_TRUE(charsets.disk && charsets.shown_set);
    if (!c.disk) charsets.disk = no_converter;
    if (!c.shown) charsets.shown_set = no_converter;
    EXPECT_EQ(converters_status(charsets), c.expected);
  }
}

}  // namespace
}  // namespace quorbel
