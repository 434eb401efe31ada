#include "list_builder/merge_and_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/path.h"
#include "support/memory_file_system.h"
#include "support/run_test_files.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::CollectedLog;
using testing::counts;
using testing::list_file;
using testing::MemoryFileSystem;
using testing::native;
using Op = MemoryFileSystem::Op;

constexpr char PROGRAM_DIR[] = "/card/sub";

std::string wide(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }
std::string in_program_dir(std::string_view name) { return wide(PROGRAM_DIR) + "/" + wide(name); }

std::string numbered(const char* format, int n) {
  char text[40];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// The merge on a scanned table and a card in memory.
class Merge : public ::testing::Test {
 protected:
  Merge() {
    fs.add_folder(wide(PROGRAM_DIR));
    request.program_dir = PROGRAM_DIR;
    // Only the two updates: the merge's own options are each test's.
    request.opt_short_initial = false;
  }
  void add(const std::string& path, const std::string& name, int size_kib = 1) {
    testing::add_scanned(table, path, name, size_kib);
  }
  Fault run() {
    const auto card = fs.open_folder(wide(PROGRAM_DIR));
    return merge_and_write(request, table, log.sink(), report, fs, **card).fault();
  }
  std::optional<std::string> file(std::string_view name) const {
    return fs.contents(in_program_dir(name));
  }
  std::vector<std::string> sorted_names() const {
    std::vector<std::string> names = fs.names(wide(PROGRAM_DIR));
    std::sort(names.begin(), names.end());
    return names;
  }

  MemoryFileSystem fs;
  BuildRequest request;
  RomTable table;
  CollectedLog log;
  BuildReport report;
};

TEST_F(Merge, KeptImagesTakeTheOldNameAndItsSectionEachPathCountedOnce) {
  // The old list spells one path in lower case and lists a gone image twice.
  fs.add_file(in_program_dir("romList.lch"), list_file({{1, "r\\alpha.rom", 9, "Alpha"},
                                                        {2, "R\\GONE.ROM", 1, "Gone"},
                                                        {11, "R\\GONE.ROM", 1, "Gone"},
                                                        {20, "R\\KEPT.ROM", 9, "The Kept"}}));
  add("R\\ALPHA.ROM", "alpha.rom", 2);
  add("R\\KEPT.ROM", "kept.rom", 3);
  add("R\\NEW.ROM", "new.rom");

  ASSERT_EQ(run(), Fault::none);
  EXPECT_EQ(counts(report), counts({.list_entries = 3,
                                    .new_count = 1,
                                    .removed_count = 1,
                                    .kept_count = 2,
                                    .list_written = true}));
  // A line went and an image came: without a record, a rename it could be.
  EXPECT_EQ(
      log.lines,
      (std::vector<std::string>{
          "QUORBEL.REC not found: renamed and moved images keep their names from the next run",
          "removed from list: R\\GONE.ROM"}));
  EXPECT_EQ(display_name_of(table.entries[1]), "The Kept");
  // Sizes are the scan's; the kept name moves KEPT.ROM to section T.
  EXPECT_EQ(file("romList.lch"), list_file({{1, "R\\ALPHA.ROM", 2, "Alpha"},
                                            {14, "R\\NEW.ROM", 1, "new.rom"},
                                            {20, "R\\KEPT.ROM", 3, "The Kept"}}));
}

struct Group {
  char initial;  // the first letter of every name, and so the section
  int count;
  int name_length;
};

struct LimitCase {
  const char* name;
  std::vector<Group> groups;
  std::vector<std::string> warnings;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class SectionLimits : public Merge, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SectionLimits, WarnInSectionOrderAndWriteEveryLine) {
  int serial = 0;
  for (const Group& g : GetParam().groups)
    for (int i = 0; i < g.count; ++i)
      add(numbered("D\\N%06d.ROM", serial++),
          g.initial + std::string(static_cast<std::size_t>(g.name_length - 1), 'x'));

  ASSERT_EQ(run(), Fault::none);
  EXPECT_EQ(log.lines, GetParam().warnings);
  EXPECT_EQ(report.warning_count, static_cast<int>(GetParam().warnings.size()));
  EXPECT_EQ(report.list_entries, serial);
  const std::string list = file("romList.lch").value_or("");
  ASSERT_GE(list.size(), 66u);
  EXPECT_EQ(static_cast<unsigned char>(list[64]) | static_cast<unsigned char>(list[65]) << 8,
            serial);
}

INSTANTIATE_TEST_SUITE_P(
    , SectionLimits,
    ::testing::Values(
        // 128 names of 79 bytes and their terminators: 10240 bytes.
        LimitCase{"AtTheLimits", {{'A', 255, 1}, {'1', 128, 79}}, {}},
        LimitCase{
            "OneLineOver", {{'A', 256, 1}}, {"WARNING: section A has 256 ROMs (VRAX limit 255)"}},
        LimitCase{"OneNameByteOver",
                  {{'1', 133, 76}},
                  {"WARNING: section # names use 10241 bytes (VRAX limit 10240)"}},
        // Section order, not table order; the line count before the names.
        LimitCase{"BothInSectionOrder",
                  {{'A', 256, 40}, {'1', 133, 76}},
                  {"WARNING: section # names use 10241 bytes (VRAX limit 10240)",
                   "WARNING: section A has 256 ROMs (VRAX limit 255)",
                   "WARNING: section A names use 10496 bytes (VRAX limit 10240)"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineLimitCase {
  const char* name;
  int two_line_images;
  int one_line_images;
  Fault result;
};

void PrintTo(const LineLimitCase& c, std::ostream* os) { *os << c.name; }

class LineLimit : public Merge, public ::testing::WithParamInterface<LineLimitCase> {};

// Every "Zed" image whose 8.3 name begins with A gets a line in A and one in Z.
TEST_P(LineLimit, RefusesMoreThan65535LinesBeforeWritingAnything) {
  const LineLimitCase& c = GetParam();
  for (int i = 0; i < c.two_line_images; ++i) add(numbered("R\\A%07d.ROM", i), "Zed");
  for (int i = 0; i < c.one_line_images; ++i) add(numbered("R\\Z%07d.ROM", i), "Zed");
  const std::string favourites =
      testing::favourites_file({}, {{"R\\A0000000.ROM", 1, 1, 0, "Zed"}});
  fs.add_file(in_program_dir("VRAX.FAV"), favourites);
  request.opt_short_initial = 1;
  const int lines = 2 * c.two_line_images + c.one_line_images;

  ASSERT_EQ(run(), c.result);
  EXPECT_EQ(report.list_entries, lines);
  EXPECT_EQ(report.warning_count, 4);
  if (c.result == Fault::too_many) {
    EXPECT_EQ(log.lines.back(), "too many entries");
    EXPECT_EQ(fs.calls(Op::write_open), 0);
    EXPECT_EQ(fs.calls(Op::copy), 0);
    EXPECT_EQ(counts(report),
              counts({.list_entries = lines, .new_count = c.two_line_images, .warning_count = 4}));
    EXPECT_EQ(file("VRAX.FAV"), favourites);
  } else {
    EXPECT_TRUE(report.list_written);
    EXPECT_TRUE(report.fav_written);
    const std::string list = file("romList.lch").value_or("");
    ASSERT_GE(list.size(), 66u);
    EXPECT_EQ(list.substr(64, 2), "\xFF\xFF");
  }
}

INSTANTIATE_TEST_SUITE_P(, LineLimit,
                         ::testing::Values(LineLimitCase{"Lines65535", 32767, 1, Fault::none},
                                           LineLimitCase{"Lines65536", 32768, 0, Fault::too_many}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WriteFailureCase {
  const char* name;
  Op op;
  const char* failing_path;
  Fault result;
  std::string log;
  BuildReport report;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class WriteFailure : public Merge, public ::testing::WithParamInterface<WriteFailureCase> {};

// A failed list write leaves the favourites alone; a failed favourites write
// still ends the run well.
TEST_P(WriteFailure, IsLoggedWithTheNativePath) {
  const std::string favourites =
      testing::favourites_file({}, {{"R\\A.ROM", 1, 1, 0, "A"}, {"R\\GONE.ROM", 1, 7, 0, "Gone"}});
  fs.add_file(in_program_dir("VRAX.FAV"), favourites);
  add("R\\A.ROM", "Alpha");
  add("R\\B.ROM", "Beta");
  fs.fail(GetParam().op, wide(GetParam().failing_path));

  EXPECT_EQ(run(), GetParam().result);
  EXPECT_EQ(log.lines, std::vector<std::string>{GetParam().log});
  // The line names the file, and the system's reason travels beside it.
  ASSERT_EQ(log.subjects.size(), 1u);
  EXPECT_EQ(log.subjects[0].kind, LogKind::cannot_write);
  EXPECT_EQ("cannot write " + log.subjects[0].path, GetParam().log);
  EXPECT_EQ(log.subjects[0].reason, os_error_text(testing::MEMORY_FAILURE));
  EXPECT_FALSE(log.subjects[0].reason.empty());
  EXPECT_EQ(counts(report), counts(GetParam().report));
  EXPECT_EQ(file("VRAX.FAV"), favourites);
  if (GetParam().result == Fault::not_written) {
    EXPECT_FALSE(file("VRAX.FAV.bak"));
  } else {
    // The run is done; why the favourites were not written travels in the report.
    EXPECT_EQ(report.fav_status,
              Status(Fault::not_written, native(GetParam().failing_path), testing::MEMORY_FAILURE));
  }
}

INSTANTIATE_TEST_SUITE_P(
    , WriteFailure,
    ::testing::Values(
        WriteFailureCase{"ListNotCreated", Op::write_open, "/card/sub/romList.lch.tmp",
                         Fault::not_written, "cannot write " + native("/card/sub/romList.lch.tmp"),
                         BuildReport{.list_entries = 2, .new_count = 2}},
        WriteFailureCase{"ListNotReplaced", Op::rename, "/card/sub/romList.lch", Fault::not_written,
                         "cannot write " + native("/card/sub/romList.lch"),
                         BuildReport{.list_entries = 2, .new_count = 2}},
        WriteFailureCase{"FavouritesNotCreated", Op::write_open, "/card/sub/VRAX.FAV.tmp",
                         Fault::none, "cannot write " + native("/card/sub/VRAX.FAV.tmp"),
                         BuildReport{.list_entries = 2,
                                     .new_count = 2,
                                     .fav_kept = 1,
                                     .fav_removed = 1,
                                     .list_written = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// A write path over the path limit is refused, not cut: the cut path would
// name another file. The line names it whole.
TEST(MergeWritePath, OverThePathLimitIsRefusedNotCut) {
  const std::string part(230, 'd');
  const std::string program_dir = "/card/" + part + "/" + part + "/" + part + "/" + part;
  const std::string long_name = std::string(280, 'L') + ".lch";  // 8.3 name ROMLIST.LCH
  const std::string long_fav = std::string(280, 'F') + ".fav";   // 8.3 name VRAX.FAV
  const std::string old_list = list_file({});
  const std::string old_fav = testing::favourites_file({}, {{"A.ROM", 1, 1, 0, "A"}});
  struct Case {
    const char* name;
    std::string list_name;
    std::string fav_name;
    Fault result;
    std::string too_long;
  } cases[] = {
      {"list", long_name, "VRAX.FAV", Fault::not_written, program_dir + "/" + long_name},
      {"favourites", "romList.lch", long_fav, Fault::none, program_dir + "/" + long_fav},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    const std::string folder = wide(program_dir) + "/";
    if (c.list_name != "romList.lch")
      fs.add_file(folder + wide(c.list_name), old_list, "ROMLIST.LCH");
    fs.add_file(folder + wide(c.fav_name), old_fav, c.fav_name == "VRAX.FAV" ? "" : "VRAX.FAV");
    const std::vector<std::string> before = fs.names(wide(program_dir));
    BuildRequest request;
    request.program_dir = program_dir;
    request.opt_short_initial = false;
    RomTable table;
    RomEntry entry;
    std::memcpy(entry.short_path, "A.ROM", 6);
    std::memcpy(entry.display_name, "A", 2);
    push_rom_entry(table, entry);
    CollectedLog log;
    BuildReport report;

    const auto card = fs.open_folder(wide(program_dir));
    EXPECT_EQ(merge_and_write(request, table, log.sink(), report, fs, **card).fault(), c.result);
    ASSERT_GT(c.too_long.size() + 4, MAX_PATH_BYTES);
    EXPECT_EQ(log.lines, std::vector<std::string>{"cannot write " + native(c.too_long)});
    EXPECT_FALSE(report.fav_written);
    EXPECT_EQ(report.list_written, c.result == Fault::none);
    // Nothing beside the old files but the list and its record, when it fitted.
    std::vector<std::string> after = fs.names(wide(program_dir));
    std::vector<std::string> expected = before;
    if (c.result == Fault::none) expected.insert(expected.end(), {"romList.lch", "QUORBEL.REC"});
    EXPECT_EQ(after, expected);
    EXPECT_EQ(fs.contents(folder + wide(c.fav_name)), old_fav);
  }
}

// Files only, found in any letter case, rewritten under their own names.
TEST_F(Merge, OldFilesAreFilesOfAnyCaseRewrittenUnderTheirNames) {
  fs.add_folder(in_program_dir("romList.lch"));
  fs.add_file(in_program_dir("ROMLIST.LCH"), list_file({{26, "R\\ZAP.ROM", 1, "Zap"}}));
  fs.add_file(in_program_dir("vrax.fav"),
              testing::favourites_file({}, {{"R\\ZAP.ROM", 1, 26, 3, "x"}}));
  add("R\\ZAP.ROM", "zap.rom");

  ASSERT_EQ(run(), Fault::none);
  EXPECT_EQ(counts(report), counts({.list_entries = 1,
                                    .kept_count = 1,
                                    .fav_kept = 1,
                                    .list_written = true,
                                    .fav_written = true}));
  EXPECT_EQ(fs.kind(in_program_dir("romList.lch")), PathKind::directory);
  EXPECT_EQ(file("ROMLIST.LCH"), list_file({{26, "R\\ZAP.ROM", 1, "Zap"}}));
  EXPECT_EQ(file("vrax.fav"), testing::favourites_file({}, {{"R\\ZAP.ROM", 1, 26, 0, "Zap"}}));
  EXPECT_EQ(sorted_names(),
            (std::vector<std::string>{"QUORBEL.REC", "ROMLIST.LCH", "ROMLIST.LCH.bak",
                                      "romList.lch", "vrax.fav", "vrax.fav.bak"}));
}

// A power cut while the record was replaced: a whole, newer ".tmp" puts it
// back before the merge reads it, and it still speaks for the list.
TEST_F(Merge, ARecordThatACutOffRunLeftIsPutBackAndUsed) {
  const LineRecord zap = {"R\\ZAP.ROM", "Typed", "zap.rom", 1024, 7, NameOrigin::typed, 0, ""};
  const ByteBuffer whole = encode_line_record(std::vector<LineRecord>{zap});
  const std::string bytes(reinterpret_cast<const char*>(whole.data()), whole.size());
  fs.add_file(in_program_dir("romList.lch"), list_file({{26, "R\\ZAP.ROM", 1, "Typed"}}));
  fs.add_file(in_program_dir("QUORBEL.REC"), bytes.substr(0, bytes.size() - 3));
  fs.add_file(in_program_dir("QUORBEL.REC.tmp"), bytes);
  add("R\\ZIP.ROM", "zip.rom");
  table.files = {{"zip.rom", 1024, 7}};

  ASSERT_EQ(run(), Fault::none);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "restored from QUORBEL.REC.tmp (QUORBEL.REC damaged (its checksum does not match) "
                "beside a whole, newer QUORBEL.REC.tmp: an earlier run was cut off; the "
                "damaged file kept as QUORBEL.REC.bak): " +
                    native(PROGRAM_DIR + std::string("/QUORBEL.REC")),
                "kept with its file: Typed: R\\ZAP.ROM \u2192 R\\ZIP.ROM"}));
  EXPECT_EQ(file("romList.lch"), list_file({{20, "R\\ZIP.ROM", 1, "Typed"}}));
  const std::optional<std::string> record = file("QUORBEL.REC");
  ASSERT_TRUE(record);
  const auto read =
      read_line_record({reinterpret_cast<const std::uint8_t*>(record->data()), record->size()});
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, (std::vector<LineRecord>{
                       {"R\\ZIP.ROM", "Typed", "zip.rom", 1024, 7, NameOrigin::typed, 0, ""}}));
}

// Found by its 8.3 name, a list whose long name is not ASCII is rewritten
// under that long name as the file system spells it, not under its
// Windows-1252 form.
TEST_F(Merge, ListFoundByItsShortNameIsRewrittenUnderItsOwnLongName) {
  const std::string name = "R\u00f6mlist \u2605.lch";
  fs.add_file(wide(PROGRAM_DIR) + "/" + name, list_file({}), "ROMLIST.LCH");
  add("R\\ZAP.ROM", "zap.rom");

  ASSERT_EQ(run(), Fault::none);
  EXPECT_EQ(fs.contents(wide(PROGRAM_DIR) + "/" + name),
            list_file({{26, "R\\ZAP.ROM", 1, "zap.rom"}}));
  EXPECT_EQ(sorted_names(), (std::vector<std::string>{"QUORBEL.REC", name, name + ".bak"}));
}

// Without a listing of the program folder no old file is read; the list is
// written under its default name and the favourites are left alone.
TEST_F(Merge, UnlistableProgramFolderReadsNoOldFile) {
  const std::string favourites = testing::favourites_file({}, {{"R\\ZAP.ROM", 1, 26, 0, "x"}});
  fs.add_file(in_program_dir("romList.lch"), list_file({{26, "R\\ZAP.ROM", 1, "Zap"}}));
  fs.add_file(in_program_dir("VRAX.FAV"), favourites);
  fs.fail(Op::list, wide(PROGRAM_DIR));
  add("R\\ZAP.ROM", "zap.rom");

  ASSERT_EQ(run(), Fault::none);
  EXPECT_EQ(counts(report), counts({.list_entries = 1, .new_count = 1, .list_written = true}));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(file("romList.lch"), list_file({{26, "R\\ZAP.ROM", 1, "zap.rom"}}));
  EXPECT_EQ(file("VRAX.FAV"), favourites);
}

// A list found but unreadable is asked about before anything is written: No
// keeps it and its backup as they are; Yes, or nobody to ask ("/go"),
// replaces it under its name with the old bytes kept as ".bak", and says so.
TEST_F(Merge, UnreadableOldListIsAskedAboutAndReplacedOnlyOnYes) {
  const std::string old = list_file({{26, "R\\ZAP.ROM", 1, "Zap"}});
  const std::string path = native(std::string(PROGRAM_DIR) + "/ROMLIST.LCH");
  const std::string why = os_error_text(testing::MEMORY_FAILURE);
  for (const std::optional<bool> answer :
       {std::optional<bool>(false), std::optional<bool>(true), std::optional<bool>()}) {
    SCOPED_TRACE(answer ? (*answer ? "yes" : "no") : "nobody asked");
    MemoryFileSystem card;
    card.add_file(in_program_dir("ROMLIST.LCH"), old);
    card.add_file(in_program_dir("ROMLIST.LCH.bak"), "an older backup");
    card.fail(Op::open_read, in_program_dir("ROMLIST.LCH"), 1);
    RomTable scanned;
    RomEntry entry;
    std::string("R\\ZAP.ROM").copy(entry.short_path, sizeof entry.short_path - 1);
    std::string("zap.rom").copy(entry.display_name, sizeof entry.display_name);
    entry.size_kib = 1;
    push_rom_entry(scanned, entry);
    std::vector<std::string> asked;
    request.confirm_losing_unreadable_names = nullptr;
    if (answer)
      request.confirm_losing_unreadable_names = [&](const std::string& file,
                                                    const std::string& reason) {
        asked.push_back(file + " | " + reason);
        return *answer;
      };
    CollectedLog lines;
    BuildReport figures;
    const auto folder = card.open_folder(wide(PROGRAM_DIR));
    const Fault result =
        merge_and_write(request, scanned, lines.sink(), figures, card, **folder).fault();
    EXPECT_EQ(asked,
              answer ? std::vector<std::string>{path + " | " + why} : std::vector<std::string>{});
    if (answer == false) {
      EXPECT_EQ(result, Fault::refused);
      EXPECT_EQ(lines.lines, std::vector<std::string>{
                                 "nothing written: the names in this file cannot be read (" + why +
                                 "): " + path});
      EXPECT_EQ(card.contents(in_program_dir("ROMLIST.LCH")), old);
      EXPECT_EQ(card.contents(in_program_dir("ROMLIST.LCH.bak")), "an older backup");
      EXPECT_TRUE(card.changes().empty());
    } else {
      EXPECT_EQ(result, Fault::none);
      EXPECT_EQ(lines.lines, std::vector<std::string>{"existing romList.lch ignored (unreadable)"});
      EXPECT_EQ(lines.subjects[0].path, path);
      EXPECT_EQ(lines.subjects[0].reason, why);
      EXPECT_EQ(figures.new_count, 1);
      EXPECT_EQ(card.contents(in_program_dir("ROMLIST.LCH")),
                list_file({{26, "R\\ZAP.ROM", 1, "zap.rom"}}));
      EXPECT_EQ(card.contents(in_program_dir("ROMLIST.LCH.bak")), old);
      EXPECT_FALSE(card.contents(in_program_dir("romList.lch")));
    }
  }
}

// Writing the list refreshes its ".bak": one whose names cannot be read is
// asked about first, as the header of the ".bak" tells, without its names read.
TEST_F(Merge, TheBackupToRefreshIsCheckedByItsHeader) {
  std::vector<testing::ListLine> many;
  for (int i = 0; i < 2000; ++i)
    many.push_back({1, "R\\A" + std::to_string(i) + ".ROM", 1, "A typed name"});
  const std::string whole = list_file(many);
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut by one byte" : "whole");
    MemoryFileSystem card;
    const std::string old = list_file({{26, "R\\ZAP.ROM", 1, "Zap"}});
    card.add_file(in_program_dir("romList.lch"), old);
    const std::string backup = cut ? whole.substr(0, whole.size() - 1) : whole;
    card.add_file(in_program_dir("romList.lch.bak"), backup);
    std::vector<std::string> asked;
    request.confirm_losing_unreadable_names = [&](const std::string& file,
                                                  const std::string& reason) {
      asked.push_back(file + " | " + reason);
      return false;
    };
    RomTable scanned;
    testing::add_scanned(scanned, "R\\ZAP.ROM", "zap.rom", 1);
    CollectedLog lines;
    BuildReport figures;
    const auto folder = card.open_folder(wide(PROGRAM_DIR));
    const Fault result =
        merge_and_write(request, scanned, lines.sink(), figures, card, **folder).fault();
    const std::string bak = native(std::string(PROGRAM_DIR) + "/romList.lch.bak");
    EXPECT_EQ(asked, cut ? std::vector<std::string>{bak + " | damaged: a name has no end"}
                         : std::vector<std::string>{});
    EXPECT_EQ(result, cut ? Fault::refused : Fault::none);
    EXPECT_EQ(card.contents(in_program_dir("romList.lch.bak")), cut ? backup : old);
    // No read asked for more than the old list's bytes: the ".bak" gave its header only.
    for (const std::string& call : card.handle_calls()) {
      unsigned long offset = 0, length = 0;
      if (std::sscanf(call.c_str(), "read %lu %lu", &offset, &length) == 2) {
        EXPECT_LE(offset + length, old.size()) << call;
      }
    }
  }
}

// One run at a time: while another holds the card nothing is read or
// written; a preview, which writes nothing, does not wait.
TEST_F(Merge, ACardThatAnotherRunHoldsIsLeftAlone) {
  fs.add_file(in_program_dir("romList.lch"), list_file({{26, "R\\ZAP.ROM", 1, "Zap"}}));
  add("R\\ZAP.ROM", "zap.rom");
  auto other = fs.lock_folder(wide(PROGRAM_DIR), "quorbel-card", 0);
  ASSERT_TRUE(other);
  EXPECT_EQ(run(), Fault::busy);
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"another run is writing this card: " + native(PROGRAM_DIR)});
  EXPECT_EQ(log.subjects[0].kind, LogKind::card_busy);
  EXPECT_EQ(fs.calls(Op::open_read), 0);
  EXPECT_TRUE(fs.changes().empty());
  request.opt_preview = 1;
  EXPECT_EQ(run(), Fault::none);
  request.opt_preview = 0;
  other->reset();
  EXPECT_EQ(run(), Fault::none);
  EXPECT_TRUE(report.list_written);
}

// What a replacement cut off by a power cut leaves broken, the next run puts
// back by itself from the ".tmp" or the ".bak", and says what it found; only
// a ".tmp" no older than the list and its ".bak" is that run's work. The
// preview of the same run predicts it line for line.
struct RestoreCase {
  const char* name;
  // The files, oldest first: "list", "tmp" and "bak"; one left out is not there.
  std::vector<std::string> oldest_first;
  std::string list, temporary, backup;
  bool unreadable_list;
  const char* line;  // the restore's line without its path; null: nothing put back
  Fault result;
  std::optional<std::string> list_after, backup_after;  // nothing: missing
};

void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }

class Restore : public Merge, public ::testing::WithParamInterface<RestoreCase> {
 protected:
  void lay_out(MemoryFileSystem& card, const RestoreCase& c) {
    for (const std::string& which : c.oldest_first) {
      const std::string& bytes = which == "list" ? c.list : which == "tmp" ? c.temporary : c.backup;
      const std::string name = which == "list" ? "romList.lch" : "romList.lch." + which;
      card.add_file(in_program_dir(name), bytes);
    }
    if (c.unreadable_list) card.fail(Op::open_read, in_program_dir("romList.lch"));
  }
};

const std::string TYPED = list_file({{26, "R\\ZAP.ROM", 1, "Typed"}});
const std::string OLDER = list_file({{26, "R\\ZAP.ROM", 1, "Older"}});
const std::string NEWER = list_file({{26, "R\\ZAP.ROM", 1, "Newer"}});
const std::string CUT = TYPED.substr(0, TYPED.size() - 1);
const std::string SCANNED = list_file({{26, "R\\ZAP.ROM", 1, "zap.rom"}});
// The new list: ZAP under the initial of its name.
std::string named(const std::string& name) {
  return list_file(
      {{std::toupper(static_cast<unsigned char>(name[0])) - 'A' + 1, "R\\ZAP.ROM", 1, name}});
}

TEST_P(Restore, PutsBackOnlyWhatACutOffRunLeftAndThePreviewSaysSo) {
  const RestoreCase& c = GetParam();
  lay_out(fs, c);
  add("R\\ZAP.ROM", "zap.rom");
  request.confirm_losing_unreadable_names = [](const std::string&, const std::string&) {
    return false;
  };
  EXPECT_EQ(run(), c.result);
  const std::string path = native(std::string(PROGRAM_DIR) + "/romList.lch");
  const auto restored = std::find_if(log.subjects.begin(), log.subjects.end(),
                                     [](const auto& s) { return s.kind == LogKind::restored; });
  if (c.line == nullptr) {
    EXPECT_EQ(restored, log.subjects.end()) << log.lines[restored - log.subjects.begin()];
  } else {
    ASSERT_NE(restored, log.subjects.end());
    EXPECT_EQ(log.lines[restored - log.subjects.begin()], std::string(c.line) + ": " + path);
    EXPECT_EQ(restored->path, path);
  }
  EXPECT_EQ(file("romList.lch"), c.list_after);
  EXPECT_EQ(file("romList.lch.bak"), c.backup_after);

  // The preview, on the card as it was: the same restore, the same counts,
  // the same stop; nothing written.
  MemoryFileSystem card;
  card.add_folder(wide(PROGRAM_DIR));
  lay_out(card, c);
  RomTable scanned;
  testing::add_scanned(scanned, "R\\ZAP.ROM", "zap.rom", 1);
  BuildRequest preview = request;
  preview.opt_preview = 1;
  CollectedLog lines;
  BuildReport predicted;
  const auto folder = card.open_folder(wide(PROGRAM_DIR));
  EXPECT_EQ(merge_and_write(preview, scanned, lines.sink(), predicted, card, **folder).fault(),
            Fault::none);
  const auto would = std::find_if(lines.subjects.begin(), lines.subjects.end(),
                                  [](const auto& s) { return s.kind == LogKind::would_restore; });
  EXPECT_EQ(would != lines.subjects.end(), c.line != nullptr);
  if (would != lines.subjects.end() && c.line != nullptr) {
    EXPECT_EQ(lines.lines[would - lines.subjects.begin()],
              "a real run would restore from " + std::string(c.line).substr(14) + ": " + path);
  }
  EXPECT_EQ(predicted.real_run_stop.fault(), c.result);
  if (c.result == Fault::none) {
    EXPECT_EQ(std::make_pair(predicted.new_count, predicted.kept_count),
              std::make_pair(report.new_count, report.kept_count));
  }
  EXPECT_TRUE(card.changes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Restore,
    ::testing::Values(
        RestoreCase{"emptied_list_from_tmp",
                    {"list", "bak", "tmp"},
                    "",
                    TYPED,
                    OLDER,
                    false,
                    "restored from romList.lch.tmp (romList.lch empty beside a whole, newer "
                    "romList.lch.tmp: an earlier run was cut off)",
                    Fault::none,
                    named("Typed"),
                    TYPED},
        RestoreCase{"missing_list_from_tmp",
                    {"bak", "tmp"},
                    "",
                    TYPED,
                    OLDER,
                    false,
                    "restored from romList.lch.tmp (no romList.lch beside a whole, newer "
                    "romList.lch.tmp: an earlier run was cut off)",
                    Fault::none,
                    named("Typed"),
                    TYPED},
        // A ".tmp" older than its ".bak" was left before the list went: the
        // list was deleted by hand, and stays so until this run writes one.
        RestoreCase{"deleted_list_beside_an_old_tmp",
                    {"tmp", "bak"},
                    "",
                    TYPED,
                    OLDER,
                    false,
                    nullptr,
                    Fault::none,
                    SCANNED,
                    OLDER},
        // The damaged bytes go to ".bak" first; that ".bak" then holds names
        // that cannot be read, which a writer keeps unless forced.
        RestoreCase{"cut_list_from_tmp_kept_as_bak",
                    {"list", "tmp"},
                    CUT,
                    TYPED,
                    "",
                    false,
                    "restored from romList.lch.tmp (romList.lch damaged (a name has no end) beside "
                    "a whole, "
                    "newer romList.lch.tmp: an earlier run was cut off; the damaged file kept as "
                    "romList.lch.bak)",
                    Fault::refused,
                    TYPED,
                    CUT},
        RestoreCase{"cut_list_beside_a_bak_of_another_list",
                    {"bak", "list", "tmp"},
                    CUT,
                    TYPED,
                    OLDER,
                    false,
                    nullptr,
                    Fault::refused,
                    CUT,
                    OLDER},
        RestoreCase{
            "cut_list_that_its_bak_holds_whole",
            {"bak", "list", "tmp"},
            CUT,
            NEWER,
            TYPED,
            false,
            "restored from romList.lch.tmp (romList.lch damaged (a name has no end) beside a "
            "whole, "
            "newer romList.lch.tmp: an earlier run was cut off; romList.lch.bak holds all of "
            "the damaged file)",
            Fault::none,
            named("Newer"),
            NEWER},
        // A ".tmp" older than the list is no part of how it came to be cut:
        // the list is asked about as any other that cannot be read.
        RestoreCase{"cut_list_beside_an_older_tmp",
                    {"tmp", "list"},
                    CUT,
                    TYPED,
                    "",
                    false,
                    nullptr,
                    Fault::refused,
                    CUT,
                    std::nullopt},
        RestoreCase{"unreadable_list_beside_a_newer_tmp",
                    {"list", "tmp"},
                    TYPED,
                    NEWER,
                    "",
                    true,
                    nullptr,
                    Fault::refused,
                    TYPED,
                    std::nullopt},
        // An empty list and no ".tmp" is what a cut during the last rename
        // leaves on vfat: the whole ".bak" is the list as it was.
        RestoreCase{
            "emptied_list_from_bak",
            {"bak", "list"},
            "",
            "",
            OLDER,
            false,
            "restored from romList.lch.bak (romList.lch empty beside a whole romList.lch.bak: "
            "an earlier run was cut off)",
            Fault::none,
            named("Older"),
            OLDER},
        RestoreCase{"emptied_list_cut_tmp_from_bak",
                    {"list", "bak", "tmp"},
                    "",
                    CUT,
                    OLDER,
                    false,
                    "restored from romList.lch.bak (romList.lch empty beside an unfinished, newer "
                    "romList.lch.tmp: an earlier run was cut off)",
                    Fault::none,
                    named("Older"),
                    OLDER},
        RestoreCase{
            "emptied_list_beside_a_tmp_older_than_its_bak",
            {"tmp", "list", "bak"},
            "",
            CUT,
            OLDER,
            false,
            "restored from romList.lch.bak (romList.lch empty beside a whole romList.lch.bak: "
            "an earlier run was cut off)",
            Fault::none,
            named("Older"),
            OLDER},
        RestoreCase{"sound_list_stays",
                    {"list", "bak", "tmp"},
                    TYPED,
                    OLDER,
                    OLDER,
                    false,
                    nullptr,
                    Fault::none,
                    named("Typed"),
                    TYPED}),
    [](const auto& info) { return std::string(info.param.name); });

// The favourites are put back by the same rule, only when the run rewrites
// them; a ".tmp" that its header says holds more entries than it does is no
// whole file.
TEST_F(Merge, FavouritesArePutBackOnlyWhenTheRunRewritesThem) {
  const std::string favourites = testing::favourites_file({}, {{"R\\ZAP.ROM", 1, 26, 0, "a"},
                                                               {"R\\ZAP.ROM", 1, 26, 0, "b"},
                                                               {"R\\ZAP.ROM", 1, 26, 0, "c"}});
  const std::string cut = favourites.substr(0, favourites.size() - 1);
  const std::string cut_in_second = favourites.substr(0, 48 + 106 + 50);
  const struct {
    const char* what;
    bool update_favourites;
    std::string temporary;
    bool restored;
  } cases[] = {
      {"rewritten", true, favourites, true},
      {"left alone", false, favourites, false},
      {"beside a .tmp cut in its second entry", true, cut_in_second, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem card;
    card.add_file(in_program_dir("romList.lch"), TYPED);
    card.add_file(in_program_dir("VRAX.FAV"), cut);
    card.add_file(in_program_dir("VRAX.FAV.tmp"), c.temporary);
    RomTable scanned;
    testing::add_scanned(scanned, "R\\ZAP.ROM", "zap.rom", 1);
    request.opt_update_favourites = c.update_favourites;
    CollectedLog lines;
    BuildReport figures;
    const auto folder = card.open_folder(wide(PROGRAM_DIR));
    ASSERT_EQ(merge_and_write(request, scanned, lines.sink(), figures, card, **folder).fault(),
              Fault::none);
    const std::string line =
        "restored from VRAX.FAV.tmp (VRAX.FAV damaged (cut short) beside a whole, "
        "newer VRAX.FAV.tmp: an earlier run was cut off; the damaged file kept as "
        "VRAX.FAV.bak): " +
        native(std::string(PROGRAM_DIR) + "/VRAX.FAV");
    EXPECT_EQ(std::count(lines.lines.begin(), lines.lines.end(), line), c.restored ? 1 : 0);
    if (!c.update_favourites) {
      EXPECT_EQ(card.contents(in_program_dir("VRAX.FAV")), cut);
      EXPECT_EQ(card.contents(in_program_dir("VRAX.FAV.tmp")), c.temporary);
      EXPECT_FALSE(card.contents(in_program_dir("VRAX.FAV.bak")));
    }
    if (c.restored) {
      EXPECT_EQ(figures.fav_kept, 3);
      EXPECT_EQ(card.contents(in_program_dir("VRAX.FAV.bak")), favourites);
    }
  }
}

// A run that would remove every line of the old list asks first; No keeps
// the old list and its backup as they are.
class EmptyingGuard : public Merge {
 protected:
  EmptyingGuard() {
    old = list_file({{7, "R\\GONE1.ROM", 1, "Typed one"},
                     {7, "R\\GONE2.ROM", 1, "Typed two"},
                     {20, "R\\GONE1.ROM", 1, "Typed one"}});
    fs.add_file(in_program_dir("romList.lch"), old);
    fs.add_file(in_program_dir("romList.lch.bak"), "an older backup");
    request.confirm_removing_every_line = [this](int old_lines) {
      asked.push_back(old_lines);
      return answer;
    };
  }
  std::string old;
  bool answer = false;
  std::vector<int> asked;
};

TEST_F(EmptyingGuard, NoWritesNothingAndSaysWhy) {
  add("R\\NEW.ROM", "New");
  EXPECT_EQ(run(), Fault::refused);
  EXPECT_EQ(asked, std::vector<int>{3});  // the old file's lines, not its distinct ROMs
  // Its lines are what the run would remove, had the answer been yes.
  EXPECT_EQ(
      log.lines,
      (std::vector<std::string>{
          "QUORBEL.REC not found: renamed and moved images keep their names from the next run",
          "would remove from list: R\\GONE1.ROM", "would remove from list: R\\GONE2.ROM",
          "nothing written: the run would remove every line of romList.lch (3 in all)"}));
  EXPECT_EQ(log.subjects.back().kind, LogKind::nothing_written);
  EXPECT_EQ(log.subjects.back().path, "romList.lch");
  EXPECT_EQ(counts(report), counts({.list_entries = 1, .new_count = 1, .removed_count = 2}));
  EXPECT_EQ(file("romList.lch"), old);
  EXPECT_EQ(file("romList.lch.bak"), "an older backup");
  EXPECT_EQ(fs.calls(Op::write_open), 0);
}

TEST_F(EmptyingGuard, YesWritesAsWithoutTheQuestion) {
  answer = true;
  EXPECT_EQ(run(), Fault::none);  // an empty table: the list of no line at all
  EXPECT_EQ(asked, std::vector<int>{3});
  EXPECT_TRUE(report.list_written);
  EXPECT_EQ(file("romList.lch"), list_file({}));
  EXPECT_EQ(file("romList.lch.bak"), old);
}

// A preview asks nobody and writes nothing, but says that the same run for
// real would stop; where a real run would go on it says nothing of the kind.
TEST_F(EmptyingGuard, PreviewSaysWhereARealRunWouldStop) {
  request.opt_preview = 1;
  add("R\\NEW.ROM", "New");
  EXPECT_EQ(run(), Fault::none);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(
      log.lines.back(),
      "a real run would stop here: the run would remove every line of romList.lch (3 in all)");
  EXPECT_EQ(log.subjects.back().kind, LogKind::would_stop);
  EXPECT_EQ(log.subjects.back().path, "romList.lch");
  EXPECT_EQ(log.subjects.back().reason,
            "the run would remove every line of romList.lch (3 in all)");
  EXPECT_EQ(fs.calls(Op::write_open), 0);

  for (const bool keeps_a_line : {false, true}) {
    SCOPED_TRACE(keeps_a_line);
    log.lines.clear();
    log.subjects.clear();
    report = {};
    if (keeps_a_line) {
      add("R\\GONE1.ROM", "x");
    } else {
      request.confirm_removing_every_line = nullptr;  // as with --force or "/go"
    }
    EXPECT_EQ(run(), Fault::none);
    for (const auto& subject : log.subjects) EXPECT_NE(subject.kind, LogKind::would_stop);
  }
}

enum class NoLoss { one_line_kept, preview, old_list_not_merged, old_list_of_no_line, unreadable };

class EmptyingGuardQuiet : public EmptyingGuard, public ::testing::WithParamInterface<NoLoss> {};

TEST_P(EmptyingGuardQuiet, IsNotAskedWhereNoTypedNameIsLost) {
  switch (GetParam()) {
    case NoLoss::one_line_kept:
      add("R\\GONE2.ROM", "x");
      break;
    case NoLoss::preview:
      request.opt_preview = 1;
      break;
    case NoLoss::old_list_not_merged:
      request.opt_update_list = 0;
      add("R\\GONE2.ROM", "x");
      break;
    case NoLoss::old_list_of_no_line:
      fs.add_file(in_program_dir("romList.lch"), list_file({}));
      break;
    case NoLoss::unreadable:
      fs.add_file(in_program_dir("romList.lch"), "damaged");
      break;
  }
  EXPECT_EQ(run(), Fault::none);
  EXPECT_TRUE(asked.empty());
}

INSTANTIATE_TEST_SUITE_P(, EmptyingGuardQuiet,
                         ::testing::Values(NoLoss::one_line_kept, NoLoss::preview,
                                           NoLoss::old_list_not_merged, NoLoss::old_list_of_no_line,
                                           NoLoss::unreadable));

}  // namespace
}  // namespace quorbel
