// Finding a folder's entries on a FAT volume by the names a system shows for
// them, and the image behind a FUSE driver's command line. The whole road,
// through a real fusefat mount, is in tests/cli/fusefat_end_to_end.py.
#include "platform/posix/volume_short_names.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

FatFolderEntry entry(std::string short_name, std::u16string long_name = u"") {
  FatFolderEntry e;
  e.short_name = std::move(short_name);
  e.long_name = std::move(long_name);
  return e;
}

TEST(ShownNames, TheEntryOfEachShownName) {
  const std::vector<FatFolderEntry> entries = {
      entry("SUPERM~1.ROM", u"Super Mario Bros.rom"),
      entry("GAME2.ROM"),
      entry("CAF\x90.ROM", u"Caf\u00E9.rom"),
      entry("\x90T\x90.ROM"),
      entry("GAME.ROM", u"Game.Rom"),
      // Two long names alike: a damaged folder, neither is taken.
      entry("TWIN~1.ROM", u"Twin.rom"),
      entry("TWIN~2.ROM", u"Twin.rom"),
  };
  const ShownNames names(entries);
  const struct {
    const char* shown;
    const char* short_name;  // null: no entry
  } cases[] = {
      {"Super Mario Bros.rom", "SUPERM~1.ROM"},
      {"super mario bros.rom", nullptr},  // a long name is shown as it is
      {"SUPERM~1.ROM", "SUPERM~1.ROM"},
      {"game2.rom", "GAME2.ROM"},  // with its case flags
      {"GAME2.ROM", "GAME2.ROM"},  // without (fusefat)
      {"Caf\xC3\xA9.rom", "CAF\x90.ROM"},
      {"\x90T\x90.ROM", "\x90T\x90.ROM"},          // the stored bytes (fusefat)
      {"\xC3\x89T\xC3\x89.ROM", "\x90T\x90.ROM"},  // code page 437's characters
      {"Game.Rom", "GAME.ROM"},
      {"Twin.rom", nullptr},
      {"Other.rom", nullptr},
  };
  for (const auto& c : cases) {
    const FatFolderEntry* found = names.find(c.shown);
    if (c.short_name == nullptr) {
      EXPECT_EQ(found, nullptr) << c.shown;
    } else {
      ASSERT_NE(found, nullptr) << c.shown;
      EXPECT_EQ(found->short_name, c.short_name) << c.shown;
    }
  }
}

TEST(FuseCommand, TheImageBeforeTheMountPoint) {
  const std::vector<std::string> open = {"/dev/fuse", "/home/me/img/card.img"};
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* image;
  } cases[] = {
      {"absolute", {"fusefat", "/home/me/img/card.img", "/media/card"}, "/home/me/img/card.img"},
      {"relative", {"fusefat", "-o", "rw+", "img/card.img", "media/card"}, "/home/me/img/card.img"},
      {"options after", {"fusefat", "./card.img", "/media/card", "-o", "rw+"}, "/home/me/img/card.img"},
      {"another mount point", {"fusefat", "card.img", "/media/other"}, ""},
      {"an image it does not hold open", {"fusefat", "other.img", "/media/card"}, ""},
      {"the mount point's name only in part", {"fusefat", "card.img", "/media/mycard"}, ""},
      {"the mount point first", {"/media/card", "card.img"}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(image_of_fuse_command(c.arguments, "/media/card", open), c.image) << c.what;
}

}  // namespace
}  // namespace quorbel
