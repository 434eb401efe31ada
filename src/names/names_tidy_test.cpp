/*
 * Runs tidy_list_names on a card held in memory and checks what it leaves there: the list, its
 * backup, the record, the favourites and the counts in the report. The fixture lays out files with
 * 8.3 names and a romList.lch that names them. A test changes some of that, calls run() with its
 * options and reads the outcome through names() or file(). The file system and the report are
 * members, so a second run() in a test starts from what the first one wrote. The last test leaves
 * the command aside and calls find_line_files itself.
 */
#include "names/names_tidy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "dat/dat_names.h"
#include "formats/line_record_format.h"
#include "formats/romlist_format.h"
#include "list_builder/list_order.h"
#include "list_builder/tidy_name_rule.h"
#include "names/line_files.h"
#include "names/names_export.h"
#include "support/memory_file_system.h"
#include "support/run_test_files.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::CollectedLog;
using testing::MemoryFileSystem;
using testing::record_line;
using testing::table_of;

// A card whose list a run wrote from long file names: one name typed since,
// one file gone, one in a sub-folder found by the 8.3 names of the path.
class TidyOnCard : public ::testing::Test {
 protected:
  // The two Zanac files differ in their year alone, so their tidied names clash unless the year
  // stays. NEMESI~1.ROM is reached through the 8.3 name of its folder, and GONE~1.ROM has a line
  // in the list but no file on the card.
  TidyOnCard() {
    fs.add_folder("/card");
    fs.add_folder("/card/ROMS/Konami Games", "KONAMI~1");
    add("ROMS/Metal Gear (1987)(Konami)[a].rom", "METALG~1.ROM");
    add("ROMS/Konami Games/Nemesis (1986)(Konami).rom", "NEMESI~1.ROM");
    add("ROMS/Knight Lore (1984)(Ultimate).rom", "KNIGHT~1.ROM");
    add("ROMS/Zanac (1986)(Pony).rom", "ZANAC~1.ROM");
    add("ROMS/Zanac (1987)(Pony).rom", "ZANAC~2.ROM");
    // Each file is 2 bytes: 1 KiB in the list.
    table = table_of({{"ROMS\\METALG~1.ROM", "Metal Gear (1987)(Konami)[a].rom", 1},
                      {"ROMS\\KONAMI~1\\NEMESI~1.ROM", "Nemesis (1986)(Konami).rom", 1},
                      {"ROMS\\KNIGHT~1.ROM", "My Knight", 1},
                      {"ROMS\\ZANAC~1.ROM", "Zanac (1986)(Pony).rom", 1},
                      {"ROMS\\ZANAC~2.ROM", "Zanac (1987)(Pony).rom", 1},
                      {"ROMS\\GONE~1.ROM", "Gone (1990).rom", 8}});
    put("romList.lch", list_of(table));
  }

  // The content is the same two bytes for every file added here, so a test that needs to tell
  // files apart by content must write its own. short_name belongs to the last part of the path; a
  // folder gets its own through add_folder.
  void add(std::string_view relative, std::string_view short_name) {
    fs.add_file("/card/" + std::string(relative), "AB", short_name);
  }
  // Encodes a table the way a list is laid out on the card: lines are built, sorted, then written.
  // Tests compare its result with files byte for byte, so it has to be called with the same table
  // and layout as the list it stands against. short_initial decides whether a name that begins
  // otherwise than its 8.3 name gets a second line.
  static std::string list_of(const RomTable& table, bool short_initial = 1) {
    std::vector<ListItem> items = build_list_items(table, listed_under(short_initial));
    sort_list_items(table, items);
    const ByteBuffer bytes = encode_rom_list(table, items);
    // The length is given, so a zero byte among the encoded ones does not end the string early.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  // Also replaces a file: tests use it to put another list over the one from the constructor.
  void put(std::string_view name, const std::string& bytes) {
    fs.add_file("/card/" + std::string(name), bytes);
  }
  // Empty when the card has no such file. Most callers turn that into "" so that a missing file
  // shows up as a failed comparison.
  std::optional<std::string> file(std::string_view name) const {
    return fs.contents("/card/" + std::string(name));
  }
  // The same report is handed to every run of a test, and a second run is expected to count from
  // zero again: 4 changed names, then 0.
  Status run(NamesTidyOptions options = {}) {
    return tidy_list_names("/card", options, log.sink(), report, fs);
  }
  // Path -> name of the list on the card.
  std::map<std::string, std::string> names() const {
    const std::string list = file("romList.lch").value_or("");
    RomTable entries;
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(
        read_rom_list(reinterpret_cast<const std::uint8_t*>(list.data()), list.size(), entries));
    // A map sorts by path, so the comparisons in the tests do not depend on the order of the
    // lines, which shifts when names change.
    std::map<std::string, std::string> out;
    for (const RomEntry& entry : entries.entries)
      out[std::string(short_path_of(entry))] = std::string(display_name_of(entry));
    return out;
  }
  // Counts the operations that put something on the card. Files placed by add() and put() are not
  // among them, so a test can expect 0 right after the set-up, or compare the count before and
  // after a run.
  int writes() const {
    return fs.calls(MemoryFileSystem::Op::write_open) + fs.calls(MemoryFileSystem::Op::copy) +
           fs.calls(MemoryFileSystem::Op::rename);
  }

  MemoryFileSystem fs;
  CollectedLog log;
  NamesTidyReport report;
  // What the constructor's list was encoded from. It keeps the untidied names, so list_of(table)
  // gives the bytes of the list before a run.
  RomTable table;
};

// The six entries split into 4 + 1 + 1: four still have their file's long name and are tidied, "My
// Knight" differs from its file's name and counts as typed, and the gone file's name stays even
// though it has the form of a file name.
TEST_F(TidyOnCard, FileNamesAreTidiedTypedNamesAndGoneFilesStay) {
  ASSERT_EQ(run().fault(), Fault::none);
  EXPECT_EQ(report.changed, 4);
  EXPECT_EQ(report.typed, 1);
  EXPECT_EQ(report.gone, 1);
  ASSERT_EQ(report.changes.size(), 4u);
  EXPECT_EQ(report.changes[0].path, "ROMS\\METALG~1.ROM");
  EXPECT_EQ(report.changes[0].old_name, "Metal Gear (1987)(Konami)[a].rom");
  EXPECT_EQ(report.changes[0].new_name, "Metal Gear");
  // Both Zanac names would end up as "Zanac", so each keeps its year. "Metal Gear" and "Nemesis"
  // clash with nothing and lose theirs.
  EXPECT_EQ(names(),
            (std::map<std::string, std::string>{{"ROMS\\GONE~1.ROM", "Gone (1990).rom"},
                                                {"ROMS\\KNIGHT~1.ROM", "My Knight"},
                                                {"ROMS\\KONAMI~1\\NEMESI~1.ROM", "Nemesis"},
                                                {"ROMS\\METALG~1.ROM", "Metal Gear"},
                                                {"ROMS\\ZANAC~1.ROM", "Zanac (1986)"},
                                                {"ROMS\\ZANAC~2.ROM", "Zanac (1987)"}}));
  EXPECT_TRUE(report.list.list_written);
  // The backup is the list as it was before this run, byte for byte.
  EXPECT_EQ(file("romList.lch.bak"), list_of(table));

  // The record written beside the list says which names were tidied: the
  // second time they are made again, the same; nothing is written.
  const int before = writes();
  ASSERT_EQ(run().fault(), Fault::none);
  EXPECT_EQ(report.changed, 0);
  // The four tidied names are counted here, as the record marks them as made by the command.
  // Without it "Metal Gear" would differ from its file's name, just as a typed name does.
  EXPECT_EQ(report.unchanged, 4);
  EXPECT_EQ(report.typed, 1);
  EXPECT_EQ(writes(), before);
}

TEST_F(TidyOnCard, TheRecordWrittenWithTheListSaysWhereEachNameCameFrom) {
  NamesTidyOptions options;
  options.keep_tags = KEEP_VERSION;
  ASSERT_EQ(run(options).fault(), Fault::none);
  // Kept in a named string because the reader is given a pointer into it.
  const std::string written = file("QUORBEL.REC").value_or("");
  const Result<std::vector<LineRecord>> record =
      read_line_record({reinterpret_cast<const std::uint8_t*>(written.data()), written.size()});
  ASSERT_TRUE(record.ok()) << record.status().detail();
  std::map<std::string, std::pair<NameOrigin, unsigned>> origins;
  // The classes are noted with the origin, so the expected pairs show both: a tidied line has
  // those this run was asked for, the typed line has 0.
  for (const LineRecord& line : *record) origins[line.path] = {line.origin, line.keep_tags};
  // The gone file has no line.
  EXPECT_EQ(origins, (std::map<std::string, std::pair<NameOrigin, unsigned>>{
                         {"ROMS\\KNIGHT~1.ROM", {NameOrigin::typed, 0}},
                         {"ROMS\\KONAMI~1\\NEMESI~1.ROM", {NameOrigin::tidy, KEEP_VERSION}},
                         {"ROMS\\METALG~1.ROM", {NameOrigin::tidy, KEEP_VERSION}},
                         {"ROMS\\ZANAC~1.ROM", {NameOrigin::tidy, KEEP_VERSION}},
                         {"ROMS\\ZANAC~2.ROM", {NameOrigin::tidy, KEEP_VERSION}}}));
  const LineRecord& metal_gear =
      *std::find_if(record->begin(), record->end(),
                    [](const LineRecord& l) { return l.path == "ROMS\\METALG~1.ROM"; });
  EXPECT_EQ(metal_gear.name, "Metal Gear");
  EXPECT_EQ(metal_gear.long_name, "Metal Gear (1987)(Konami)[a].rom");
  // The record has the file's exact size, 2 bytes, where the list has 1 KiB.
  EXPECT_EQ(metal_gear.size, 2u);
}

// The record beside the list says where each name came from: tidy names and
// file names are made again with the classes asked, typed names and a DAT's
// stay, whatever they look like; a line the record disagrees with is judged
// as without it.
TEST_F(TidyOnCard, TheRecordSaysWhichNamesAreMadeAgain) {
  // The region is in the file's name but not in the listed "R-Type". With KEEP_REGION the name
  // made again therefore differs, and becomes "R-Type (JP)".
  add("ROMS/R-Type (1988)(Irem)(JP)[!].rom", "RTYPE~1.ROM");
  const RomTable listed = table_of({{"ROMS\\RTYPE~1.ROM", "R-Type", 32},
                                    {"ROMS\\METALG~1.ROM", "Metal Gear (1987)(Konami)[a].rom", 32},
                                    {"ROMS\\KNIGHT~1.ROM", "Knight Lore", 16},
                                    {"ROMS\\KONAMI~1\\NEMESI~1.ROM", "Nemesis (Konami)", 128},
                                    {"ROMS\\ZANAC~1.ROM", "Zanac 86", 16}});
  put("romList.lch", list_of(listed));
  // Only a line whose name came from a DAT names a DAT file; the others leave that text empty.
  const auto line = [](std::string path, std::string name, int kib, NameOrigin origin) {
    return record_line(std::move(path), std::move(name), kib, origin,
                       origin == NameOrigin::dat ? "MSX.dat" : "");
  };
  // The last line is the one that disagrees: the record has "Zanac" where the list has "Zanac 86".
  // Its tidy origin is then not believed, and since the name is not the file's either, it counts
  // as typed.
  const std::vector<LineRecord> record = {
      line("ROMS\\RTYPE~1.ROM", "R-Type", 32, NameOrigin::tidy),
      line("ROMS\\METALG~1.ROM", "Metal Gear (1987)(Konami)[a].rom", 32, NameOrigin::file_name),
      line("ROMS\\KNIGHT~1.ROM", "Knight Lore", 16, NameOrigin::typed),
      line("ROMS\\KONAMI~1\\NEMESI~1.ROM", "Nemesis (Konami)", 128, NameOrigin::dat),
      line("ROMS\\ZANAC~1.ROM", "Zanac", 16, NameOrigin::tidy)};
  const ByteBuffer bytes = encode_line_record(record);
  put("QUORBEL.REC", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  NamesTidyOptions options;
  options.keep_tags = KEEP_REGION;
  ASSERT_EQ(run(options).fault(), Fault::none);
  // ZANAC~2.ROM is on the card but not in this list, and it gets no entry: the command renames
  // lines and adds none.
  EXPECT_EQ(names(), (std::map<std::string, std::string>{
                         {"ROMS\\RTYPE~1.ROM", "R-Type (JP)"},
                         {"ROMS\\METALG~1.ROM", "Metal Gear"},
                         {"ROMS\\KNIGHT~1.ROM", "Knight Lore"},
                         {"ROMS\\KONAMI~1\\NEMESI~1.ROM", "Nemesis (Konami)"},
                         {"ROMS\\ZANAC~1.ROM", "Zanac 86"}}));
  EXPECT_EQ(report.changed, 2);
  // "Knight Lore" by its origin in the record, "Zanac 86" by the disagreement.
  EXPECT_EQ(report.typed, 2);
  EXPECT_EQ(report.dat_kept, 1);
}

TEST_F(TidyOnCard, WhereADatKnowsTheFileItsTitleIsTidiedInstead) {
  // Content unlike the "AB" of the other files, so that the DAT's size and checksum fit this file
  // alone.
  const std::string metal_gear = "AB Metal Gear's own bytes";
  fs.add_file("/card/ROMS/Metal Gear (1987)(Konami)[a].rom", metal_gear, "METALG~1.ROM");
  DatFile file;
  file.titles = {"Metal Gear 2 - Solid Snake (Japan) (En)"};
  // A reference into file.roms, so it has to be filled in before the DatFile is moved into dat.
  DatRom& rom = file.roms.emplace_back();
  rom.size = metal_gear.size();
  rom.crc32 = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(metal_gear.data()),
                                               static_cast<uInt>(metal_gear.size())));
  DatNames dat;
  dat.add(std::move(file), "msx.dat");
  NamesTidyOptions options;
  // The options hold a pointer, so dat has to live until the run is over.
  options.dat_names = &dat;
  ASSERT_EQ(run(options).fault(), Fault::none);
  const std::map<std::string, std::string> now = names();
  // The name comes from the DAT's title and not from the file's long name, and the title's own
  // tags, "(Japan) (En)", are dropped too.
  EXPECT_EQ(now.at("ROMS\\METALG~1.ROM"), "Metal Gear 2 - Solid Snake");
  EXPECT_EQ(now.at("ROMS\\KONAMI~1\\NEMESI~1.ROM"), "Nemesis");  // no DAT knows it
  EXPECT_EQ(now.at("ROMS\\KNIGHT~1.ROM"), "My Knight");          // typed
}

TEST_F(TidyOnCard, AllTidiesTypedNamesTooAndKeepsTheTagsAsked) {
  NamesTidyOptions options;
  options.all = true;
  options.keep_tags = KEEP_REGION;
  ASSERT_EQ(run(options).fault(), Fault::none);
  // The four of a plain run and "My Knight", which is now made from its file's name like the rest.
  EXPECT_EQ(report.changed, 5);
  EXPECT_EQ(report.typed, 0);
  EXPECT_EQ(names()["ROMS\\KNIGHT~1.ROM"], "Knight Lore");
}

TEST_F(TidyOnCard, PreviewReportsAndWritesNothing) {
  // value() throws when there is no list, so the test cannot pass by comparing two missing files.
  const std::string before = file("romList.lch").value();
  NamesTidyOptions options;
  options.preview = true;
  ASSERT_EQ(run(options).fault(), Fault::none);
  // The count is that of a real run, as the names are worked out in full before the writing is
  // left out.
  EXPECT_EQ(report.changed, 4);
  EXPECT_FALSE(report.list.list_written);
  EXPECT_EQ(writes(), 0);
  EXPECT_EQ(file("romList.lch"), before);
}

TEST_F(TidyOnCard, ANameThatChangesSectionKeepsItsFavourites) {
  // "Knight Lore" goes back to K; the favourite on its line under M follows it.
  const std::string favourites =
      testing::favourites_file({0xFF, 0, ""}, {{"ROMS\\KNIGHT~1.ROM", 16, 13, 0, "My Knight"}});
  put("VRAX.FAV", favourites);
  NamesTidyOptions options;
  // Needed here: "My Knight" is a typed name, so without it the line would stay under M and the
  // favourite would have nothing to follow.
  options.all = true;
  ASSERT_EQ(run(options).fault(), Fault::none);
  EXPECT_TRUE(report.list.fav_written);
  EXPECT_EQ(report.list.fav_kept, 1);
  EXPECT_EQ(report.list.fav_removed, 0);
  EXPECT_EQ(file("VRAX.FAV.bak"), favourites);
  const std::string rewritten = file("VRAX.FAV").value_or("");
  // The new name is there and the old one is gone, so the favourite was moved and not doubled.
  EXPECT_NE(rewritten.find("Knight Lore"), std::string::npos);
  EXPECT_EQ(rewritten.find("My Knight"), std::string::npos);
}

// "My Knight" is the one name that begins otherwise than its 8.3 name: it has
// a second line only where the list lays them out.
TEST_F(TidyOnCard, TheListKeepsItsOwnLayoutUnlessAsked) {
  // The list has six entries, so six lines without the second one for "My Knight" and seven with
  // it. With nothing asked, the count follows the layout the list came in; otherwise it follows
  // what was asked, whichever way the list was written.
  const struct {
    int listed;
    std::optional<bool> asked;
    std::size_t lines;
  } cases[] = {{1, std::nullopt, 7}, {0, std::nullopt, 6}, {0, true, 7}, {1, false, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "listed " << c.listed << ", asked " << c.asked.value_or(-1));
    // Puts the untidied list back for each case. The record of the case before stays on the card,
    // but its tidied names no longer agree with this list.
    put("romList.lch", list_of(table, c.listed));
    NamesTidyOptions options;
    options.short_initial = c.asked;
    ASSERT_EQ(run(options).fault(), Fault::none);
    const std::string list = file("romList.lch").value_or("");
    RomTable entries;
    std::vector<ListItem> lines;
    // The entries hold each path once, so a second line for the same path shows only in the lines.
    ASSERT_TRUE(read_rom_list(reinterpret_cast<const std::uint8_t*>(list.data()), list.size(),
                              entries, &lines));
    EXPECT_EQ(lines.size(), c.lines);
  }
}

TEST_F(TidyOnCard, NoListIsSaid) {
  fs.remove("/card/romList.lch");
  // The sub-fault tells a missing list from other things that may not be found, and the path is
  // the folder, as there is no file to name.
  EXPECT_EQ(run(), Status(Fault::not_found, "/card", 0, {}, SubFault::no_list_file));
  EXPECT_EQ(writes(), 0);
}

TEST_F(TidyOnCard, LineFilesAreFoundByTheir83PathsOnly) {
  // A folder whose long name is another folder's 8.3 name is not taken for it.
  fs.add_folder("/card/KONAMI~1");
  fs.add_file("/card/KONAMI~1/NEMESI~1.ROM", "AB");
  // The middle path leads through a folder that is not there. It still gets its place in the
  // result, marked as not found, so files[i] belongs to entry i.
  const RomTable entries = table_of({{"ROMS\\KONAMI~1\\NEMESI~1.ROM", "x", 1},
                                     {"ROMS\\NOPE\\X.ROM", "x", 1},
                                     {"ROMS\\METALG~1.ROM", "x", 1}});
  Result<std::unique_ptr<FolderHandle>> card = fs.open_folder("/card");
  // ASSERT, because the handle is dereferenced below: once out of the Result, once out of the
  // unique_ptr.
  ASSERT_TRUE(card);
  const std::vector<LineFile> files = find_line_files(**card, entries);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_TRUE(files[0].found);
  EXPECT_EQ(files[0].long_name, "Nemesis (1986)(Konami).rom");
  EXPECT_FALSE(files[1].found);
  EXPECT_EQ(files[2].name, "Metal Gear (1987)(Konami)[a].rom");
}

}  // namespace
}  // namespace quorbel
