/*
 * Checks the closing lines word for word, in English and French, against reports filled by hand.
 * Most checks compare the whole vector, so a missing, extra or misplaced line fails as well as a
 * wrong word. The tests for optional lines start from a report that lacks the line, then set the
 * one field that brings it in and look at index 1, the place right after the summary. The last
 * test covers favourites that could not be written.
 */
#include "frontend/closing_lines.h"

#include <gtest/gtest.h>

#include "common/text_encoding.h"

namespace quorbel {
namespace {

// A report as a run fills it, with the counts that are never shown set so
// that they cannot leak into the lines.
BuildReport shown(BuildReport r) {
  r.list_written = true;
  r.fav_written = true;
  // No expected line holds a 9, so this count would be noticed wherever it turned up.
  r.warning_count = 9;
  return r;
}

TEST(ClosingLines, SummaryFavouritesAndLastLine) {
  // The report is held by value and the strings by pointer, so one table can mix both languages.
  struct Case {
    const UiStrings* strings;
    BuildReport report;
    bool preview;
    std::vector<std::u16string> lines;
  };
  // The counts are chosen for their word forms. English takes the plural for 0 ("0 ROMs"), French
  // the singular ("0 nouvelle"), and both are tried with 1 and 2. In French the ROMs are
  // "conservées" but the favourites "conservés", so the two kept counts need texts of their own.
  // The values -1 and 2147483647, the largest 32-bit int, must come out as they are. Where both
  // favourites counts are 0 their line is absent; one count of 2 is enough to bring it back.
  const Case cases[] = {
      {&UI_STRINGS_ENGLISH,
       shown({.roms_found = 3,
              .list_entries = 5,
              .new_count = 1,
              .removed_count = 2,
              .kept_count = 2,
              .rejected_count = 4,
              .fav_kept = 6,
              .fav_removed = 1}),
       false,
       {u"3 ROMs found, 5 list entries (1 new, 2 removed, 2 kept), 4 rejected.",
        u"VRAX.FAV: 6 kept, 1 removed.", u"romList.lch written."}},
      {&UI_STRINGS_ENGLISH,
       shown({.roms_found = 3, .list_entries = 3, .new_count = 3}),
       true,
       {u"3 ROMs found, 3 list entries (3 new, 0 removed, 0 kept), 0 rejected.",
        u"Preview - nothing written."}},
      {&UI_STRINGS_ENGLISH,
       shown({.fav_removed = 2}),
       false,
       {u"0 ROMs found, 0 list entries (0 new, 0 removed, 0 kept), 0 rejected.",
        u"VRAX.FAV: 0 kept, 2 removed.", u"romList.lch written."}},
      {&UI_STRINGS_FRENCH,
       shown({.roms_found = 2,
              .list_entries = 4,
              .removed_count = 1,
              .kept_count = 2,
              .rejected_count = 3,
              .fav_kept = 1}),
       true,
       {u"2 ROM trouv\u00e9es, 4 entr\u00e9es dans la liste (0 nouvelle, 1 retir\u00e9e, 2 "
        u"conserv\u00e9es), 3 rejet\u00e9es.",
        u"VRAX.FAV : 1 conserv\u00e9, 0 retir\u00e9.",
        u"Aper\u00e7u - rien n'a \u00e9t\u00e9 \u00e9crit."}},
      {&UI_STRINGS_FRENCH,
       shown({.roms_found = 65536, .list_entries = -1, .rejected_count = 2147483647}),
       false,
       {u"65536 ROM trouv\u00e9es, -1 entr\u00e9e dans la liste (0 nouvelle, 0 retir\u00e9e, 0 "
        u"conserv\u00e9e), 2147483647 rejet\u00e9es.",
        u"romList.lch \u00e9crit."}},
      {&UI_STRINGS_ENGLISH,
       shown({.roms_found = 40,
              .list_entries = 1,
              .new_count = 1,
              .removed_count = 1,
              .kept_count = 1,
              .rejected_count = 1,
              .fav_kept = 1,
              .fav_removed = 1}),
       false,
       {u"40 ROMs found, 1 list entry (1 new, 1 removed, 1 kept), 1 rejected.",
        u"VRAX.FAV: 1 kept, 1 removed.", u"romList.lch written."}},
      {&UI_STRINGS_FRENCH,
       shown({.roms_found = 1,
              .list_entries = 2,
              .new_count = 2,
              .removed_count = 2,
              .kept_count = 2,
              .rejected_count = 2,
              .fav_kept = 2,
              .fav_removed = 2}),
       false,
       {u"1 ROM trouv\u00e9e, 2 entr\u00e9es dans la liste (2 nouvelles, 2 retir\u00e9es, 2 "
        u"conserv\u00e9es), 2 rejet\u00e9es.",
        u"VRAX.FAV : 2 conserv\u00e9s, 2 retir\u00e9s.", u"romList.lch \u00e9crit."}},
  };
  for (const Case& c : cases) {
    // Comparing whole vectors also proves the order and that no optional line slipped in.
    EXPECT_EQ(closing_lines(*c.strings, c.report, c.preview), c.lines);
  }
}

// Lines kept as they were, their ROMs not looked at, are said after the summary.
TEST(ClosingLines, LinesKeptUncheckedFollowTheSummary) {
  // The 4 entries are 1 new and the 3 unchecked set below. The summary still says 0 kept, so the
  // unchecked line is what accounts for the other 3.
  BuildReport report = shown({.roms_found = 1, .list_entries = 4, .new_count = 1, .fav_kept = 2});
  report.unchecked_count = 3;
  EXPECT_EQ(closing_lines(UI_STRINGS_ENGLISH, report, false),
            (std::vector<std::u16string>{
                u"1 ROM found, 4 list entries (1 new, 0 removed, 0 kept), 0 rejected.",
                u"Lines of the old list kept as they were (their ROMs lie outside the folder "
                u"scanned or could not be read): 3.",
                u"VRAX.FAV: 2 kept, 0 removed.", u"romList.lch written."}));
  // Index 1 is the line after the summary; the preview flag changes only the last line, so it has
  // no effect on this check.
  EXPECT_EQ(closing_lines(UI_STRINGS_FRENCH, report, true)[1],
            u"Lignes de l'ancienne liste conserv\u00e9es telles quelles (leurs ROM sont hors du "
            u"dossier analys\u00e9 ou n'ont pas pu \u00eatre lues) : 3.");
}

// What the DAT files did is said when the run had any, also when they named nothing.
TEST(ClosingLines, ImagesNamedFromDatFilesFollowTheSummary) {
  // dat_files is still false here, so there are two lines: the summary and the last one.
  BuildReport report = shown({.roms_found = 3, .list_entries = 3, .new_count = 3});
  EXPECT_EQ(closing_lines(UI_STRINGS_ENGLISH, report, false).size(), 2u);
  // Only the flag changes and dat_named stays 0, yet the line must appear.
  report.dat_files = true;
  EXPECT_EQ(closing_lines(UI_STRINGS_ENGLISH, report, false)[1], u"0 named from DAT files.");
  report.dat_named = 2;
  EXPECT_EQ(closing_lines(UI_STRINGS_ENGLISH, report, false),
            (std::vector<std::u16string>{
                u"3 ROMs found, 3 list entries (3 new, 0 removed, 0 kept), 0 rejected.",
                u"2 named from DAT files.", u"romList.lch written."}));
  EXPECT_EQ(closing_lines(UI_STRINGS_FRENCH, report, true)[1],
            u"2 nomm\u00e9es d'apr\u00e8s les fichiers DAT.");
  // One image takes the French singular, "nommée" where 2 gave "nommées".
  report.dat_named = 1;
  EXPECT_EQ(closing_lines(UI_STRINGS_FRENCH, report, true)[1],
            u"1 nomm\u00e9e d'apr\u00e8s les fichiers DAT.");
}

// Lines that followed their images are said when there are any.
TEST(ClosingLines, LinesKeptWithTheirFilesFollowTheSummary) {
  // With followed_count at 0 the line is left out altogether, unlike the DAT line, which can show
  // a 0.
  BuildReport report = shown({.roms_found = 2, .list_entries = 2});
  EXPECT_EQ(closing_lines(UI_STRINGS_ENGLISH, report, false).size(), 2u);
  report.followed_count = 2;
  EXPECT_EQ(closing_lines(UI_STRINGS_ENGLISH, report, false)[1],
            u"2 kept with their files under other 8.3 names.");
  // The singular changes more than one word: "their files under other 8.3 names" becomes "its file
  // under another 8.3 name", so the whole phrase depends on the count.
  report.followed_count = 1;
  EXPECT_EQ(closing_lines(UI_STRINGS_ENGLISH, report, false)[1],
            u"1 kept with its file under another 8.3 name.");
  EXPECT_EQ(closing_lines(UI_STRINGS_FRENCH, report, true)[1],
            u"1 conserv\u00e9e avec son fichier sous un autre nom 8.3.");
}

// The counts are 2 and 1, which would normally give a favourites line; the failure must replace it
// while the last line still says that the list was written.
TEST(ClosingLines, FavouritesNotWrittenStandsForTheirCounts) {
  BuildReport report =
      shown({.roms_found = 1, .list_entries = 1, .new_count = 1, .fav_kept = 2, .fav_removed = 1});
  // The folder is 6 + 500 = 506 units long, so the expected line holds only if closing_lines adds
  // the failure without passing it through the 400-unit buffer of format_line.
  const std::string folder = "/card/" + std::string(500, 'x');  // past 400 units
  report.fav_status = Status(Fault::not_written, folder + "/VRAX.FAV.tmp");
  EXPECT_EQ(closing_lines(UI_STRINGS_ENGLISH, report, false),
            (std::vector<std::u16string>{
                u"1 ROM found, 1 list entry (1 new, 0 removed, 0 kept), 0 rejected.",
                u"VRAX.FAV not written: cannot write " + utf8_to_wide(folder) + u"/VRAX.FAV.tmp",
                u"romList.lch written."}));
  // With both counts at 0 there would be no favourites line, but the failure is still told because
  // it is tested first.
  report.fav_kept = report.fav_removed = 0;
  report.fav_status = Status(Fault::not_written, "x");
  // Only the opening words follow the language: failure_text is given no UiStrings, so "cannot
  // write" stays English in a French log.
  EXPECT_EQ(closing_lines(UI_STRINGS_FRENCH, report, false)[1],
            u"VRAX.FAV non écrit : cannot write x");
  EXPECT_EQ(favourites_not_written(UI_STRINGS_FRENCH, report),
            "VRAX.FAV non écrit : cannot write x");
  // A default report has an ok fav_status, which gives the empty text.
  EXPECT_EQ(favourites_not_written(UI_STRINGS_FRENCH, BuildReport{}), "");
}

}  // namespace
}  // namespace quorbel
