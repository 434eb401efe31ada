#include "build/merge_and_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/memory_file_system.h"
#include "support/run_test_files.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::CollectedLog;
using testing::fields;
using testing::list_file;
using testing::native;
using testing::MemoryFileSystem;
using Op = MemoryFileSystem::Op;

constexpr char PROGRAM_DIR[] = "/card/sub";

// Each char becomes one UTF-16 unit without decoding, which is right for ASCII only; a name with
// other characters has to be written as a u"" literal.
std::u16string wide(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }
std::u16string in_program_dir(std::string_view name) { return wide(PROGRAM_DIR) + u"/" + wide(name); }

// The callers' zero-padded formats keep the stem within eight characters: "R\\A%07d.ROM" with 5
// gives R\A0000005.ROM, a valid 8.3 name. The longest result is 14 characters, well inside the 40
// bytes; a longer one would be cut by snprintf and could make two paths equal.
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
  std::vector<std::u16string> sorted_names() const {
    std::vector<std::u16string> names = fs.names(wide(PROGRAM_DIR));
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
  // Three lines written, one new image, one removed, two kept. GONE.ROM stood in sections 2 and 11
  // but counts as one removal and is logged once, because paths are counted and not lines.
  EXPECT_EQ(fields(report), (std::vector<int>{0, 3, 1, 1, 2, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(log.lines, std::vector<std::string>{"removed from list: R\\GONE.ROM"});
  // The old name is put into the table itself, not just into the written line, so whatever reads
  // the table after the merge sees it too.
  EXPECT_EQ(display_name_of(table.entries[1]), "The Kept");
  // Sizes are the scan's; the kept name moves KEPT.ROM to section T.
  EXPECT_EQ(file("romList.lch"), list_file({{1, "R\\ALPHA.ROM", 2, "Alpha"},
                                            {14, "R\\NEW.ROM", 1, "new.rom"},
                                            {20, "R\\KEPT.ROM", 3, "The Kept"}}));
}

// name_length must be at least 1: the initial takes one byte and the rest is filled with x, and a
// length of 0 would turn the fill count into a huge size_t.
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

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures; without it the struct would be shown as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class SectionLimits : public Merge, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SectionLimits, WarnInSectionOrderAndWriteEveryLine) {
  int serial = 0;
  // The serial runs on across the groups, so no two images share a path and none is merged away;
  // after the loop it equals the number of lines expected. Group {'1', 133, 76} yields 133 images
  // named "1" followed by 75 x.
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
  // The list holds its line count as two bytes at offset 64, low byte first. 383 lines are 0x7F
  // 0x01, read back as 0x7F | 0x01 << 8. The casts matter where char is signed: 133 is 0x85, which
  // would otherwise become negative and spoil the sum.
  EXPECT_EQ(static_cast<unsigned char>(list[64]) | static_cast<unsigned char>(list[65]) << 8, serial);
}

// A name costs its length plus one terminator. 133 names of 76 bytes need 133 * 77 = 10241, one
// over; 256 names of 40 need 256 * 41 = 10496. In OneLineOver 256 names of one byte take only 512,
// so the line count alone is warned about.
INSTANTIATE_TEST_SUITE_P(
    , SectionLimits,
    ::testing::Values(
        // 128 names of 79 bytes and their terminators: 10240 bytes.
        LimitCase{"AtTheLimits", {{'A', 255, 1}, {'1', 128, 79}}, {}},
        LimitCase{"OneLineOver", {{'A', 256, 1}},
                  {"WARNING: section A has 256 ROMs (VRAX limit 255)"}},
        LimitCase{"OneNameByteOver", {{'1', 133, 76}},
                  {"WARNING: section # names use 10241 bytes (VRAX limit 10240)"}},
        // Section order, not table order; the line count before the names.
        LimitCase{"BothInSectionOrder", {{'A', 256, 40}, {'1', 133, 76}},
                  {"WARNING: section # names use 10241 bytes (VRAX limit 10240)",
                   "WARNING: section A has 256 ROMs (VRAX limit 255)",
                   "WARNING: section A names use 10496 bytes (VRAX limit 10240)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two cases lie on either side of the limit: 2 * 32767 + 1 = 65535 lines pass, 2 * 32768 =
// 65536 do not.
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
  // Here the 8.3 name and the display name both begin with Z, so the two sections coincide and the
  // image gets a single line. That is how an odd total is reached.
  for (int i = 0; i < c.one_line_images; ++i) add(numbered("R\\Z%07d.ROM", i), "Zed");
  const std::string favourites = testing::favourites_file({}, {{"R\\A0000000.ROM", 1, 1, 0, "Zed"}});
  fs.add_file(in_program_dir("VRAX.FAV"), favourites);
  request.opt_short_initial = 1;
  const int lines = 2 * c.two_line_images + c.one_line_images;

  ASSERT_EQ(run(), c.result);
  EXPECT_EQ(report.list_entries, lines);
  // Sections A and Z each break both limits: more than 255 lines, and at 4 bytes for "Zed" and its
  // terminator far more than 10240 bytes (32767 * 4 = 131068).
  EXPECT_EQ(report.warning_count, 4);
  if (c.result == Fault::too_many) {
    // The refusal is the last line, after the four warnings, and the figures are filled in
    // although nothing is written. A caller can therefore still report how many lines there would
    // have been.
    EXPECT_EQ(log.lines.back(), "too many entries");
    EXPECT_EQ(fs.calls(Op::write_open), 0);
    EXPECT_EQ(fs.calls(Op::copy), 0);
    EXPECT_EQ(fields(report), (std::vector<int>{0, lines, c.two_line_images, 0, 0, 0, 0, 0, 0, 0, 4}));
    EXPECT_EQ(file("VRAX.FAV"), favourites);
  } else {
    EXPECT_EQ(report.list_written, 1);
    EXPECT_EQ(report.fav_written, 1);
    const std::string list = file("romList.lch").value_or("");
    ASSERT_GE(list.size(), 66u);
    // 65535 fills the two count bytes completely; one line more would wrap the count to 0, hence
    // the refusal.
    EXPECT_EQ(list.substr(64, 2), "\xFF\xFF");
  }
}

INSTANTIATE_TEST_SUITE_P(, LineLimit,
                         ::testing::Values(LineLimitCase{"Lines65535", 32767, 1, Fault::none},
                                           LineLimitCase{"Lines65536", 32768, 0, Fault::too_many}),
                         [](const auto& info) { return std::string(info.param.name); });

// failing_path is written with forward slashes, as the card in memory takes it, while the log
// holds the native spelling; that is why the expected line is built with native() and kept as a
// std::string.
struct WriteFailureCase {
  const char* name;
  Op op;
  const char* failing_path;
  Fault result;
  std::string log;
  std::vector<int> report;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class WriteFailure : public Merge, public ::testing::WithParamInterface<WriteFailureCase> {};

// A failed list write leaves the favourites alone; a failed favourites write
// still ends the run well.
TEST_P(WriteFailure, IsLoggedWithTheNativePath) {
  // One favourite is still among the scanned images and one is gone, so a run that gets as far as
  // the favourites reports one kept and one removed.
  const std::string favourites = testing::favourites_file(
      {}, {{"R\\A.ROM", 1, 1, 0, "A"}, {"R\\GONE.ROM", 1, 7, 0, "Gone"}});
  fs.add_file(in_program_dir("VRAX.FAV"), favourites);
  add("R\\A.ROM", "Alpha");
  add("R\\B.ROM", "Beta");
  // The failure is tied to one operation on one path; the other writes of the run go through,
  // which shows how far it got.
  fs.fail(GetParam().op, wide(GetParam().failing_path));

  EXPECT_EQ(run(), GetParam().result);
  EXPECT_EQ(log.lines, std::vector<std::string>{GetParam().log});
  // The line names the file, and the system's reason travels beside it.
  ASSERT_EQ(log.subjects.size(), 1u);
  EXPECT_EQ(log.subjects[0].kind, LogKind::cannot_write);
  EXPECT_EQ("cannot write " + log.subjects[0].path, GetParam().log);
  EXPECT_EQ(log.subjects[0].reason, os_error_text(testing::MEMORY_FAILURE));
  EXPECT_FALSE(log.subjects[0].reason.empty());
  EXPECT_EQ(fields(report), GetParam().report);
  EXPECT_EQ(file("VRAX.FAV"), favourites);
  // No backup of the favourites may appear when the list failed: they point into the list, and
  // re-pointing them at one that was never written would leave them wrong.
  if (GetParam().result == Fault::not_written) {
    EXPECT_FALSE(file("VRAX.FAV.bak"));
  } else {
    // The run is done; why the favourites were not written travels in the report.
    EXPECT_EQ(report.favourites_status,
              Status(Fault::not_written, native(GetParam().failing_path), testing::MEMORY_FAILURE));
  }
}

// A file is written as ".tmp" and then renamed over the real name, so the failing step decides
// which path is logged: the temporary one when it cannot be created, the final one when the rename
// fails. In the last case the report ends with one favourite kept, one removed, list written 1 and
// favourites written 0: keeping and removing are counted even though that write fails.
INSTANTIATE_TEST_SUITE_P(
    , WriteFailure,
    ::testing::Values(
        WriteFailureCase{"ListNotCreated", Op::write_open, "/card/sub/romList.lch.tmp",
                         Fault::not_written, "cannot write " + native("/card/sub/romList.lch.tmp"),
                         {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
        WriteFailureCase{"ListNotReplaced", Op::rename, "/card/sub/romList.lch", Fault::not_written,
                         "cannot write " + native("/card/sub/romList.lch"),
                         {0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
        WriteFailureCase{"FavouritesNotCreated", Op::write_open, "/card/sub/VRAX.FAV.tmp", Fault::none,
                         "cannot write " + native("/card/sub/VRAX.FAV.tmp"),
                         {0, 2, 2, 0, 0, 0, 1, 1, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A write path longer than its 1200-byte buffer is refused, not cut: the cut
// path would name another file.
TEST(MergeWritePath, TooLongForItsBufferIsRefusedNotCut) {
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
    const std::u16string folder = wide(program_dir) + u"/";
    if (c.list_name != "romList.lch") fs.add_file(folder + wide(c.list_name), old_list, "ROMLIST.LCH");
    fs.add_file(folder + wide(c.fav_name), old_fav, c.fav_name == "VRAX.FAV" ? "" : "VRAX.FAV");
    const std::vector<std::u16string> before = fs.names(wide(program_dir));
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
    ASSERT_GT(c.too_long.size(), 1199u);
    EXPECT_EQ(log.lines, std::vector<std::string>{"cannot write " + native(c.too_long).substr(0, 1199)});
    EXPECT_EQ(report.fav_written, 0);
    EXPECT_EQ(report.list_written, c.result == Fault::none ? 1 : 0);
    // Nothing beside the old files but the list, when it fitted.
    std::vector<std::u16string> after = fs.names(wide(program_dir));
    std::vector<std::u16string> expected = before;
    if (c.result == Fault::none) expected.push_back(u"romList.lch");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(fs.contents(folder + wide(c.fav_name)), old_fav);
  }
}

// Files only, found in any letter case, rewritten under their own names.
TEST_F(Merge, OldFilesAreFilesOfAnyCaseRewrittenUnderTheirNames) {
  // The folder has exactly the default name, so a lookup that did not check the kind would take it
  // for the old list and miss ROMLIST.LCH.
  fs.add_folder(in_program_dir("romList.lch"));
  fs.add_file(in_program_dir("ROMLIST.LCH"), list_file({{26, "R\\ZAP.ROM", 1, "Zap"}}));
  fs.add_file(in_program_dir("vrax.fav"), testing::favourites_file({}, {{"R\\ZAP.ROM", 1, 26, 3, "x"}}));
  add("R\\ZAP.ROM", "zap.rom");

  ASSERT_EQ(run(), Fault::none);
  EXPECT_EQ(fields(report), (std::vector<int>{0, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0}));
  EXPECT_EQ(fs.kind(in_program_dir("romList.lch")), PathKind::directory);
  EXPECT_EQ(file("ROMLIST.LCH"), list_file({{26, "R\\ZAP.ROM", 1, "Zap"}}));
  // The favourite is brought in line with the new list: Zap is the only line of section 26, so its
  // position goes from 3 to 0, and the stale name "x" becomes "Zap".
  EXPECT_EQ(file("vrax.fav"), testing::favourites_file({}, {{"R\\ZAP.ROM", 1, 26, 0, "Zap"}}));
  EXPECT_EQ(sorted_names(), (std::vector<std::u16string>{u"ROMLIST.LCH", u"ROMLIST.LCH.bak", u"romList.lch",
                                                          u"vrax.fav", u"vrax.fav.bak"}));
}

// Found by its 8.3 name, a list whose long name is not ASCII is rewritten
// under that long name as the file system spells it, not under its
// Windows-1252 form.
TEST_F(Merge, ListFoundByItsShortNameIsRewrittenUnderItsOwnLongName) {
  // The star has no Windows-1252 code, so a round trip through that encoding could not give this
  // name back. The test passes only if the UTF-16 name from the folder listing is kept up to the
  // write.
  const std::u16string name = u"R\u00f6mlist \u2605.lch";
  fs.add_file(wide(PROGRAM_DIR) + u"/" + name, list_file({}), "ROMLIST.LCH");
  add("R\\ZAP.ROM", "zap.rom");

  ASSERT_EQ(run(), Fault::none);
  EXPECT_EQ(fs.contents(wide(PROGRAM_DIR) + u"/" + name),
            list_file({{26, "R\\ZAP.ROM", 1, "zap.rom"}}));
  EXPECT_EQ(sorted_names(), (std::vector<std::u16string>{name, name + u".bak"}));
}

// Without a listing of the program folder no old file is read; the list is
// written under its default name and the favourites are left alone.
TEST_F(Merge, UnlistableProgramFolderReadsNoOldFile) {
  const std::string favourites = testing::favourites_file({}, {{"R\\ZAP.ROM", 1, 26, 0, "x"}});
  fs.add_file(in_program_dir("romList.lch"), list_file({{26, "R\\ZAP.ROM", 1, "Zap"}}));
  fs.add_file(in_program_dir("VRAX.FAV"), favourites);
  // Only listing the folder fails; the files in it could still be opened. The old names are lost
  // because no file is looked for without a listing.
  fs.fail(Op::list, wide(PROGRAM_DIR));
  add("R\\ZAP.ROM", "zap.rom");

  ASSERT_EQ(run(), Fault::none);
  // The image counts as new and takes the scanned "zap.rom" instead of the old "Zap", and both
  // favourites figures stay 0.
  EXPECT_EQ(fields(report), (std::vector<int>{0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0}));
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
  for (const std::optional<bool> answer : {std::optional<bool>(false), std::optional<bool>(true),
                                           std::optional<bool>()}) {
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
      request.confirm_losing_unreadable_names = [&](const std::string& file, const std::string& reason) {
        asked.push_back(file + " | " + reason);
        return *answer;
      };
    CollectedLog lines;
    BuildReport figures;
    const auto folder = card.open_folder(wide(PROGRAM_DIR));
    const Fault result =
        merge_and_write(request, scanned, lines.sink(), figures, card, **folder).fault();
    EXPECT_EQ(asked, answer ? std::vector<std::string>{path + " | " + why} : std::vector<std::string>{});
    if (answer == false) {
      EXPECT_EQ(result, Fault::unreadable);
      EXPECT_EQ(lines.lines, std::vector<std::string>{"nothing written: the names in this file cannot be read (" +
                                                      why + "): " + path});
      EXPECT_EQ(card.contents(in_program_dir("ROMLIST.LCH")), old);
      EXPECT_EQ(card.contents(in_program_dir("ROMLIST.LCH.bak")), "an older backup");
      EXPECT_TRUE(card.changes().empty());
    } else {
      EXPECT_EQ(result, Fault::none);
      EXPECT_EQ(lines.lines, std::vector<std::string>{"existing romList.lch ignored (unreadable)"});
      EXPECT_EQ(lines.subjects[0].path, path);
      EXPECT_EQ(lines.subjects[0].reason, why);
      EXPECT_EQ(figures.new_count, 1);
      EXPECT_EQ(card.contents(in_program_dir("ROMLIST.LCH")), list_file({{26, "R\\ZAP.ROM", 1, "zap.rom"}}));
      EXPECT_EQ(card.contents(in_program_dir("ROMLIST.LCH.bak")), old);
      EXPECT_FALSE(card.contents(in_program_dir("romList.lch")));
    }
  }
}

// One run at a time: while another holds the card nothing is read or
// written; a preview, which writes nothing, does not wait.
TEST_F(Merge, ACardThatAnotherRunHoldsIsLeftAlone) {
  fs.add_file(in_program_dir("romList.lch"), list_file({{26, "R\\ZAP.ROM", 1, "Zap"}}));
  add("R\\ZAP.ROM", "zap.rom");
  // The test takes the lock that a run takes, under the same name and on the same folder. `other`
  // has to stay alive until reset(), or the lock would be gone before run() is tried.
  auto other = fs.lock_folder(wide(PROGRAM_DIR), u"quorbel-card", 0);
  ASSERT_TRUE(other);
  EXPECT_EQ(run(), Fault::busy);
  EXPECT_EQ(log.lines, std::vector<std::string>{"another run is writing this card: " + native(PROGRAM_DIR)});
  EXPECT_EQ(log.subjects[0].kind, LogKind::card_busy);
  // The lock is taken before the old files are read and not just before writing; names read
  // earlier could be outdated by the time the other run ends.
  EXPECT_EQ(fs.calls(Op::open_read), 0);
  EXPECT_TRUE(fs.changes().empty());
  request.opt_preview = 1;
  EXPECT_EQ(run(), Fault::none);
  request.opt_preview = 0;
  other->reset();
  EXPECT_EQ(run(), Fault::none);
  EXPECT_EQ(report.list_written, 1);
}

// What an interrupted replacement leaves broken, the next run puts back by
// itself from the ".tmp" or the ".bak", and says so; the list it then
// writes keeps the names of the list put back.
struct RestoreCase {
  // For the three files nullopt means that none is put on the card, which is a different case from
  // a file that is there but cut short.
  const char* name;
  std::optional<std::string> list, temporary, backup;
  const char* restored_from;  // null: nothing put back
  Fault result;
};

void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }

class Restore : public Merge, public ::testing::WithParamInterface<RestoreCase> {};

// The two lists differ only in the name, so the name found after the run tells which file it came
// from. CUT lacks the last byte and must stay below TYPED, since it is computed from it at
// start-up.
const std::string TYPED = list_file({{26, "R\\ZAP.ROM", 1, "Typed"}});
const std::string OLDER = list_file({{26, "R\\ZAP.ROM", 1, "Older"}});
const std::string CUT = TYPED.substr(0, TYPED.size() - 1);

TEST_P(Restore, PutsBackWhatAnInterruptedRunLeftBroken) {
  const RestoreCase& c = GetParam();
  if (c.list) fs.add_file(in_program_dir("romList.lch"), *c.list);
  if (c.temporary) fs.add_file(in_program_dir("romList.lch.tmp"), *c.temporary);
  if (c.backup) fs.add_file(in_program_dir("romList.lch.bak"), *c.backup);
  add("R\\ZAP.ROM", "zap.rom");
  // Answering No turns any list still unreadable after the restoring step into Fault::unreadable.
  // A case that ends with none was therefore repaired without a question, or needed no repair.
  request.confirm_losing_unreadable_names = [](const std::string&, const std::string&) { return false; };
  EXPECT_EQ(run(), c.result);
  const bool restored = c.restored_from != nullptr;
  const std::string line = restored ? std::string("restored from romList.lch") + c.restored_from +
                                          " (an earlier run was cut off): " +
                                          native(std::string(PROGRAM_DIR) + "/romList.lch")
                                    : std::string();
  // The restoring has to be the first thing logged, ahead of anything the merge says about the
  // list it then reads.
  EXPECT_EQ(!log.lines.empty() && log.lines[0] == line, restored) << (log.lines.empty() ? "" : log.lines[0]);
  if (c.result == Fault::none && restored) {
    const std::string kept_name = std::string(c.restored_from) == ".tmp" ? "Typed" : "Older";
    // The terminator is part of the search, so the name must end there and a longer one that
    // begins the same way does not match.
    EXPECT_NE(file("romList.lch").value_or("").find(kept_name + '\0'), std::string::npos);
    // The list put back is then replaced like any old list and becomes the new backup. After a
    // restore from ".tmp" the ".bak" thus changes from OLDER to TYPED.
    EXPECT_EQ(file("romList.lch.bak"), std::string(c.restored_from) == ".tmp" ? TYPED : OLDER);
  }
  // This holds for every case, also for the sound list that starts with a ".tmp" beside it: the
  // leftover is gone after the run and its name "Older" is not restored.
  EXPECT_FALSE(file("romList.lch.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Restore,
    ::testing::Values(
        RestoreCase{"emptied_list_from_tmp", "", TYPED, OLDER, ".tmp", Fault::none},
        RestoreCase{"missing_list_from_tmp", std::nullopt, TYPED, OLDER, ".tmp", Fault::none},
        RestoreCase{"cut_list_from_tmp", CUT, TYPED, OLDER, ".tmp", Fault::none},
        RestoreCase{"emptied_list_from_bak", "", std::nullopt, OLDER, ".bak", Fault::none},
        RestoreCase{"emptied_list_cut_tmp_from_bak", "", CUT, OLDER, ".bak", Fault::none},
        // A cut list beside no complete ".tmp" is no interrupted replacement: asked about.
        RestoreCase{"cut_list_is_asked_about", CUT, std::nullopt, OLDER, nullptr, Fault::unreadable},
        RestoreCase{"sound_list_stays", TYPED, OLDER, OLDER, nullptr, Fault::none}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that would remove every line of the old list asks first; No keeps
// the old list and its backup as they are.
class EmptyingGuard : public Merge {
 protected:
  // Three lines for two images, both absent from the scan unless a test adds them, so by default
  // the merge would drop the whole list. The text in the backup shows later whether it was
  // overwritten.
  EmptyingGuard() {
    old = list_file({{7, "R\\GONE1.ROM", 1, "Typed one"}, {7, "R\\GONE2.ROM", 1, "Typed two"},
                     {20, "R\\GONE1.ROM", 1, "Typed one"}});
    fs.add_file(in_program_dir("romList.lch"), old);
    fs.add_file(in_program_dir("romList.lch.bak"), "an older backup");
    // The callback records each question with its line count and returns `answer`, which a test
    // may change up to the moment it calls run().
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
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "would remove from list: R\\GONE1.ROM", "would remove from list: R\\GONE2.ROM",
                           "nothing written: the run would remove every line of romList.lch (3 in all)"}));
  EXPECT_EQ(log.subjects.back().kind, LogKind::nothing_written);
  EXPECT_EQ(log.subjects.back().path, "romList.lch");
  EXPECT_EQ(fields(report), (std::vector<int>{0, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(file("romList.lch"), old);
  EXPECT_EQ(file("romList.lch.bak"), "an older backup");
  EXPECT_EQ(fs.calls(Op::write_open), 0);
}

TEST_F(EmptyingGuard, YesWritesAsWithoutTheQuestion) {
  answer = true;
  EXPECT_EQ(run(), Fault::none);  // an empty table: the list of no line at all
  EXPECT_EQ(asked, std::vector<int>{3});
  EXPECT_EQ(report.list_written, 1);
  EXPECT_EQ(file("romList.lch"), list_file({}));
  // After a Yes the old list replaces the earlier backup, so the names can still be recovered from
  // the ".bak".
  EXPECT_EQ(file("romList.lch.bak"), old);
}

// A preview asks nobody and writes nothing, but says that the same run for
// real would stop; where a real run would go on it says nothing of the kind.
TEST_F(EmptyingGuard, PreviewSaysWhereARealRunWouldStop) {
  request.opt_preview = 1;
  add("R\\NEW.ROM", "New");
  EXPECT_EQ(run(), Fault::none);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(log.lines.back(),
            "a real run would stop here: the run would remove every line of romList.lch (3 in all)");
  EXPECT_EQ(log.subjects.back().kind, LogKind::would_stop);
  EXPECT_EQ(log.subjects.back().path, "romList.lch");
  EXPECT_EQ(log.subjects.back().reason, "the run would remove every line of romList.lch (3 in all)");
  EXPECT_EQ(fs.calls(Op::write_open), 0);

  for (const bool keeps_a_line : {false, true}) {
    SCOPED_TRACE(keeps_a_line);
    // The log and the report carry over from run to run in the fixture. Without clearing them the
    // would_stop subject of the first preview would be found again below.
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

// The situations in which the question about losing every line must not come up, although the
// fixture's callback is set and would answer No.
enum class NoLoss { one_line_kept, preview, old_list_not_merged, old_list_of_no_line, unreadable };

class EmptyingGuardQuiet : public EmptyingGuard, public ::testing::WithParamInterface<NoLoss> {};

TEST_P(EmptyingGuardQuiet, IsNotAskedWhereNoTypedNameIsLost) {
  switch (GetParam()) {
    // One surviving line is enough: GONE2.ROM stays, and only GONE1.ROM is removed.
    case NoLoss::one_line_kept: add("R\\GONE2.ROM", "x"); break;
    case NoLoss::preview: request.opt_preview = 1; break;
    case NoLoss::old_list_not_merged:
      request.opt_update_list = 0;
      add("R\\GONE2.ROM", "x");
      break;
    case NoLoss::old_list_of_no_line: fs.add_file(in_program_dir("romList.lch"), list_file({})); break;
    // Adding the file again replaces the fixture's list. No line can be counted in it, and the
    // callback for unreadable names is not set, so the run goes on and replaces it.
    case NoLoss::unreadable: fs.add_file(in_program_dir("romList.lch"), "damaged"); break;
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
