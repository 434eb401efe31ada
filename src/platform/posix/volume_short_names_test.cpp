// Finding a folder's entries on a FAT volume by the names a system shows for
// them, and only on a volume that holds the folder listed. The whole road,
// through real fusefat mounts, is in tests/cli/fusefat_end_to_end.py.
#include "platform/posix/volume_short_names.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/text_encoding.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

FatFolderEntry entry(std::string short_name, std::string_view long_name = "") {
  FatFolderEntry e;
  e.short_name = std::move(short_name);
  e.long_name = utf8_to_wide(long_name);
  return e;
}

TEST(ShownNames, TheEntryOfEachShownName) {
  const std::vector<FatFolderEntry> entries = {
      entry("SUPERM~1.ROM", "Super Mario Bros.rom"),
      entry("GAME2.ROM"),
      entry("CAF\x90.ROM", "Caf\u00E9.rom"),
      entry("\x90T\x90.ROM"),
      entry("GAME.ROM", "Game.Rom"),
      // Two long names alike: a damaged folder, neither is taken.
      entry("TWIN~1.ROM", "Twin.rom"),
      entry("TWIN~2.ROM", "Twin.rom"),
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

FoundEntry listed(std::string name, std::uint64_t size, bool folder = false) {
  FoundEntry e;
  e.long_name = std::move(name);
  e.size = size;
  e.is_directory = folder;
  return e;
}

// A volume's names are taken only when its folder is the one the mount
// lists: another image behind a mount of the same name gives none.
TEST(ShownNames, OnlyAVolumeThatHoldsTheListedFolder) {
  VolumeFolder folder;
  folder.entries = {entry("SUPERM~1.ROM", "Super Mario Bros.rom"), entry("GAME2.ROM"),
                    entry("SUB")};
  folder.entries[0].size = 32768;
  folder.entries[1].size = 16384;
  folder.entries[2].is_directory = true;
  const std::vector<FoundEntry> mount = {listed("Super Mario Bros.rom", 32768),
                                         listed("GAME2.ROM", 16384), listed("SUB", 0, true)};
  const struct {
    const char* what;
    std::vector<FoundEntry> entries;
    bool shown;
  } cases[] = {
      {"the same entries", mount, true},
      {"and the volume's label, which fusefat shows as a file",
       {mount[0], mount[1], mount[2], listed("MYCARD", 0)},
       true},
      {"a size that differs", {mount[0], listed("GAME2.ROM", 16385), mount[2]}, false},
      {"a file where the volume has a folder", {mount[0], mount[1], listed("SUB", 0)}, false},
      {"an entry of the volume that is not listed", {mount[0], mount[2]}, false},
      {"nothing the volume holds", {listed("Other.rom", 32768)}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shows_volume_folder(folder.entries, c.entries), c.shown) << c.what;
}

// A run opens each source once and checks it against its mount once: a
// source that does not answer costs one wait, and the check is made before
// the run writes anything.
TEST(VolumeSources, OpensAndChecksEachSourceOnce) {
  testing::TempFolder folder;
  const std::string image = folder.write("card.img", std::string(4096, '\0')).string();
  const std::string missing = (folder.path() / "missing.img").string();
  VolumeSources sources;
  int asked = 0;
  const auto still_there = [&] {
    ++asked;
    return true;
  };
  const auto first = sources.reader(1, image, image, still_there);
  ASSERT_TRUE(first);
  const auto again = sources.reader(1, image, image, still_there);
  ASSERT_TRUE(again);
  EXPECT_EQ(first->get(), again->get());
  EXPECT_EQ(asked, 1);
  const auto other_device = sources.reader(2, image, image, still_there);
  ASSERT_TRUE(other_device);
  EXPECT_NE(first->get(), other_device->get());
  for (int i = 0; i < 2; ++i) {
    const auto failed = sources.reader(1, missing, missing, still_there);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.status().os_error(), ENOENT);
  }

  int checks = 0;
  const Status mismatch(Fault::unreadable, {}, 0, "it holds other entries than the mount shows");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(sources.checked(1, image, image,
                              [&] {
                                ++checks;
                                return mismatch;
                              }),
              mismatch);
  }
  EXPECT_EQ(checks, 1);
}

}  // namespace
}  // namespace quorbel
