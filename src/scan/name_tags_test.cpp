/*
 * Checks how tags at the end of a ROM name are classed and how a name is fitted to 95 bytes. Both
 * tests walk a table of cases and share no state. The first hands single bracketed groups straight
 * to tag_class_of. The second calls fitted_display_name, so split_tags and fitted_name are
 * exercised through it rather than directly.
 */
#include "scan/name_tags.h"

#include <gtest/gtest.h>

#include <string>

namespace quorbel {
namespace {

TEST(TagClassOf, EachClassInItsSpellings) {
  struct Case {
    std::string_view group;
    TagClass kind;
  };
  // Several rows hold near misses apart. "(DE)" is a region because two capitals in REGION_CODES
  // are refused as a language, while "EN" is not in that list and stays a language. "(UU)" repeats
  // a letter, so it is no J, U, E combination, and "(V)" lacks the number that a one-letter
  // version word needs.
  const Case cases[] = {
      {"(1987)", TagClass::date},
      {"(198x)", TagClass::date},
      {"(1987-05-12)", TagClass::date},
      {"(2001-0x)", TagClass::date},
      {"(USA)", TagClass::region},
      {"(Europe)", TagClass::region},
      {"(USA, Europe)", TagClass::region},
      {"(JP)", TagClass::region},
      {"(EU-US)", TagClass::region},
      {"(J)", TagClass::region},
      {"(JU)", TagClass::region},
      {"(JUE)", TagClass::region},
      {"(Hong Kong)", TagClass::region},
      {"(DE)", TagClass::region},
      {"(en)", TagClass::language},
      {"(En,Fr,De)", TagClass::language},
      {"(en-fr)", TagClass::language},
      {"(M3)", TagClass::language},
      {"(EN)", TagClass::language},
      {"(pt-BR)", TagClass::language},
      {"(En,pt-BR)", TagClass::language},
      {"(ja)", TagClass::language},
      {"(v1.1)", TagClass::version},
      {"(V2)", TagClass::version},
      {"(Ver 1.1)", TagClass::version},
      {"(Ver.1.1)", TagClass::version},
      {"(Version 2)", TagClass::version},
      {"(Rev 1)", TagClass::version},
      {"(Rev A)", TagClass::version},
      {"(Beta)", TagClass::version},
      {"(Proto)", TagClass::version},
      {"(Demo)", TagClass::version},
      {"(Disk 1 of 2)", TagClass::disk},
      {"(Disc 2)", TagClass::disk},
      {"(Side B)", TagClass::disk},
      {"(Disk2)", TagClass::disk},
      {"(Tape 1 of 3)", TagClass::disk},
      {"(Part 2)", TagClass::disk},
      {"[!]", TagClass::flag},
      {"[a]", TagClass::flag},
      {"[a2]", TagClass::flag},
      {"[b]", TagClass::flag},
      {"[h Group]", TagClass::flag},
      {"[t +2]", TagClass::flag},
      {"[o]", TagClass::flag},
      {"[f]", TagClass::flag},
      {"[p]", TagClass::flag},
      {"[cr Group]", TagClass::flag},
      // Sound chips and the like are no region; unknown groups are other.
      {"(SCC)", TagClass::other},
      {"(FM)", TagClass::other},
      {"(IC)", TagClass::other},
      {"(AC)", TagClass::other},
      {"(Konami)", TagClass::other},
      {"(Ultimate)", TagClass::other},
      {"(Reverse)", TagClass::other},
      {"(Diskette Club)", TagClass::other},
      {"(1987a)", TagClass::other},
      {"(EN FR)", TagClass::other},
      {"(Xx)", TagClass::other},
      {"(V)", TagClass::other},
      {"[SCC]", TagClass::other},
      {"[BIOS]", TagClass::other},
      {"(pt-XX)", TagClass::other},
      {"(UU)", TagClass::other},
  };
  for (const Case& c : cases) {
    // The group is traced because a failed comparison shows only the two classes, not which row
    // they came from.
    SCOPED_TRACE(c.group);
    EXPECT_EQ(tag_class_of(c.group), c.kind);
  }
}

TEST(FittedDisplayName, ALongNameIsCutAtAWordEndBeforeTheTagsItKeeps) {
  // 65 bytes, which the cut positions below depend on; changing its length moves them.
  const std::string words = "The Legend of the Sword of Ancient Light Chapter One Hero of Lora";
  // Owning strings, since the rows are built by concatenation and a view of such a temporary would
  // dangle.
  struct Case {
    std::string name;
    std::string fitted;
  };
  // In the "Second Part" row the tags take 22 bytes, leaving 73 for the title. That falls inside
  // "Second", so the cut goes back to the blank before it, then drops the dash and its blank,
  // giving 65 + 22 = 87 bytes.
  const Case cases[] = {
      {"Metal Gear (Japan)", "Metal Gear (Japan)"},
      {std::string(95, 'a'), std::string(95, 'a')},
      // 126 bytes: the title goes back to a word end, the tags stay.
      {words + " and the Dark Sorcerer of the Northern Mountains (Japan) (En)",
       words + " and the Dark (Japan) (En)"},
      {words + " - Second Part of the Story (Japan) (Disk 1 of 2)",
       words + " (Japan) (Disk 1 of 2)"},
      // One long word is cut in it.
      {std::string(120, 'a') + " (Japan)", std::string(87, 'a') + " (Japan)"},
      // Without tags, the name is cut at a word end.
      {words + " and the Dark Sorcerer of the Northern Mountains",
       words + " and the Dark Sorcerer of the"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fitted = fitted_display_name(c.name);
    EXPECT_EQ(fitted, c.fitted);
    // Holds the limit apart from the expected strings, so a row whose expected text was itself too
    // long would still fail.
    EXPECT_LE(fitted.size(), 95u);
  }
}

}  // namespace
}  // namespace quorbel
