/*
 * Checks that ShortNameIndex finds entries by exact 8.3 name and kind, first on a small listing
 * with one entry per special case, then on a folder of 5000 files. Entries are told apart by their
 * long names, which the index does not search.
 */
#include "names/short_name_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quorbel {
namespace {

// The copy stops one byte short of the buffer, since copy() writes no terminating zero; a longer
// short name is cut.
DirEntry entry(std::string name, std::string_view short_name, bool directory = false) {
  DirEntry e;
  e.name = std::move(name);
  short_name.copy(e.short_name, sizeof e.short_name - 1);
  e.is_directory = directory;
  return e;
}

TEST(ShortNameIndex, FindsAnEntryByItsExact83NameAndKind) {
  DirListing listing;
  listing.entries = {
      entry("Konami Games", "KONAMI~1", true), entry("Nemesis (1986).rom", "NEMESI~1.ROM"),
      entry("konami~1", "KONAMI~1"),           entry("Twin (a).rom", "TWIN~1.ROM"),
      entry("Twin (b).rom", "TWIN~1.ROM"),     entry("No short name.rom", ""),
      entry("Inexact.rom", "INEXACT.ROM")};
  // Marks the entry listed last, so "Inexact.rom" has to stay at the end.
  listing.entries.back().short_name_inexact = true;
  const ShortNameIndex index(std::move(listing));
  // The misses are a name of the wrong kind, one in lower case, a long name, an empty name, an
  // inexact one and one that lacks its last letter.
  const struct {
    std::string_view name;
    bool directory;
    const char* found;  // the entry's long name; null for none
  } cases[] = {
      {"KONAMI~1", true, "Konami Games"},
      {"KONAMI~1", false, "konami~1"},
      {"NEMESI~1.ROM", false, "Nemesis (1986).rom"},
      {"NEMESI~1.ROM", true, nullptr},
      {"nemesi~1.rom", false, nullptr},
      {"Nemesis (1986).rom", false, nullptr},
      {"TWIN~1.ROM", false, "Twin (a).rom"},
      {"", false, nullptr},
      {"INEXACT.ROM", false, nullptr},
      {"NEMESI~1.RO", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.directory ? " (folder)" : " (file)"));
    const DirEntry* found = index.find(c.name, c.directory);
    if (c.found == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->name, c.found);
    }
  }
}

TEST(ShortNameIndex, FindsEveryEntryOfALargeFolderAndNoOther) {
  DirListing listing;
  for (int i = 0; i < 5000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "G%05d.ROM", i);
    // The long name is the bare number: entry 42 is "42" with the 8.3 name G00042.ROM, so a hit on
    // a wrong entry shows.
    listing.entries.push_back(entry(std::to_string(i), name));
  }
  const ShortNameIndex index(std::move(listing));
  for (int i = 0; i < 5000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "G%05d.ROM", i);
    const DirEntry* found = index.find(name, false);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->name, std::to_string(i));
  }
  // The numbers end at 4999, so this is the first name past them. The next two lines try a listed
  // name as a folder, and a lookup in an empty listing.
  EXPECT_EQ(index.find("G05000.ROM", false), nullptr);
  EXPECT_EQ(index.find("G00001.ROM", true), nullptr);
  EXPECT_EQ(ShortNameIndex(DirListing()).find("G00001.ROM", false), nullptr);
}

}  // namespace
}  // namespace quorbel
