/*
 * Checks the lookup by size, CRC32 and SHA-1, the making of display names, and the loading of DAT
 * files with the messages for those refused. The first two work on roms made up in memory; only
 * the last writes files.
 */
#include "dat/dat_names.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::TempFolder;

// The size and CRC32 are free numbers that belong to no real content, since match only compares
// them.
DatRom rom(const char* game, std::uint64_t size, std::uint32_t crc,
           std::optional<Sha1Digest> sha1 = std::nullopt, const char* description = "") {
  DatRom r;
  r.game_name = game;
  r.game_description = description;
  r.size = size;
  r.crc32 = crc;
  r.sha1 = sha1;
  return r;
}

// The two add calls stand for two DATs. Size 100 has one rom with a SHA-1 and one without, size
// 200 has none with one.
TEST(DatNames, TheFirstRomOfSizeCrcAndSha1WhereGivenMatches) {
  Sha1Digest one{}, two{};
  one[0] = 1;
  two[0] = 2;
  DatNames names;
  names.add({rom("first dat, sha1 one", 100, 7, one), rom("first dat, no sha1", 200, 7)});
  names.add({rom("second dat, no sha1", 100, 7), rom("second dat, same", 200, 7)});
  EXPECT_TRUE(names.has_size(100));
  EXPECT_FALSE(names.has_size(101));
  EXPECT_TRUE(names.gives_sha1(100));
  EXPECT_FALSE(names.gives_sha1(200));

  struct Case {
    std::uint64_t size;
    std::uint32_t crc;
    const Sha1Digest* sha1;
    const char* game;  // null: no match
  } cases[] = {
      {100, 7, &one, "first dat, sha1 one"},
      {100, 7, &two, "second dat, no sha1"},  // the SHA-1 tells the first rom apart
      {100, 7, nullptr, "second dat, no sha1"},
      {200, 7, nullptr, "first dat, no sha1"},  // first DAT wins
      {100, 8, &one, nullptr},
      {300, 7, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const DatRom* found = names.match(c.size, c.crc, c.sha1);
    // The text "(none)" stands for a null on either side, so that a mismatch prints names.
    EXPECT_EQ(found ? found->game_name : "(none)", c.game ? c.game : "(none)")
        << c.size << "/" << c.crc;
  }
}

TEST(DatNames, DisplayNameIsTheDescriptionElseTheNameFoldedInWindows1252AndCut) {
  const struct {
    // A null name marks the row that must be cut: 120 letters in, 95 out. In the third row the two
    // bytes of the accented e become the single byte E9, the smiley, which Windows-1252 lacks,
    // becomes "?", and the newline, tab and space between the words become one space.
    DatRom rom;
    const char* name;
  } cases[] = {
      {rom("mgear", 1, 1, std::nullopt, "Metal Gear (Japan)"), "Metal Gear (Japan)"},
      {rom("Knightmare (Japan)", 1, 1), "Knightmare (Japan)"},
      {rom("x", 1, 1, std::nullopt, "  Caf\xC3\xA9\n\t au \xE2\x98\xBA lait  "), "Caf\xE9 au ? lait"},
      {rom(std::string(120, 'n').c_str(), 1, 1), nullptr},
  };
  for (const auto& c : cases) {
    const std::string name = dat_display_name(c.rom);
    if (c.name)
      EXPECT_EQ(name, c.name);
    else
      EXPECT_EQ(name, std::string(95, 'n'));
  }
}

TEST(DatNames, ADatFileThatCannotBeUsedIsNamedWithItsLineAndAddsNothing) {
  TempFolder dir;
  dir.write("good.dat", "game ( name \"G\" rom ( name g.rom size 4 crc 1 ) )\n");
  dir.write("broken.xml", "<datafile>\n<game name=\"a\">\n<rom size=\"1\" crc=\"zz\"/>\n</game></datafile>");
  dir.make_folder("folder.dat");
  DatNames names;
  const Status good = add_dat_file(names, dir.wide("good.dat"));
  ASSERT_TRUE(good) << dat_file_problem(good);
  EXPECT_TRUE(names.has_size(4));

  // Joining an empty name leaves the folder's path with a separator at its end, ready for the
  // file's name.
  const std::string prefix = "cannot use DAT file " + (dir.path() / "").string();
  // The message as the command line gives it.
  auto refusal = [&](const char* name) {
    const Status added = add_dat_file(names, dir.wide(name));
    EXPECT_FALSE(added) << name;
    return dat_file_problem(added);
  };
  EXPECT_EQ(refusal("broken.xml"), prefix + "broken.xml: line 3: rom crc \"zz\" is not a hexadecimal CRC32");
  const std::string missing = refusal("missing.dat");
  // Only the start is compared, because the system's own reason may follow.
  EXPECT_EQ(missing.rfind(prefix + "missing.dat: cannot read the file", 0), 0u) << missing;
  const std::string folder = refusal("folder.dat");
  // Which reason a folder gets is left open; the message must only name it.
  EXPECT_EQ(folder.rfind(prefix + "folder.dat: ", 0), 0u) << folder;
  // No rom of the refused DAT may have been added.
  EXPECT_FALSE(names.has_size(1));
}

}  // namespace
}  // namespace quorbel
