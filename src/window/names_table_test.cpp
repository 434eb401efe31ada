#include "window/names_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "common/text_encoding.h"
#include "dat/dat_names.h"
#include "formats/romlist_format.h"
#include "list_builder/list_order.h"
#include "list_builder/tidy_name_rule.h"
#include "names/launcher_list.h"
#include "names/names_tidy.h"
#include "support/collected_log.h"
#include "support/memory_file_system.h"
#include "support/run_test_files.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::CollectedLog;
using testing::MemoryFileSystem;
using testing::record_line;
using testing::table_of;

const std::string METAL_GEAR_BYTES = "AB Metal Gear's own bytes";

// A card whose list a run wrote from long file names, each ROM under its
// 8.3 initial too: one name typed since, one file gone.
class NamesOnCard : public ::testing::Test {
 protected:
  NamesOnCard() {
    fs.add_folder("/card");
    add("ROMS/Metal Gear (1987)(Konami)[a].rom", "METALG~1.ROM", METAL_GEAR_BYTES);
    add("ROMS/Knight Lore (1984)(Ultimate).rom", "KNIGHT~1.ROM");
    add("ROMS/Zanac (1986)(Pony).rom", "ZANAC~1.ROM");
    add("ROMS/\u00c9lite (1985)(Firebird).rom", "ELITE~1.ROM");
    const RomTable table = table_of({{"ROMS\\METALG~1.ROM", "Metal Gear (1987)(Konami)[a].rom", 32},
                                     {"ROMS\\KNIGHT~1.ROM", "My Knight", 16},
                                     {"ROMS\\ZANAC~1.ROM", "Zanac (1986)(Pony).rom", 16},
                                     {"ROMS\\ELITE~1.ROM", "\xC9lite (1985)(Firebird).rom", 48},
                                     {"ROMS\\GONE~1.ROM", "Gone (1990).rom", 8}});
    put_list(table);
  }

  // The list of the table, as a run writes it, read and opened.
  void put_list(const RomTable& table) {
    std::vector<ListItem> items = build_list_items(table, ListedUnder::both_initials);
    sort_list_items(table, items);
    const ByteBuffer bytes = encode_rom_list(table, items);
    fs.add_file("/card/romList.lch",
                std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    Result<LauncherList> read = read_launcher_list("/card", fs);
    EXPECT_TRUE(read);
    list = std::move(*read);
    open();
  }

  void open() {
    const std::vector<LineFile> files = find_line_files(*list.folder, list.entries);
    names.emplace(list.entries, list.lines, files, name_sources(list.entries, files, list.record));
  }

  void add(std::string_view relative, std::string_view short_name,
           const std::string& bytes = "AB") {
    fs.add_file("/card/" + std::string(relative), bytes, short_name);
  }
  // The column of every row shown, in order.
  std::vector<std::u16string> column(NamesColumn c) const {
    std::vector<std::u16string> out;
    for (std::size_t row = 0; row < names->shown_count(); ++row) out.push_back(names->text(row, c));
    return out;
  }
  // The first row shown of the 8.3 path.
  std::size_t row_of(std::u16string_view path) const {
    for (std::size_t row = 0; row < names->shown_count(); ++row)
      if (names->text(row, COLUMN_PATH) == path) return row;
    ADD_FAILURE() << "no row of " << wide_to_utf8(path);
    return 0;
  }

  MemoryFileSystem fs;
  LauncherList list;
  std::optional<NamesTable> names;
};

TEST_F(NamesOnCard, EveryLineIsShownThenFilteredAndSortedByItsColumns) {
  // In the list's own order, each ROM in the section of its name and in
  // that of its 8.3 initial where it differs.
  std::vector<std::u16string> sections;
  for (const ListItem& line : list.lines)
    sections.push_back(std::u16string(1, static_cast<char16_t>(SECTION_LETTERS[line.section])));
  EXPECT_EQ(column(COLUMN_SECTION), sections);
  EXPECT_EQ(sections.size(), 6u);  // My Knight under K too
  const std::size_t row = row_of(u"ROMS\\METALG~1.ROM");
  EXPECT_EQ(names->text(row, COLUMN_LONG_NAME), u"Metal Gear (1987)(Konami)[a].rom");
  EXPECT_EQ(names->text(row, COLUMN_SIZE), u"32");
  EXPECT_EQ(names->text(row_of(u"ROMS\\GONE~1.ROM"), COLUMN_LONG_NAME), u"");

  // The filter finds the name, the 8.3 path or the long name, letter case aside.
  names->set_filter(u"eLITE");  // the capital É of the name and of the long name
  EXPECT_EQ(column(COLUMN_NAME), std::vector<std::u16string>{u"\u00c9lite (1985)(Firebird).rom"});
  names->set_filter(u"knight~1");
  EXPECT_EQ(column(COLUMN_NAME), std::vector<std::u16string>(2, u"My Knight"));
  names->set_filter(u"ultimate");
  EXPECT_EQ(column(COLUMN_NAME), std::vector<std::u16string>(2, u"My Knight"));
  names->set_filter(u"nothing like it");
  EXPECT_EQ(names->shown_count(), 0u);
  names->set_filter(u"");
  EXPECT_EQ(names->shown_count(), list.lines.size());

  names->sort_by(COLUMN_SIZE);
  EXPECT_EQ(column(COLUMN_SIZE).front(), u"8");
  EXPECT_EQ(column(COLUMN_SIZE).back(), u"48");
  names->sort_by(COLUMN_SIZE);  // again: the other way round
  EXPECT_TRUE(names->descending());
  EXPECT_EQ(column(COLUMN_SIZE).front(), u"48");
  names->sort_by(COLUMN_NAME);
  EXPECT_FALSE(names->descending());
  EXPECT_EQ(column(COLUMN_NAME).front(), u"\u00c9lite (1985)(Firebird).rom");
  EXPECT_EQ(column(COLUMN_NAME).back(), u"Zanac (1986)(Pony).rom");
}

TEST_F(NamesOnCard, ANameIsTakenOnlyWhenTheLauncherCanHoldIt) {
  const std::size_t row = row_of(u"ROMS\\ZANAC~1.ROM");
  EXPECT_EQ(names->type_name(row, std::u16string(96, u'x')).problem, NameProblem::too_long);
  const NameCheck lacks = names->type_name(row, u"Zanac \u0416");
  EXPECT_EQ(lacks.problem, NameProblem::lacks_character);
  EXPECT_EQ(lacks.code_point, 0x416u);
  EXPECT_EQ(names->type_name(row, u"  ").problem, NameProblem::blank);
  EXPECT_EQ(names->typed_count(), 0u);

  EXPECT_EQ(names->type_name(row, u"Zanac \u20ac").problem, NameProblem::none);
  // Both lines of the ROM show it, marked.
  for (std::size_t r = 0; r < names->shown_count(); ++r) {
    const bool zanac = names->text(r, COLUMN_PATH) == u"ROMS\\ZANAC~1.ROM";
    EXPECT_EQ(names->is_typed(r), zanac) << r;
    if (zanac) {
      EXPECT_EQ(names->text(r, COLUMN_NAME), u"Zanac \u20ac");
    }
  }
  ASSERT_EQ(names->typed_names().size(), 1u);
  EXPECT_EQ(names->typed_names()[0].path, "ROMS\\ZANAC~1.ROM");
  EXPECT_EQ(names->typed_names()[0].name, "Zanac \xE2\x82\xAC");

  // The list's own name again takes the mark off.
  EXPECT_EQ(names->type_name(row, u"Zanac (1986)(Pony).rom").problem, NameProblem::none);
  EXPECT_EQ(names->typed_count(), 0u);
}

TEST_F(NamesOnCard, TidyNamesAreProposedForRowsNamedAfterTheirFileOrChosen) {
  names->type_name(row_of(u"ROMS\\ZANAC~1.ROM"), u"Zanac typed");
  // None chosen: the names still those of their files; neither the typed
  // names nor a gone file's.
  EXPECT_EQ(names->propose_tidy_names(names->proposal_targets({}), KEEP_REGION), 2u);
  EXPECT_EQ(names->text(row_of(u"ROMS\\METALG~1.ROM"), COLUMN_PROPOSED), u"Metal Gear");
  EXPECT_EQ(names->text(row_of(u"ROMS\\ELITE~1.ROM"), COLUMN_PROPOSED), u"\u00c9lite");
  EXPECT_EQ(names->text(row_of(u"ROMS\\KNIGHT~1.ROM"), COLUMN_PROPOSED), u"");
  EXPECT_EQ(names->text(row_of(u"ROMS\\ZANAC~1.ROM"), COLUMN_PROPOSED), u"");
  // Nothing changes before it is accepted, and only what is accepted.
  EXPECT_EQ(names->typed_count(), 1u);
  const std::size_t metal_gear = row_of(u"ROMS\\METALG~1.ROM");
  EXPECT_EQ(names->accept_proposals(std::vector<std::size_t>{metal_gear}), 1u);
  EXPECT_EQ(names->text(metal_gear, COLUMN_NAME), u"Metal Gear");
  EXPECT_TRUE(names->is_typed(metal_gear));
  EXPECT_EQ(names->proposal_count(), 1u);
  names->discard_proposals();
  EXPECT_EQ(names->proposal_count(), 0u);
  EXPECT_EQ(names->typed_count(), 2u);

  // A typed name chosen is proposed over.
  const std::size_t zanac = row_of(u"ROMS\\ZANAC~1.ROM");
  EXPECT_EQ(names->propose_tidy_names(names->proposal_targets(std::vector<std::size_t>{zanac}), 0),
            1u);
  EXPECT_EQ(names->text(zanac, COLUMN_PROPOSED), u"Zanac");
  EXPECT_EQ(names->accept_proposals({}), 1u);
  EXPECT_EQ(names->text(zanac, COLUMN_NAME), u"Zanac");
}

// Where the record beside the list says so, a name like its file's was
// typed, and a tidy name is one made from the file.
TEST_F(NamesOnCard, TheRecordSaysWhichNamesAreStillMadeFromTheirFile) {
  list.record = {
      record_line("ROMS\\METALG~1.ROM", "Metal Gear (1987)(Konami)[a].rom", 32, NameOrigin::typed),
      record_line("ROMS\\KNIGHT~1.ROM", "My Knight", 16, NameOrigin::tidy)};
  open();
  const std::vector<bool> targets = names->proposal_targets({});
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (targets[i]) paths.emplace_back(short_path_of(list.entries.entries[i]));
  EXPECT_EQ(paths, (std::vector<std::string>{"ROMS\\ELITE~1.ROM", "ROMS\\KNIGHT~1.ROM",
                                             "ROMS\\ZANAC~1.ROM"}));
}

// A tidy name taken as proposed is saved as one, so that a later tidy with
// other classes remakes it; a name typed over a taken proposal is the user's.
TEST_F(NamesOnCard, ATakenTidyNameIsRecordedAsTidyAndRemadeByALaterTidy) {
  // Files of the list's sizes, which the record keeps.
  fs.add_sized_file("/card/ROMS/Penguin Adventure (1986)(Konami)(Europe)(v1.1).rom", 128 * 1024, "",
                    "PENGUI~1.ROM");
  fs.add_sized_file("/card/ROMS/Gradius (1986)(Konami)(Japan)(v1.1).rom", 128 * 1024, "",
                    "GRADIU~1.ROM");
  put_list(
      table_of({{"ROMS\\PENGUI~1.ROM", "Penguin Adventure (1986)(Konami)(Europe)(v1.1).rom", 128},
                {"ROMS\\GRADIU~1.ROM", "Gradius (1986)(Konami)(Japan)(v1.1).rom", 128}}));
  EXPECT_EQ(names->propose_tidy_names(names->proposal_targets({}), KEEP_REGION), 2u);
  EXPECT_EQ(names->accept_proposals({}), 2u);
  EXPECT_EQ(names->type_name(row_of(u"ROMS\\GRADIU~1.ROM"), u"Gradius typed").problem,
            NameProblem::none);
  CollectedLog log;
  NamesImportReport saved;
  ASSERT_TRUE(import_typed_names("/card", names->typed_names(), {}, log.sink(), saved, fs).ok());
  const auto origins = [this] {
    const std::string bytes = fs.contents("/card/QUORBEL.REC").value_or("");
    const Result<std::vector<LineRecord>> record =
        read_line_record({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_TRUE(record.ok()) << record.status().detail();
    std::map<std::string, std::pair<std::string, NameSource>> out;
    for (const LineRecord& line : record.ok() ? *record : std::vector<LineRecord>{})
      out[line.path] = {line.name, source_of(line.view())};
    return out;
  };
  std::map<std::string, std::pair<std::string, NameSource>> recorded = origins();
  EXPECT_EQ(recorded["ROMS\\PENGUI~1.ROM"],
            std::make_pair(std::string("Penguin Adventure (Europe)"),
                           NameSource{NameOrigin::tidy, KEEP_REGION, {}}));
  EXPECT_EQ(recorded["ROMS\\GRADIU~1.ROM"],
            std::make_pair(std::string("Gradius typed"), NameSource{}));

  NamesTidyOptions tidy;
  tidy.keep_tags = KEEP_VERSION;
  NamesTidyReport tidied;
  ASSERT_TRUE(tidy_list_names("/card", tidy, log.sink(), tidied, fs).ok());
  recorded = origins();
  EXPECT_EQ(recorded["ROMS\\PENGUI~1.ROM"],
            std::make_pair(std::string("Penguin Adventure (v1.1)"),
                           NameSource{NameOrigin::tidy, KEEP_VERSION, {}}));
  EXPECT_EQ(recorded["ROMS\\GRADIU~1.ROM"],
            std::make_pair(std::string("Gradius typed"), NameSource{}));
}

TEST_F(NamesOnCard, DatTitlesAreProposedForImagesTheyKnowAndAStopProposesNothing) {
  DatFile file;
  file.titles = {"Metal Gear 2 - Solid Snake (Japan) (En)"};
  DatRom& rom = file.roms.emplace_back();
  rom.size = METAL_GEAR_BYTES.size();
  rom.crc32 =
      static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(METAL_GEAR_BYTES.data()),
                                       static_cast<uInt>(METAL_GEAR_BYTES.size())));
  DatNames dats;
  dats.add(std::move(file), "msx.dat");

  std::vector<std::pair<std::size_t, std::size_t>> steps;
  const auto go_on = [&steps](std::size_t done, std::size_t total) {
    steps.emplace_back(done, total);
    return true;
  };
  EXPECT_EQ(names->propose_dat_titles(names->proposal_targets({}), dats, *list.folder, go_on), 1u);
  EXPECT_EQ(names->text(row_of(u"ROMS\\METALG~1.ROM"), COLUMN_PROPOSED),
            u"Metal Gear 2 - Solid Snake (Japan) (En)");
  // Only the images of the DAT's sizes are read.
  EXPECT_EQ(steps, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}}));
  // Taken, the title is saved as the DAT's that gave it.
  EXPECT_EQ(names->accept_proposals({}), 1u);
  ASSERT_EQ(names->typed_names().size(), 1u);
  EXPECT_EQ(names->typed_names()[0].source, (NameSource{NameOrigin::dat, 0, "msx.dat"}));

  names->discard_proposals();
  EXPECT_EQ(names->propose_dat_titles(names->proposal_targets({}), dats, *list.folder,
                                      [](std::size_t, std::size_t) { return false; }),
            0u);
  EXPECT_EQ(names->proposal_count(), 0u);
}

}  // namespace
}  // namespace quorbel
