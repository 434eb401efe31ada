#include "dat/dat_names.h"

#include <gtest/gtest.h>

#include "formats/line_record_format.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::TempFolder;

// A DAT of one game per rom, each game's title its own.
struct Rom {
  std::uint64_t size;
  std::uint32_t crc;
  std::optional<Sha1Digest> sha1 = std::nullopt;
  std::string tags = {};
};
DatFile dat_of(std::vector<std::pair<std::string, Rom>> games) {
  DatFile dat;
  for (const auto& [title, rom] : games) {
    DatRom& r = dat.roms.emplace_back();
    r.size = rom.size;
    r.crc32 = rom.crc;
    r.sha1 = rom.sha1;
    r.game = static_cast<std::uint32_t>(dat.titles.size());
    r.tags_at = static_cast<std::uint32_t>(dat.tag_text.size());
    r.tags_size = static_cast<std::uint16_t>(rom.tags.size());
    dat.tag_text += rom.tags;
    dat.titles.push_back(title);
  }
  return dat;
}

Rom rom(std::uint64_t size, std::uint32_t crc, std::optional<Sha1Digest> sha1 = std::nullopt,
        std::string tags = {}) {
  return {size, crc, sha1, std::move(tags)};
}

TEST(DatNames, TheFirstRomOfSizeCrcAndSha1WhereGivenMatches) {
  Sha1Digest one{}, two{};
  one[0] = 1;
  two[0] = 2;
  DatNames names;
  names.add(
      dat_of({{"first dat, sha1 one", rom(100, 7, one)}, {"first dat, no sha1", rom(200, 7)}}),
      "first.dat");
  names.add(dat_of({{"second dat, no sha1", rom(100, 7)}, {"second dat, same", rom(200, 7)}}),
            "second.xml");
  EXPECT_TRUE(names.has_size(100));
  EXPECT_FALSE(names.has_size(101));
  EXPECT_TRUE(names.gives_sha1(100));
  EXPECT_FALSE(names.gives_sha1(200));

  struct Case {
    std::uint64_t size;
    std::uint32_t crc;
    const Sha1Digest* sha1;
    const char* game;  // null: no match
    int sha1_asked;
    const char* dat;  // the file that holds the rom
  } cases[] = {
      {100, 7, &one, "first dat, sha1 one", 1, "first.dat"},
      {100, 7, &two, "second dat, no sha1", 1,
       "second.xml"},                                        // the SHA-1 tells the first rom apart
      {200, 7, &one, "first dat, no sha1", 0, "first.dat"},  // first DAT wins, no SHA-1 needed
      {100, 8, &one, nullptr, 0, ""},  // no rom of that CRC: no SHA-1 computed
      {300, 7, &one, nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    int asked = 0;
    const DatRom* found = names.match(c.size, c.crc, [&] {
      ++asked;
      return *c.sha1;
    });
    EXPECT_EQ(found ? names.title_of(*found) : "(none)", c.game ? c.game : "(none)")
        << c.size << "/" << c.crc;
    EXPECT_EQ(asked, c.sha1_asked) << c.size << "/" << c.crc;
    EXPECT_EQ(found ? names.dat_of(*found) : "", c.dat) << c.size << "/" << c.crc;
  }
}

TEST(DatNames, TheTitleIsFoldedInWindows1252WithTheRomsTagsAndUncut) {
  const std::string long_title(120, 'n');
  const struct {
    std::string title;
    Rom rom;
    std::string name;
  } cases[] = {
      {"Metal Gear (Japan)", rom(1, 1), "Metal Gear (Japan)"},
      {"  Caf\xC3\xA9\n\t au \xE2\x98\xBA lait  ", rom(1, 1), "Caf\xE9 au ? lait"},
      {"Aleste 2 (Japan)", rom(1, 1, std::nullopt, " (Disk 1 of 3)"),
       "Aleste 2 (Japan) (Disk 1 of 3)"},
      {"Caf\xC3\xA9", rom(1, 1, std::nullopt, " (\xC3\xA9t\xC3\xA9)"), "Caf\xE9 (\xE9t\xE9)"},
      {long_title, rom(1, 1), long_title},
  };
  for (const auto& c : cases) {
    DatNames names;
    names.add(dat_of({{c.title, c.rom}}), "msx.dat");
    EXPECT_EQ(names.title_of(*names.match(1, 1, {})), c.name);
  }
}

// Each rom tells which DAT file it is of: the file's name without its
// folders, as given; the first DAT given wins a rom that both know, also when
// one file is given twice.
TEST(DatNames, EachRomNamesItsDatFile) {
  TempFolder dir;
  dir.make_folder("dats");
  dir.write("dats/MSX - Konami.dat",
            "game ( name \"Nemesis\" rom ( name n.rom size 4 crc 1 ) )\n"
            "game ( name \"Both (first)\" rom ( name b.rom size 4 crc 3 ) )\n");
  dir.write("msx2.xml",
            "<datafile><game name=\"Aleste\"><rom name=\"a.rom\" size=\"4\" crc=\"2\"/></game>"
            "<game name=\"Both (second)\"><rom name=\"b.rom\" size=\"4\" crc=\"3\"/></game>"
            "</datafile>");
  DatNames names;
  for (const char* path : {"dats/MSX - Konami.dat", "msx2.xml", "dats/MSX - Konami.dat"}) {
    const Status added = add_dat_file(names, dir.native(path), os_file_system());
    ASSERT_TRUE(added) << dat_file_problem(added);
  }
  // Not the only DAT of its run: its file name is all that names it.
  names.add(dat_of({{"Late", rom(4, 4)}}), "late.dat");
  const struct {
    std::uint32_t crc;
    const char* title;
    const char* file;
  } cases[] = {
      {1, "Nemesis", "MSX - Konami.dat"},
      {2, "Aleste", "msx2.xml"},
      {3, "Both (first)", "MSX - Konami.dat"},
      {4, "Late", "late.dat"},
  };
  for (const auto& c : cases) {
    const DatRom* found = names.match(4, c.crc, {});
    ASSERT_NE(found, nullptr) << c.crc;
    EXPECT_EQ(names.title_of(*found), c.title);
    EXPECT_EQ(names.dat_of(*found), c.file) << c.title;
  }
}

// The record keeps at most LINE_RECORD_MAX_TEXT bytes of a DAT's file name,
// and no part of a character.
TEST(DatNames, ALongDatFileNameIsCutWhereTheRecordEndsAndBetweenCharacters) {
  const std::string fits(LINE_RECORD_MAX_TEXT, 'd');
  const std::string e_acute = "\xC3\xA9";
  const struct {
    std::string given, kept;
  } cases[] = {
      {fits, fits},
      {fits + "x", fits},
      {fits.substr(1) + e_acute, fits.substr(1)},
      {fits.substr(2) + e_acute, fits.substr(2) + e_acute},
  };
  for (const auto& c : cases) {
    DatNames names;
    names.add(dat_of({{"Game", rom(1, 1)}}), c.given);
    EXPECT_EQ(names.dat_of(*names.match(1, 1, {})), c.kept) << c.given.size();
  }
}

TEST(DatNames, ADatFileThatCannotBeUsedIsNamedWithItsLineAndAddsNothing) {
  TempFolder dir;
  dir.write("good.dat", "game ( name \"G\" rom ( name g.rom size 4 crc 1 ) )\n");
  dir.write("broken.xml",
            "<datafile>\n<game name=\"a\">\n<rom size=\"1\" crc=\"zz\"/>\n</game></datafile>");
  dir.make_folder("folder.dat");
  DatNames names;
  const Status good = add_dat_file(names, dir.native("good.dat"), os_file_system());
  ASSERT_TRUE(good) << dat_file_problem(good);
  EXPECT_TRUE(names.has_size(4));

  dir.write("empty.dat", "");
  dir.write("empty.xml", "<?xml version=\"1.0\"?>\n<datafile>\n</datafile>\n");
  const std::string prefix = "cannot use DAT file " + (dir.path() / "").string();
  // The message as the command line gives it.
  auto refusal = [&](const char* name) {
    const Status added = add_dat_file(names, dir.native(name), os_file_system());
    EXPECT_FALSE(added) << name;
    return dat_file_problem(added);
  };
  EXPECT_EQ(refusal("broken.xml"),
            prefix + "broken.xml: line 3: rom crc \"zz\" is not a hexadecimal CRC32");
  const std::string missing = refusal("missing.dat");
  EXPECT_EQ(missing.rfind(prefix + "missing.dat: cannot read the file", 0), 0u) << missing;
  const std::string folder = refusal("folder.dat");
  EXPECT_EQ(folder.rfind(prefix + "folder.dat: ", 0), 0u) << folder;
  // A DAT without a game is a failed download, not a DAT that knows nothing.
  for (const char* empty : {"empty.dat", "empty.xml"})
    EXPECT_EQ(refusal(empty), "no game in " + (dir.path() / empty).string());
  EXPECT_FALSE(names.has_size(1));
}

// The file read is the one whose size was checked, even when another takes
// its place once it is open.
TEST(DatNames, TheFileReadIsTheOneOpened) {
  class SwappedOnceOpen : public testing::MemoryFileSystem {
   public:
    Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view path) override {
      Result<std::unique_ptr<ReadHandle>> opened = MemoryFileSystem::open_shared_read(path);
      if (!swapped_) add_file(path, "<html/>");
      swapped_ = true;
      return opened;
    }

   private:
    bool swapped_ = false;
  } fs;
  fs.add_file("/dats/good.dat", "game ( name \"G\" rom ( name g.rom size 4 crc 1 ) )\n");
  DatNames names;
  const Status added = add_dat_file(names, "/dats/good.dat", fs);
  EXPECT_TRUE(added) << dat_file_problem(added);
  EXPECT_TRUE(names.has_size(4));
}

}  // namespace
}  // namespace quorbel
