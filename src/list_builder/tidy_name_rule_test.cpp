/*
 * Checks the tidying of names at three levels: one file name alone, a list whose names must stay
 * distinct, and a table whose entries are renamed in place. The single-name cases fix which tags
 * go, which stay and where a long name is cut. The list cases go through the helper tidied, which
 * turns plain strings into the input of tidy_names, and show which tag is put back when tidy names
 * would meet. The table cases add what only that step decides: which entries are marked, whether
 * long names are there, and which outside names count as taken.
 */
#include "list_builder/tidy_name_rule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_roms.h"

namespace quorbel {
namespace {

// Each name is tidied alone, so no tag comes back to tell it from another.
TEST(TidyName, Cases) {
  // The views in a case point into the strings built below, which must therefore be declared
  // before the table and live as long as it does.
  struct Case {
    std::string_view file;
    unsigned keep;
    std::string_view tidy;
  };
  const std::string long_title(100, 'a');
  const std::string long_file = long_title + " (1987)(Konami).rom";
  const std::string long_disk = long_title + " (Disk 1 of 2).rom";
  const std::string only_tags_long = "(" + std::string(120, 'x') + ").rom";
  // A name made only of tags is cut before its extension, not through it: 91 + 4 = 95 bytes.
  const std::string only_tags_cut = only_tags_long.substr(0, 91) + ".rom";
  const std::string cut(95, 'a');
  const std::string separators_first = ": (1987)(Konami)" + std::string(90, '\xFF') + "[a].rom";
  // The start is 16 bytes, so 79 of the 90 filler bytes fit in 95. A cut at the last word end
  // would leave just the colon.
  const std::string separators_first_cut = ": (1987)(Konami)" + std::string(79, '\xFF');
  const std::string words_cut =
      "The Legend of the Sword of Ancient Light Chapter One Hero of Lora and the Dark";
  const std::string long_words =
      words_cut + " Sorcerer of the Northern Mountains (1990)(Japan)(En).rom";
  // The kept tags with their spaces take 13 bytes, which leaves 82 for the title. words_cut has
  // 78, and " Sorcerer" would bring it to 87, so the cut falls before that word and the result has
  // 91 bytes.
  const std::string long_words_tidy = words_cut + " (Japan) (En)";
  const Case cases[] = {
      // The four.
      {"Metal Gear (1987)(Konami)[a].rom", 0, "Metal Gear"},
      {"Super_Mario_Bros.rom", 0, "Super Mario Bros"},
      {"R-Type (1988)(Irem)(JP)[!].rom", 0, "R-Type"},
      {"Knight Lore (1984)(Ultimate).rom", 0, "Knight Lore"},
      // Every class goes by default, and the kept classes stay.
      {"Chrono Trigger (USA).rom", 0, "Chrono Trigger"},
      {"Chrono Trigger (USA).rom", KEEP_REGION, "Chrono Trigger (USA)"},
      {"Zelda (USA, Europe) (En,Fr,De) (Rev 1).rom", KEEP_REGION, "Zelda (USA, Europe)"},
      {"Zelda (USA, Europe) (En,Fr,De) (Rev 1).rom", KEEP_LANGUAGE, "Zelda (En,Fr,De)"},
      {"Zelda (USA, Europe) (En,Fr,De) (Rev 1).rom", KEEP_VERSION, "Zelda (Rev 1)"},
      {"Zelda (USA, Europe) (En,Fr,De) (Rev 1).rom", KEEP_REGION | KEEP_LANGUAGE | KEEP_VERSION,
       "Zelda (USA, Europe) (En,Fr,De) (Rev 1)"},
      {"Aleste (1988)(Compile)(JP)(ja)(v1.1)[t +2].rom", KEEP_REGION | KEEP_LANGUAGE,
       "Aleste (JP) (ja)"},
      {"Game X (Disk 1 of 2).rom", KEEP_REGION | KEEP_LANGUAGE | KEEP_VERSION, "Game X"},
      {"Galaga (J) [!].rom", KEEP_REGION, "Galaga (J)"},
      {"Galaga (J) [!].rom", KEEP_LANGUAGE, "Galaga"},
      // Groups inside the title and unclosed ones stay.
      {"Gradius (Nemesis) 2.rom", 0, "Gradius (Nemesis) 2"},
      {"Gradius (1987.rom", 0, "Gradius (1987"},
      {"Game (Extra (Nested)) (1986).rom", 0, "Game"},
      {"Game [b] (1986) extra.rom", 0, "Game [b] (1986) extra"},
      // Names that are only tags keep their file name.
      {"(1987)(Konami).rom", 0, "(1987)(Konami).rom"},
      {"[!].rom", 0, "[!].rom"},
      {".rom", 0, ".rom"},
      {only_tags_long, 0, only_tags_cut},
      // "_" is a space only where the name has none.
      {"Metal_Gear_(1987)(Konami).rom", 0, "Metal Gear"},
      {"Metal_Gear 2.rom", 0, "Metal_Gear 2"},
      {"__Zanac__.rom", 0, "Zanac"},
      // Blanks collapsed and trimmed; the extension is only a last word.
      {"  Road   Fighter  (1985) .rom", 0, "Road Fighter"},
      {"Dr. Mario.rom", 0, "Dr. Mario"},
      {"Dr. Mario", 0, "Dr. Mario"},
      {"Game v1.1 (1987).ROM", 0, "Game v1.1"},
      // Non-ASCII names (Windows-1252).
      {"Pok\xE9mon (Japan).rom", 0, "Pok\xE9mon"},
      {"\xC7"
       "a_va_(1990)(\xC9"
       "diteur).rom",
       0,
       "\xC7"
       "a va"},
      {"\xC9lite (1985)(Firebird)(fr).rom", KEEP_LANGUAGE, "\xC9lite (fr)"},
      // Each tag in its class.
      {"Gradius 2 (Japan) (SCC).rom", KEEP_REGION, "Gradius 2 (Japan)"},
      {"Game (EN) (FM).rom", KEEP_LANGUAGE, "Game (EN)"},
      {"Game (pt-BR) (JP).rom", KEEP_LANGUAGE, "Game (pt-BR)"},
      {"Game (Ver 1.1) (IC).rom", KEEP_VERSION, "Game (Ver 1.1)"},
      // A long title is cut at a word end so that the kept tags fit; in the
      // word where the words before it are only separators.
      {separators_first, 0, separators_first_cut},
      {long_words, KEEP_REGION | KEEP_LANGUAGE, long_words_tidy},
      // 95 bytes at most; tags past the first 95 bytes still go.
      {long_file, 0, cut},
      {long_disk, 0, cut},
  };
  for (const Case& c : cases) {
    // Names the case in a failure's message; EXPECT then lets the remaining cases run.
    SCOPED_TRACE(::testing::Message() << "file \"" << c.file << "\" keep " << c.keep);
    EXPECT_EQ(tidy_name(c.file, c.keep), c.tidy);
  }
}

// Names may come in any order and with spaces around them, but must match in full and in lower
// case.
TEST(ParseKeepTags, ClassNamesOnly) {
  EXPECT_EQ(parse_keep_tags("region"), KEEP_REGION);
  EXPECT_EQ(parse_keep_tags("region,language,version"), KEEP_REGION | KEEP_LANGUAGE | KEEP_VERSION);
  EXPECT_EQ(parse_keep_tags("version, region"), KEEP_VERSION | KEEP_REGION);
  // An empty name is wrong too: "region," sets the region bit first, then finds nothing after the
  // comma and gives up the whole list.
  for (std::string_view wrong : {"", "regions", "region,", ",region", "Region", "maker"}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(parse_keep_tags(wrong), std::nullopt);
  }
}

// A list of names: a file name each tidied, "=name" kept as it is.
std::vector<std::string> tidied(const std::vector<std::string>& list, unsigned keep = 0) {
  std::vector<NameToTidy> names;
  // By reference, since the views stored in names point into the strings of list; a copy made for
  // each pass would be gone before tidy_names runs.
  for (const std::string& item : list) {
    // A tidied item serves as both its current name and its file name, so one that falls back to
    // its current name shows up with its extension and all its tags.
    if (item.starts_with("="))
      names.push_back({std::string_view(item).substr(1), {}, false});
    else
      names.push_back({item, item, true});
  }
  return tidy_names(names, keep);
}

// Results are matched by position, and a name's outcome depends on the whole list: adding an item
// to a case can change the names expected of the others.
TEST(TidyNames, NeverTwoNamesAlikeThatWereNot) {
  struct Case {
    const char* what;
    std::vector<std::string> list;
    std::vector<std::string> names;
    unsigned keep = 0;
  };
  // In "regions and versions" all three share the tidy name "Galaga". The third holds (Rev 1)
  // alone and takes it. The second has no tag of its own, but (Japan) parts it from the USA one,
  // and it need not beat the third, which holds all its tags. In "nothing tells them apart" both
  // hold the same tag, so both first become "Game"; the last pass sees that they differed before
  // and gives each its old name back.
  const Case cases[] = {
      {"alone, every tag goes",
       {"Game X (1987)(Disk 1 of 2).rom", "Other (1987).rom"},
       {"Game X", "Other"}},
      {"disks: the one tag that differs, not the shared year",
       {"Game X (1987)(Konami)(Disk 1 of 2).rom", "Game X (1987)(Konami)(Disk 2 of 2).rom"},
       {"Game X (Disk 1 of 2)", "Game X (Disk 2 of 2)"}},
      {"years",
       {"Zanac (1986)(Pony).rom", "Zanac (1987)(Pony).rom"},
       {"Zanac (1986)", "Zanac (1987)"}},
      {"regions and versions",
       {"Galaga (USA).rom", "Galaga (Japan).rom", "Galaga (Japan) (Rev 1).rom"},
       {"Galaga (USA)", "Galaga (Japan)", "Galaga (Rev 1)"}},
      {"one without tags: the others take theirs",
       {"Zanac.rom", "Zanac (1987).rom"},
       {"Zanac", "Zanac (1987)"}},
      {"the leftmost tag of the fewest",
       {"Nemesis (1986)(Konami)[a].rom", "Nemesis (1987)(Konami)[b].rom"},
       {"Nemesis (1986)", "Nemesis (1987)"}},
      {"two tags where no one tag does it",
       {"Z (1986)(Pony).rom", "Z (1986)(Konami).rom", "Z (1987)(Pony).rom", "Z (1987)(Konami).rom"},
       {"Z (1986) (Pony)", "Z (1986) (Konami)", "Z (1987) (Pony)", "Z (1987) (Konami)"}},
      {"a kept name is not changed, the new one keeps a tag",
       {"=Zanac", "Zanac (1987).rom"},
       {"Zanac", "Zanac (1987)"}},
      {"a kept name unlike the tidy name needs no tag",
       {"=Zanac (1987)", "Zanac (1987).rom"},
       {"Zanac (1987)", "Zanac"}},
      {"kept names that every tag choice meets: the new one keeps its file name",
       {"=Zanac", "=Zanac (1987)", "Zanac (1987).rom"},
       {"Zanac", "Zanac (1987)", "Zanac (1987).rom"}},
      {"alike before, alike after: two folders, one file name",
       {"Galaga (J).rom", "Galaga (J).rom"},
       {"Galaga", "Galaga"}},
      {"nothing tells them apart: each keeps its name",
       {"Game  (1987).rom", "Game (1987).rom"},
       {"Game  (1987).rom", "Game (1987).rom"}},
      {"a kept name equal to a tidied one it was not",
       {"=Knight Lore", "Knight Lore (1984)(Ultimate).rom", "Knight Lore (1984)(Ultimate)[a].rom"},
       {"Knight Lore", "Knight Lore (1984)", "Knight Lore [a]"}},
      {"kept classes stay, the rest is searched",
       {"Galaga (Japan) (Rev 1).rom", "Galaga (Japan) (Rev 2).rom"},
       {"Galaga (Japan) (Rev 1)", "Galaga (Japan) (Rev 2)"},
       KEEP_REGION},
      {"a region or a language before a dump flag",
       {"Metal Gear [!] (Japan) (En).rom", "Metal Gear (Japan).rom"},
       {"Metal Gear (En)", "Metal Gear"}},
      {"a region before a date",
       {"Game (1987) (Japan) [!].rom", "Game (1988) (USA) [a].rom"},
       {"Game (Japan)", "Game (USA)"}},
      {"a date before a maker, a maker before a dump flag; the fewest tags first",
       {"Game (1987) (Konami) [a].rom", "Game (1988) (Pony) [b].rom",
        "Game (1988) (Konami) [c].rom"},
       {"Game (1987)", "Game (Pony)", "Game [c]"}},
      {"names that are only tags",
       {"(1987).rom", "(1988).rom", "(1987)"},
       {"(1987).rom", "(1988).rom", "(1987)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tidied(c.list, c.keep), c.names);
  }
}

// Both titles cut to 95 bytes would be alike. The disk tag takes 14 bytes with its space, so the
// title gives way to it: 95 - 14 = 81.
TEST(TidyNames, CutNamesKeepTheTagThatTellsThemApart) {
  const std::string title(100, 'a');
  const std::vector<std::string> names =
      tidied({title + " (Disk 1 of 2).rom", title + " (Disk 2 of 2).rom"});
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], std::string(81, 'a') + " (Disk 1 of 2)");
  EXPECT_EQ(names[1], std::string(81, 'a') + " (Disk 2 of 2)");
}

// The group is larger than MAX_SEARCHED_GROUP (256), so only the search for one tag that no rival
// holds can part the names. It works from counts of holders: (Maker) has 4999 rivals holding it
// and is passed over, while each number has none.
TEST(TidyNames, ALargeGroupStaysApart) {
  // Thousands of images of one title, each told apart by one tag.
  std::vector<std::string> list;
  for (int i = 0; i < 5000; ++i) list.push_back("Demo (" + std::to_string(i) + ")(Maker).rom");
  const std::vector<std::string> names = tidied(list);
  // ASSERT stops at the first wrong name instead of reporting up to 5000.
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(names[i], "Demo (" + std::to_string(i) + ")");
}

TEST(TidyTableNames, OnlyTheEntriesMarked) {
  RomTable table =
      testing::table_of({{"ROMS\\METALG~1.ROM", "Metal Gear (1987)(Konami).rom", 32},
                         {"ROMS\\KNIGHT~1.ROM", "Knight Lore (1984)(Ultimate).rom", 16}});
  // One long name for each entry, in the same order: tidy_table_names does nothing when the two
  // counts differ.
  table.long_names = {"Metal Gear (1987)(Konami).rom", "Knight Lore (1984)(Ultimate).rom"};
  tidy_table_names(table, {true, false}, {}, 0);
  EXPECT_EQ(display_name_of(table.entries[0]), "Metal Gear");
  EXPECT_EQ(display_name_of(table.entries[1]), "Knight Lore (1984)(Ultimate).rom");

  // Without long names (the scan was not asked for them) nothing changes.
  RomTable bare = testing::table_of({{"A.ROM", "A (1987).rom", 16}});
  // No long names against one entry: the call returns at that count check, although the entry is
  // marked.
  tidy_table_names(bare, {true}, {}, 0);
  EXPECT_EQ(display_name_of(bare.entries[0]), "A (1987).rom");
}

TEST(TidyTableNames, TheOldLinesKeptUncheckedAreNamesToStayApartFrom) {
  // A run on ROMS\NEW beside the line of ROMS that an earlier run tidied.
  RomTable table = testing::table_of({{"ROMS\\NEW\\ALESTE~1.ROM", "Aleste (Europe).rom", 32}});
  table.long_names = {"Aleste (Europe).rom"};
  const RomTable unchecked = testing::table_of({{"ROMS\\ALESTE~1.ROM", "Aleste", 32}});
  // The unchecked line takes part as a fixed name, so "Aleste" is taken. The new entry is alone in
  // its group but was not called that before, so it must keep its one tag; without the unchecked
  // line it would become "Aleste".
  tidy_table_names(table, {true}, unchecked.entries, 0);
  EXPECT_EQ(display_name_of(table.entries[0]), "Aleste (Europe)");
}

}  // namespace
}  // namespace quorbel
