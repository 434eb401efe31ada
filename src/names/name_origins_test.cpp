/*
 * Checks the three steps a name's origin goes through: finding it from the record or the file,
 * wording it for the export, and writing it back as a record line. The name_sources cases each put
 * one entry, one file and a record together and look at the origin that results. The record_lines
 * test fills EntryOrigins by hand instead of calling entry_origins, so that it can pair sources
 * and lines freely and test the writing by itself.
 */
#include "names/name_origins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_builder/tidy_name_rule.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::Rom;
using testing::table_of;

// Sizes are in bytes here, while a list entry holds KiB. The long_name is what a display name is
// compared with and name is what a record line stores; both get the same text.
LineFile file_of(std::string_view long_name, std::uint64_t size) {
  LineFile file;
  file.found = true;
  file.long_name = long_name;
  file.name = long_name;
  file.size = size;
  file.modified = 1700000000000000000;
  return file;
}

// The record's line of a path, as a run wrote it.
LineRecord recorded(std::string path, std::string name, std::uint64_t size, NameOrigin origin,
                    unsigned keep = 0, std::string dat = {}) {
  // The file name and time are fixed, since matching a line to an entry looks at path, name and
  // size.
  return {std::move(path), std::move(name), "x.rom", size, 0, origin, keep, std::move(dat)};
}

// The line of path among many of other paths, each its own.
std::vector<LineRecord> among_others(LineRecord line) {
  std::vector<LineRecord> record;
  // These lines share the wanted line's name and size but are typed, so a lookup that went wrong
  // on the path would show as typed instead of dat.
  for (int i = 0; i < 3000; ++i)
    record.push_back(
        recorded("ROMS\\G" + std::to_string(i) + ".ROM", "Galaga", 16 * 1024, NameOrigin::typed));
  record.insert(record.begin() + 1234, std::move(line));
  return record;
}

TEST(NameSources, TheRecordSpeaksOnlyForLinesThatAgreeWithIt) {
  struct Case {
    const char* what;
    Rom entry;
    LineFile file;
    std::vector<LineRecord> record;
    NameOrigin origin;
  };
  const LineFile galaga = file_of("Galaga (1981).rom", 16 * 1024);
  // The file's own name is "Galaga (1981).rom", so without an agreeing line "Galaga" falls to
  // typed and the full name to file_name. A recorded size of 15 * 1024 + 1 = 15361 bytes rounds up
  // to 16 KiB and so agrees with the entry. In the row whose path is not in the record, the other
  // line says typed, so file_name can come from the fallback alone.
  const Case cases[] = {
      {"agrees: tidy",
       {"ROMS\\GALAGA~1.ROM", "Galaga", 16},
       galaga,
       {recorded("ROMS\\GALAGA~1.ROM", "Galaga", 16 * 1024, NameOrigin::tidy)},
       NameOrigin::tidy},
      {"agrees: typed though the file's own name",
       {"ROMS\\GALAGA~1.ROM", "Galaga (1981).rom", 16},
       galaga,
       {recorded("ROMS\\GALAGA~1.ROM", "Galaga (1981).rom", 16 * 1024, NameOrigin::typed)},
       NameOrigin::typed},
      {"size in bytes rounded up as the list's",
       {"ROMS\\GALAGA~1.ROM", "Galaga", 16},
       galaga,
       {recorded("ROMS\\GALAGA~1.ROM", "Galaga", 15 * 1024 + 1, NameOrigin::dat)},
       NameOrigin::dat},
      {"name edited by another tool",
       {"ROMS\\GALAGA~1.ROM", "Galaga!", 16},
       galaga,
       {recorded("ROMS\\GALAGA~1.ROM", "Galaga", 16 * 1024, NameOrigin::tidy)},
       NameOrigin::typed},
      {"size edited by another tool",
       {"ROMS\\GALAGA~1.ROM", "Galaga", 8},
       galaga,
       {recorded("ROMS\\GALAGA~1.ROM", "Galaga", 16 * 1024, NameOrigin::tidy)},
       NameOrigin::typed},
      {"path not in the record, the file's own name",
       {"ROMS\\GALAGA~1.ROM", "Galaga (1981).rom", 16},
       galaga,
       {recorded("ROMS\\OTHER.ROM", "Galaga (1981).rom", 16 * 1024, NameOrigin::typed)},
       NameOrigin::file_name},
      {"two lines of one path: the first",
       {"ROMS\\GALAGA~1.ROM", "Galaga", 16},
       galaga,
       {recorded("ROMS\\GALAGA~1.ROM", "Galaga", 16 * 1024, NameOrigin::tidy),
        recorded("ROMS\\GALAGA~1.ROM", "Galaga", 16 * 1024, NameOrigin::dat)},
       NameOrigin::tidy},
      {"among thousands of lines",
       {"ROMS\\GALAGA~1.ROM", "Galaga", 16},
       galaga,
       among_others(recorded("ROMS\\GALAGA~1.ROM", "Galaga", 16 * 1024, NameOrigin::dat)),
       NameOrigin::dat},
      {"no record, another name",
       {"ROMS\\GALAGA~1.ROM", "Galaga", 16},
       galaga,
       {},
       NameOrigin::typed},
      {"no record, the file gone",
       {"ROMS\\GALAGA~1.ROM", "Galaga (1981).rom", 16},
       LineFile{},
       {},
       NameOrigin::typed},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, as the rows share one test.
    SCOPED_TRACE(c.what);
    const RomTable entries = table_of({c.entry});
    const std::vector<LineFile> files = {c.file};
    const std::vector<NameSource> sources = name_sources(entries, files, c.record);
    // Ends the test before sources[0] could be read from an empty vector.
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].origin, c.origin);
  }
}

TEST(NameSources, OnlyFileNamesAndTidyNamesAreMadeFromTheFile) {
  EXPECT_TRUE(is_made_from_file({NameOrigin::file_name, 0, ""}));
  EXPECT_TRUE(is_made_from_file({NameOrigin::tidy, KEEP_REGION, ""}));
  EXPECT_FALSE(is_made_from_file({NameOrigin::typed, 0, ""}));
  EXPECT_FALSE(is_made_from_file({NameOrigin::dat, 0, "MSX.dat"}));
}

TEST(OriginText, NamesTheOriginAndWhatItKeeps) {
  EXPECT_EQ(origin_text({NameOrigin::typed, 0, ""}), "typed");
  EXPECT_EQ(origin_text({NameOrigin::file_name, 0, ""}), "file");
  EXPECT_EQ(origin_text({NameOrigin::tidy, 0, ""}), "tidy");
  // The classes come out in the column's own order, however the bits were combined.
  EXPECT_EQ(origin_text({NameOrigin::tidy, KEEP_VERSION | KEEP_REGION, ""}), "tidy:region,version");
  EXPECT_EQ(origin_text({NameOrigin::tidy, KEEP_REGION | KEEP_LANGUAGE | KEEP_VERSION, ""}),
            "tidy:region,language,version");
  EXPECT_EQ(origin_text({NameOrigin::dat, 0, "MSX (2024).dat"}), "dat:MSX (2024).dat");
}

// The line written of each entry: its file where the list's size is still
// the file's, else the line the record had for it, else none.
TEST(RecordLines, TheCardsFileOrTheLineTheRecordHad) {
  // 16000 bytes round up to 16 KiB and 32768 are 32, so GALAGA~1.ROM and ZAP.ROM take the card's
  // file. 9000 bytes make 9 KiB against a listed 8, so PATCHED.ROM falls back to its recorded
  // line.
  const RomTable entries = table_of({{"ROMS\\GALAGA~1.ROM", "Galaga (JP)", 16},
                                     {"ROMS\\GONE.ROM", "Gone", 8},
                                     {"ROMS\\PATCHED.ROM", "Patched", 8},
                                     {"ROMS\\LOST.ROM", "Lost", 8},
                                     {"ROMS\\ZAP.ROM", "Zap", 32}});
  const std::vector<LineFile> files = {file_of("Galaga (1981)(JP).rom", 16000), LineFile{},
                                       file_of("Patched.rom", 9000), LineFile{},
                                       file_of("Zap.rom", 32768)};
  const LineRecord gone = {"ROMS\\GONE.ROM", "Old", "Gone.rom", 8000, 5, NameOrigin::typed, 0, ""};
  const LineRecord patched = {
      "ROMS\\PATCHED.ROM", "Old", "Patched.rom", 8192, 7, NameOrigin::typed, 0, ""};
  EntryOrigins origins;
  // A DAT name on a tidy source and a kept class on a dat source do not belong to those origins;
  // the expected lines have neither.
  origins.sources = {{NameOrigin::tidy, KEEP_REGION, "stray"},
                     {NameOrigin::typed, 0, ""},
                     {NameOrigin::file_name, 0, ""},
                     {NameOrigin::typed, 0, ""},
                     {NameOrigin::dat, KEEP_REGION, "MSX.dat"}};
  // These are plain pointers, so gone and patched must live until record_lines returns.
  origins.lines = {nullptr, &gone, &patched, nullptr, nullptr};
  // Four lines for five entries: LOST.ROM has neither a file nor a recorded line. The two lines
  // taken from the record keep its sizes and times, 8000 and 5, 8192 and 7, but carry the entry's
  // name instead of "Old" and the source from origins, which turns PATCHED.ROM from typed to
  // file_name.
  const std::vector<LineRecord> want = {
      {"ROMS\\GALAGA~1.ROM", "Galaga (JP)", "Galaga (1981)(JP).rom", 16000, 1700000000000000000,
       NameOrigin::tidy, KEEP_REGION, ""},
      {"ROMS\\GONE.ROM", "Gone", "Gone.rom", 8000, 5, NameOrigin::typed, 0, ""},
      {"ROMS\\PATCHED.ROM", "Patched", "Patched.rom", 8192, 7, NameOrigin::file_name, 0, ""},
      {"ROMS\\ZAP.ROM", "Zap", "Zap.rom", 32768, 1700000000000000000, NameOrigin::dat, 0,
       "MSX.dat"}};
  EXPECT_EQ(record_lines(entries, files, origins), want);
}

}  // namespace
}  // namespace quorbel
