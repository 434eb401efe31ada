#include "list_builder/build_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "dat/dat_names.h"
#include "formats/romlist_format.h"
#include "list_builder/tidy_name_rule.h"
#include "scan/dir_listing.h"
#include "support/memory_file_system.h"
#include "support/run_test_files.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

namespace stdfs = std::filesystem;
using testing::CollectedLog;
using testing::counts;
using testing::list_file;
using testing::MemoryFileSystem;
using testing::native;
using testing::TempFolder;
using Op = MemoryFileSystem::Op;

// 16 bytes with the signature at 0: 1 KiB.
const std::string IMAGE = std::string("AB") + std::string(14, '\0');

const BuildReport ALL_ZERO;

// The window's defaults: every option but Preview.
BuildRequest request_for(std::string_view program_dir, std::string_view subpath) {
  BuildRequest request;
  request.program_dir = program_dir;
  request.scan_subpath = subpath;
  return request;
}

std::string utf8(const stdfs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Every file and folder below root, with the bytes of each file.
std::map<std::string, std::string> snapshot(const stdfs::path& root) {
  std::map<std::string, std::string> all;
  for (const auto& item : stdfs::recursive_directory_iterator(root))
    all[utf8(stdfs::relative(item.path(), root))] =
        item.is_directory() ? "<folder>" : testing::read_file(item.path());
  return all;
}

// The names in a folder, exactly as the file system spells them.
std::vector<std::string> names_in(const stdfs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : stdfs::directory_iterator(folder))
    names.push_back(utf8(item.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// Whole runs in a real program folder.
class RealFolderRun : public ::testing::Test {
 protected:
  Fault run(const BuildRequest& request) {
    return build_rom_list(request, report, log.sink(), nullptr, os_file_system()).fault();
  }
  BuildRequest request(std::string_view subpath = "ROMS") const {
    return request_for(utf8(dir.path()), subpath);
  }
  void add_roms() {
    dir.write("ROMS/zap.rom", IMAGE);
    dir.write("ROMS/aaa.rom", IMAGE);
    dir.write("ROMS/SUB/alpha.rom", IMAGE);
  }
  std::string file(std::string_view relative) const {
    return testing::read_file(dir.path() / relative);
  }
  bool exists(std::string_view relative) const { return stdfs::exists(dir.path() / relative); }

  TempFolder dir;
  CollectedLog log;
  BuildReport report;
};

// The list of add_roms() as the scan names them. Section A holds the image
// of ROMS before the one of ROMS\SUB, whatever order the folders list in.
const std::string SCANNED_LIST = list_file({{1, "ROMS\\AAA.ROM", 1, "aaa.rom"},
                                            {1, "ROMS\\SUB\\ALPHA.ROM", 1, "alpha.rom"},
                                            {26, "ROMS\\ZAP.ROM", 1, "zap.rom"}});

TEST_F(RealFolderRun, FirstRunWritesEveryImageAsNewAndCreatesNoFavourites) {
  add_roms();
  dir.write("ROMS/bad.rom", "XX not an image");
  dir.write("ROMS/readme.txt", "x");

  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(counts(report), counts({.roms_found = 3,
                                    .list_entries = 3,
                                    .new_count = 3,
                                    .rejected_count = 1,
                                    .list_written = true}));
  EXPECT_EQ(log.lines, std::vector<std::string>{"rejected (no AB signature): ROMS\\bad.rom"});
  EXPECT_EQ(file("romList.lch"), SCANNED_LIST);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"QUORBEL.REC", "ROMS", "romList.lch"}));
}

TEST_F(RealFolderRun, EmptySubpathScansTheProgramFolderItself) {
  dir.write("zap.rom", IMAGE);

  ASSERT_EQ(run(request("")), Fault::none);
  EXPECT_EQ(file("romList.lch"), list_file({{26, "ZAP.ROM", 1, "zap.rom"}}));
}

// The card after a first run: one image since gone, one renamed in the list,
// and favourites at the old places.
class SecondRun : public RealFolderRun {
 protected:
  void SetUp() override {
    add_roms();  // aaa.rom is new
    dir.write("romList.lch", OLD_LIST);
    dir.write("VRAX.FAV", OLD_FAVOURITES);
  }

  const std::string OLD_LIST = list_file({{1, "ROMS\\SUB\\ALPHA.ROM", 1, "Alpha"},
                                          {7, "ROMS\\GONE.ROM", 4, "Gone"},
                                          {11, "ROMS\\ZAP.ROM", 1, "King's Zap"},
                                          {26, "ROMS\\ZAP.ROM", 1, "King's Zap"}});
  const std::string OLD_FAVOURITES = testing::favourites_file(
      {1, 0, "ROMS\\SUB\\ALPHA.ROM", 7}, {{"ROMS\\ZAP.ROM", 9, 11, 5, "Old zap", 0x2A},
                                          {"ROMS\\GONE.ROM", 4, 7, 0, "Gone"},
                                          {"ROMS\\SUB\\ALPHA.ROM", 1, 1, 0, "Alpha"}});
  // What the run finds: one image new, one gone, two kept; written unless a
  // preview.
  static std::string expected_counts(bool written) {
    return counts({.roms_found = 3,
                   .list_entries = 4,
                   .new_count = 1,
                   .removed_count = 1,
                   .kept_count = 2,
                   .fav_kept = 2,
                   .fav_removed = 1,
                   .list_written = written,
                   .fav_written = written});
  }
  // Without a record, a line gone beside a new image may be a rename: said.
  const std::vector<std::string> LOG = {
      "QUORBEL.REC not found: renamed and moved images keep their names from the next run",
      "removed from list: ROMS\\GONE.ROM"};
};

TEST_F(SecondRun, KeepsNamesDropsGoneImagesAndMovesFavourites) {
  ASSERT_EQ(run(request()), Fault::none);

  EXPECT_EQ(counts(report), expected_counts(true));
  EXPECT_EQ(log.lines, LOG);
  // The renamed image keeps its name, and with it its section K; its file
  // name puts it under Z too. ALPHA moves down behind the new image of ROMS.
  EXPECT_EQ(file("romList.lch"), list_file({{1, "ROMS\\AAA.ROM", 1, "aaa.rom"},
                                            {1, "ROMS\\SUB\\ALPHA.ROM", 1, "Alpha"},
                                            {11, "ROMS\\ZAP.ROM", 1, "King's Zap"},
                                            {26, "ROMS\\ZAP.ROM", 1, "King's Zap"}}));
  EXPECT_EQ(file("VRAX.FAV"),
            testing::favourites_file({1, 1, "ROMS\\SUB\\ALPHA.ROM", 7},
                                     {{"ROMS\\ZAP.ROM", 1, 11, 0, "King's Zap", 0x2A},
                                      {"ROMS\\SUB\\ALPHA.ROM", 1, 1, 1, "Alpha"}}));
  EXPECT_EQ(file("romList.lch.bak"), OLD_LIST);
  EXPECT_EQ(file("VRAX.FAV.bak"), OLD_FAVOURITES);
  EXPECT_FALSE(exists("romList.lch.tmp"));
  EXPECT_FALSE(exists("VRAX.FAV.tmp"));
}

TEST_F(SecondRun, PreviewWritesNothingYetReportsWhatAWriteWould) {
  const auto before = snapshot(dir.path());
  BuildRequest preview = request();
  preview.opt_preview = 1;

  ASSERT_EQ(run(preview), Fault::none);
  EXPECT_EQ(snapshot(dir.path()), before);
  EXPECT_EQ(counts(report), expected_counts(false));
  EXPECT_EQ(log.lines, LOG);

  log.lines.clear();
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(counts(report), expected_counts(true));
  EXPECT_EQ(log.lines, LOG);
}

TEST_F(SecondRun, CancelAtOnceNeitherReadsNorWritesTheOldFiles) {
  const auto before = snapshot(dir.path());
  const Fault result = build_rom_list(
                           request(), report, log.sink(), [] { return true; }, os_file_system())
                           .fault();
  EXPECT_EQ(result, Fault::cancelled);
  EXPECT_EQ(log.lines, std::vector<std::string>{"cancelled"});
  EXPECT_EQ(counts(report), counts(ALL_ZERO));
  EXPECT_EQ(snapshot(dir.path()), before);
}

// A card after a first run: three images of their own sizes and times, the
// list and its record, and a favourite of zap.rom.
class RecordRun : public RealFolderRun {
 protected:
  void SetUp() override {
    put("ROMS/zap.rom", 1, 0);
    put("ROMS/knight.rom", 2, 2);
    put("ROMS/SUB/alpha.rom", 3, 4);
    ASSERT_EQ(run(request()), Fault::none);
    ASSERT_TRUE(exists("QUORBEL.REC"));
    dir.write("VRAX.FAV", testing::favourites_file({}, {{"ROMS\\ZAP.ROM", 1, 26, 0, "zap.rom"}}));
    log.lines.clear();
  }
  // An image of `kib` KiB last changed `seconds` after a moment of 2020.
  void put(const std::string& relative, int kib, int seconds) {
    dir.write(relative, std::string("AB") + std::string(1024 * kib - 2, '\0'));
    stdfs::last_write_time(dir.path() / relative, when(seconds));
  }
  static stdfs::file_time_type when(int seconds) {
    return std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds{std::chrono::seconds(1577934246 + seconds)});
  }
  void rename(const std::string& from, const std::string& to) {
    stdfs::create_directories((dir.path() / to).parent_path());
    stdfs::rename(dir.path() / from, dir.path() / to);
  }
};

TEST_F(RecordRun, RenamedAndMovedImagesKeepTheirNamesAndFavourites) {
  rename("ROMS/zap.rom", "ROMS/zip.rom");
  rename("ROMS/SUB/alpha.rom", "ROMS/OTHER/alpha.rom");
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(counts(report), counts({.roms_found = 3,
                                    .list_entries = 3,
                                    .kept_count = 1,
                                    .followed_count = 2,
                                    .fav_kept = 1,
                                    .list_written = 1,
                                    .fav_written = 1}));
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "kept with its file: alpha.rom: ROMS\\SUB\\ALPHA.ROM \u2192 ROMS\\OTHER\\ALPHA.ROM",
                "kept with its file: zap.rom: ROMS\\ZAP.ROM \u2192 ROMS\\ZIP.ROM"}));
  // The old names stand, under the new paths; the favourite went along.
  EXPECT_EQ(file("romList.lch"), list_file({{1, "ROMS\\OTHER\\ALPHA.ROM", 3, "alpha.rom"},
                                            {11, "ROMS\\KNIGHT.ROM", 2, "knight.rom"},
                                            {26, "ROMS\\ZIP.ROM", 1, "zap.rom"}}));
  EXPECT_EQ(file("VRAX.FAV"),
            testing::favourites_file({}, {{"ROMS\\ZIP.ROM", 1, 26, 0, "zap.rom"}}));

  // The record followed them: a run after changes nothing.
  log.lines.clear();
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(log.lines, std::vector<std::string>{});
  EXPECT_EQ(report.kept_count, 3);
}

TEST_F(RecordRun, ARecordThatWouldNotChangeIsNotWrittenAgain) {
  const std::string before = file("QUORBEL.REC");
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(file("QUORBEL.REC"), before);
  EXPECT_FALSE(exists("QUORBEL.REC.bak"));  // only the list, written again, has its ".bak"
  EXPECT_TRUE(exists("romList.lch.bak"));
}

// Lines that would not change in a record that is not whole: written whole.
TEST_F(RecordRun, ARecordDamagedOnlyInItsChecksumIsWrittenAgain) {
  const std::string before = file("QUORBEL.REC");
  std::string damaged = before;
  damaged.back() ^= 0x01;
  dir.write("QUORBEL.REC", damaged);
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(file("QUORBEL.REC"), before);
  EXPECT_EQ(file("QUORBEL.REC.bak"), damaged);
}

TEST_F(RecordRun, TheSameLongNameInOtherCapitalsAndOfAnotherSizeIsTheImageChanged) {
  stdfs::remove(dir.path() / "ROMS/zap.rom");
  put("ROMS/ZAP.ROM", 4, 10);  // a patched dump, its name in capitals
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(counts(report), counts({.roms_found = 3,
                                    .list_entries = 3,
                                    .kept_count = 3,
                                    .fav_kept = 1,
                                    .list_written = 1,
                                    .fav_written = 1}));
  EXPECT_EQ(log.lines, std::vector<std::string>{
                           "same file, size changed: ROMS\\ZAP.ROM: 1024 \u2192 4096 bytes"});
}

TEST_F(RecordRun, AListEditedByHandKeepsItsNamesAndTheNextRunRecordsThem) {
  // Another program renamed ZAP's line; then the image was renamed.
  dir.write("romList.lch", list_file({{1, "ROMS\\SUB\\ALPHA.ROM", 3, "alpha.rom"},
                                      {11, "ROMS\\KNIGHT.ROM", 2, "knight.rom"},
                                      {26, "ROMS\\ZAP.ROM", 1, "Zap typed"}}));
  rename("ROMS/zap.rom", "ROMS/zip.rom");
  ASSERT_EQ(run(request()), Fault::none);
  // Its record line does not speak for it: that line is judged by its path alone.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "QUORBEL.REC: 1 line ignored, the list's line changed by another program",
                "removed from list: ROMS\\ZAP.ROM"}));
  EXPECT_EQ(report.new_count, 1);
  EXPECT_EQ(report.fav_removed, 1);

  log.lines.clear();
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

TEST_F(RecordRun, WithoutAnOldListTheRecordIsNotSpokenOfAndMadeAfresh) {
  stdfs::remove(dir.path() / "romList.lch");
  const std::string before = file("QUORBEL.REC");
  rename("ROMS/zap.rom", "ROMS/zip.rom");
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(log.lines, std::vector<std::string>{});
  EXPECT_EQ(report.new_count, 3);
  EXPECT_NE(file("QUORBEL.REC"), before);
}

TEST_F(RecordRun, ADamagedRecordIsSaidOnceAndMadeAfresh) {
  std::string record = file("QUORBEL.REC");
  record[record.size() / 2] ^= 0x55;
  dir.write("QUORBEL.REC", record);
  rename("ROMS/zap.rom", "ROMS/zip.rom");
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "QUORBEL.REC ignored (damaged: its checksum does not match): renamed and "
                "moved images keep their names from the next run",
                "removed from list: ROMS\\ZAP.ROM"}));
  EXPECT_EQ(report.followed_count, 0);

  rename("ROMS/zip.rom", "ROMS/zop.rom");
  log.lines.clear();
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(log.lines, std::vector<std::string>{
                           "kept with its file: zip.rom: ROMS\\ZIP.ROM \u2192 ROMS\\ZOP.ROM"});
}

// The exact bytes of the one-entry list: a 32 KiB image that the old list
// names "Zap", in section Z only.
TEST_F(RealFolderRun, OneEntryListIsLaidOutToTheByte) {
  dir.write("ROMS/zap.rom", std::string("AB") + std::string(32768 - 2, '\0'));
  dir.write("romList.lch", list_file({{26, "ROMS\\ZAP.ROM", 7, "Zap"}}));
  ASSERT_EQ(run(request()), Fault::none);

  std::string expected(266, '\0');
  std::memcpy(expected.data(), "Korvaden Rom File List  Data Ver 1.0 by Zendrawkiln 2013", 56);
  std::memset(expected.data() + 56, '-', 5);
  expected[64] = 1;    // lines
  expected[118] = 1;   // lines of section 26
  expected[224] = 4;   // name bytes of section 26
  expected[228] = 32;  // KiB
  std::memcpy(expected.data() + 230, "ROMS\\ZAP.ROM", 12);
  std::memcpy(expected.data() + 262, "Zap", 3);
  EXPECT_EQ(file("romList.lch"), expected);
}

struct UnusedOldListCase {
  const char* name;
  std::string old_list;
  int update_list;
  std::vector<std::string> log;
};

void PrintTo(const UnusedOldListCase& c, std::ostream* os) { *os << c.name; }

class UnusedOldList : public RealFolderRun,
                      public ::testing::WithParamInterface<UnusedOldListCase> {};

// Without an old list to merge, every image counts as new under its scanned
// name, and the old file is still replaced (and kept as the backup).
TEST_P(UnusedOldList, CountsEverythingAsNewAndReplacesTheFile) {
  add_roms();
  dir.write("romList.lch", GetParam().old_list);
  BuildRequest r = request();
  r.opt_update_list = GetParam().update_list;

  ASSERT_EQ(run(r), Fault::none);
  EXPECT_EQ(counts(report),
            counts({.roms_found = 3, .list_entries = 3, .new_count = 3, .list_written = true}));
  EXPECT_EQ(log.lines, GetParam().log);
  EXPECT_EQ(file("romList.lch"), SCANNED_LIST);
  EXPECT_EQ(file("romList.lch.bak"), GetParam().old_list);
}

const std::string RENAMED_LIST =
    list_file({{11, "ROMS\\ZAP.ROM", 1, "King's Zap"}, {7, "ROMS\\GONE.ROM", 1, "Gone"}});
const std::vector<std::string> UNREADABLE = {"existing romList.lch ignored (unreadable)"};

INSTANTIATE_TEST_SUITE_P(
    , UnusedOldList,
    ::testing::Values(UnusedOldListCase{"UpdateListClear", RENAMED_LIST, 0, {}},
                      UnusedOldListCase{"ForeignHeader",
                                        "Korvaden Rom Data File" + std::string(278, '\0'), 1,
                                        UNREADABLE},
                      // The line count promises more lines than the file holds.
                      UnusedOldListCase{"Truncated", RENAMED_LIST.substr(0, 240), 1, UNREADABLE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealFolderRun, ListSpelledInCapitalsIsRewrittenUnderThatName) {
  add_roms();
  const std::string old = list_file({{26, "ROMS\\ZAP.ROM", 1, "Zap"}});
  dir.write("ROMLIST.LCH", old);

  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(report.kept_count, 1);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"QUORBEL.REC", "ROMLIST.LCH", "ROMLIST.LCH.bak", "ROMS"}));
  EXPECT_EQ(file("ROMLIST.LCH.bak"), old);
}

// A folder of the list's name is no list: it is not read, and the list
// cannot be written over it.
TEST_F(RealFolderRun, FolderNamedLikeTheListIsNeitherReadNorReplaced) {
  add_roms();
  dir.write("romList.lch/keep.txt", "kept");
  const BuildRequest r = request();

  EXPECT_EQ(run(r), Fault::not_written);
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"cannot write " + std::string(r.program_dir) +
                                     static_cast<char>(native_separator()) + "romList.lch"});
  EXPECT_EQ(counts(report), counts({.roms_found = 3, .list_entries = 3, .new_count = 3}));
  EXPECT_EQ(file("romList.lch/keep.txt"), "kept");
}

// Two folders whose names are both "????" in Windows-1252. Each is reached by
// its own name only, whatever order the folders list in; where the file system
// gives them no 8.3 name the run ends there, and says which folder.
TEST_F(RealFolderRun, FolderNamesOutsideWindows1252ResolveToTheirOwnFolder) {
  const std::string games = "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B";  // Igry
  const std::string demo = "\xD0\x94\xD0\xB5\xD0\xBC\xD0\xBE";   // Demo
  dir.write("ROMS/" + demo + "/demo.rom", IMAGE);
  dir.write("ROMS/" + games + "/igra.rom", IMAGE);
  DirListing listing;
  ASSERT_TRUE(list_folder(dir.native("ROMS"), listing, os_file_system()));

  const struct {
    std::string folder;
    int section;
    const char* rom;
  } cases[] = {{games, 9, "igra.rom"}, {demo, 4, "demo.rom"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rom);
    log.lines.clear();
    // Each run on its own: a list left by the other would keep its line.
    stdfs::remove(dir.path() / "romList.lch");
    const auto entry = std::find_if(listing.entries.begin(), listing.entries.end(),
                                    [&](const DirEntry& e) { return e.name == c.folder; });
    ASSERT_NE(entry, listing.entries.end());
    const std::string short_name = entry->short_name;
    if (short_name.empty()) {
      EXPECT_EQ(run(request("ROMS/" + c.folder)), Fault::not_found);
      EXPECT_EQ(log.lines, std::vector<std::string>{"folder has no 8.3 name: " + c.folder});
      continue;
    }
    std::string short_rom = c.rom;
    to_upper_inplace(short_rom.data());
    ASSERT_EQ(run(request("ROMS/" + c.folder)), Fault::none);
    EXPECT_EQ(file("romList.lch"),
              list_file({{c.section, "ROMS\\" + short_name + "\\" + short_rom, 1, c.rom}}));
  }
  // What both names become in Windows-1252 names neither folder.
  log.lines.clear();
  EXPECT_EQ(run(request("ROMS/????")), Fault::not_found);
  EXPECT_EQ(log.lines, std::vector<std::string>{"folder not found: ????"});
}

// Runs on a card in memory, for what a real folder cannot show.
class MemoryRun : public ::testing::Test {
 protected:
  MemoryRun() {
    fs.add_folder("/card");
    fs.add_file("/card/ROMS/zap.rom", IMAGE);
  }
  Fault run(const BuildRequest& request, const CancelCheck& cancel = {}) {
    return build_rom_list(request, report, log.sink(), cancel, fs).fault();
  }
  std::string list_path_of_first_line() const {
    const std::string list = fs.contents("/card/romList.lch").value_or("");
    return list.size() >= 262 ? std::string(list.c_str() + 230) : "<no list>";
  }

  MemoryFileSystem fs;
  CollectedLog log;
  BuildReport report;
};

// A line goes only when its image is gone: an image or folder that is there
// but cannot be read, and whatever lies outside the folder scanned, keeps its
// line with its typed name, and its favourite.
struct NotGoneCase {
  const char* name;
  std::string line_path;  // the old list's second line, a favourite too
  std::function<void(MemoryFileSystem&, BuildRequest&)> arrange;
  bool kept;
  std::vector<std::string> log;
};

void PrintTo(const NotGoneCase& c, std::ostream* os) { *os << c.name; }

class NotGone : public MemoryRun, public ::testing::WithParamInterface<NotGoneCase> {};

TEST_P(NotGone, KeepsTheLineOfAnImageThatIsThere) {
  const NotGoneCase& c = GetParam();
  fs.add_file("/card/romList.lch", list_file({{26, "ROMS\\ZAP.ROM", 1, "Zap typed"},
                                              {20, c.line_path, 3, "The typed name"}}));
  const std::string favourites = testing::favourites_file(
      {}, {{c.line_path, 3, 20, 0, "The typed name"}, {"ROMS\\ZAP.ROM", 1, 26, 0, "Zap typed"}});
  fs.add_file("/card/VRAX.FAV", favourites);
  BuildRequest request = request_for("/card", "ROMS");
  c.arrange(fs, request);

  ASSERT_EQ(run(request), Fault::none);
  EXPECT_EQ(log.lines, c.log);
  RomTable written;
  const std::string list = fs.contents("/card/romList.lch").value_or("");
  ASSERT_TRUE(
      read_rom_list(reinterpret_cast<const std::uint8_t*>(list.data()), list.size(), written));
  std::map<std::string, std::string> names;
  for (const RomEntry& e : written.entries) names[e.short_path] = e.display_name;
  std::map<std::string, std::string> expected = {{"ROMS\\ZAP.ROM", "Zap typed"}};
  if (c.kept) expected[c.line_path] = "The typed name";
  EXPECT_EQ(names, expected);
  EXPECT_EQ(report.removed_count, c.kept ? 0 : 1);
  EXPECT_EQ(report.unchecked_count, c.kept ? 1 : 0);
  EXPECT_EQ(report.fav_kept, c.kept ? 2 : 1);
  EXPECT_EQ(report.fav_removed, c.kept ? 0 : 1);
}

const std::string UNREAD_LINE =
    "kept as they are (not looked at): 1 line of ROMs that could not be read";
const std::string LOCKED_LINE =
    "rejected (cannot read: " + os_error_text(testing::MEMORY_FAILURE) + "): ROMS\\LOCKED.ROM";
const std::string OUTSIDE_LINE =
    "kept as they are (not looked at): 1 line outside the folder scanned";

INSTANTIATE_TEST_SUITE_P(
    , NotGone,
    ::testing::Values(NotGoneCase{"ImageCannotBeOpened",
                                  "ROMS\\LOCKED.ROM",
                                  [](MemoryFileSystem& fs, BuildRequest&) {
                                    fs.add_file("/card/ROMS/LOCKED.ROM", IMAGE);
                                    fs.fail(Op::open_read, "/card/ROMS/LOCKED.ROM");
                                  },
                                  true,
                                  {LOCKED_LINE, UNREAD_LINE}},
                      NotGoneCase{"ImageStatusUnknown",
                                  "ROMS\\LOCKED.ROM",
                                  [](MemoryFileSystem& fs, BuildRequest& request) {
                                    request.opt_check_signature = 0;
                                    fs.add_file("/card/ROMS/LOCKED.ROM", IMAGE);
                                    fs.fail(Op::kind, "/card/ROMS/LOCKED.ROM");
                                  },
                                  true,
                                  {LOCKED_LINE, UNREAD_LINE}},
                      NotGoneCase{"FolderCannotBeListed",
                                  "ROMS\\SUB\\S.ROM",
                                  [](MemoryFileSystem& fs, BuildRequest&) {
                                    fs.add_file("/card/ROMS/SUB/S.ROM", IMAGE);
                                    fs.fail(Op::list, "/card/ROMS/SUB");
                                  },
                                  true,
                                  {"cannot read folder (" + os_error_text(testing::MEMORY_FAILURE) +
                                       "): ROMS\\SUB",
                                   UNREAD_LINE}},
                      // An error partway through a folder leaves the rest of it unread.
                      NotGoneCase{"FolderListingEndsEarly",
                                  "ROMS\\SUB\\S.ROM",
                                  [](MemoryFileSystem& fs, BuildRequest&) {
                                    fs.add_file("/card/ROMS/SUB/readme.txt", "not a ROM");
                                    fs.add_file("/card/ROMS/SUB/S.ROM", IMAGE);
                                    fs.fail(Op::list_after, "/card/ROMS/SUB");
                                  },
                                  true,
                                  {"cannot read folder to its end (" +
                                       os_error_text(testing::MEMORY_FAILURE) + "): ROMS\\SUB",
                                   UNREAD_LINE}},
                      NotGoneCase{"OutsideTheFolderScanned",
                                  "OTHER\\X.ROM",
                                  [](MemoryFileSystem&, BuildRequest&) {},
                                  true,
                                  {OUTSIDE_LINE}},
                      NotGoneCase{"SubFolderNotEntered",
                                  "ROMS\\SUB\\S.ROM",
                                  [](MemoryFileSystem& fs, BuildRequest& request) {
                                    request.opt_subfolders = 0;
                                    fs.add_file("/card/ROMS/SUB/S.ROM", IMAGE);
                                  },
                                  true,
                                  {OUTSIDE_LINE}},
                      // Where the scan looked and found nothing, the image is gone.
                      NotGoneCase{"Gone",
                                  "ROMS\\GONE.ROM",
                                  [](MemoryFileSystem&, BuildRequest&) {},
                                  false,
                                  {"removed from list: ROMS\\GONE.ROM"}},
                      NotGoneCase{"FolderGone",
                                  "ROMS\\SUB\\S.ROM",
                                  [](MemoryFileSystem&, BuildRequest&) {},
                                  false,
                                  {"removed from list: ROMS\\SUB\\S.ROM"}},
                      // An image the scan read and refused leaves the list.
                      NotGoneCase{"NotAPlainFile",
                                  "ROMS\\PIPE.ROM",
                                  [](MemoryFileSystem& fs, BuildRequest&) {
                                    fs.add_special("/card/ROMS/PIPE.ROM");
                                  },
                                  false,
                                  {"rejected (not a regular file): ROMS\\PIPE.ROM",
                                   "removed from list: ROMS\\PIPE.ROM"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without opt_update_list the names go, but a run that would keep none of the
// old list's ROMs still asks first, and No leaves the list and the
// favourites as they are.
TEST_F(MemoryRun, WithoutUpdatingTheListTheGuardStillProtectsTheListAndFavourites) {
  fs.remove("/card/ROMS/zap.rom");
  const std::string old = list_file({{26, "ROMS\\ZAP.ROM", 1, "Zap typed"}});
  const std::string favourites =
      testing::favourites_file({}, {{"ROMS\\ZAP.ROM", 1, 26, 0, "Zap typed"}});
  fs.add_file("/card/romList.lch", old);
  fs.add_file("/card/VRAX.FAV", favourites);
  BuildRequest request = request_for("/card", "ROMS");
  request.opt_update_list = 0;
  std::vector<int> asked;
  request.confirm_removing_every_line = [&](int lines) {
    asked.push_back(lines);
    return false;
  };
  EXPECT_EQ(run(request), Fault::refused);
  EXPECT_EQ(asked, std::vector<int>{1});
  EXPECT_EQ(log.lines,
            std::vector<std::string>{
                "nothing written: the run would remove every line of romList.lch (1 in all)"});
  EXPECT_EQ(fs.contents("/card/romList.lch"), old);
  EXPECT_EQ(fs.contents("/card/VRAX.FAV"), favourites);
  EXPECT_EQ(fs.calls(Op::write_open), 0);

  // With one of its ROMs still there, the list is rebuilt without asking.
  fs.add_file("/card/ROMS/zap.rom", IMAGE);
  asked.clear();
  EXPECT_EQ(run(request), Fault::none);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(report.new_count, 1);
  EXPECT_EQ(report.kept_count, 0);
}

struct ResultCase {
  const char* name;
  const char* subpath;
  std::function<void(MemoryFileSystem&)> setup;
  CancelCheck cancel;
  Fault result;
  BuildReport report;
  std::vector<std::string> log;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultCode : public MemoryRun, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultCode, EndsWithItsLogLine) {
  const ResultCase& c = GetParam();
  if (c.setup) c.setup(fs);
  EXPECT_EQ(run(request_for("/card", c.subpath), c.cancel), c.result);
  EXPECT_EQ(counts(report), counts(c.report));
  EXPECT_EQ(log.lines, c.log);
}

// 32,768 images in 128 folders, each listed under its name (Z) and its 8.3
// name (A).
void add_too_many(MemoryFileSystem& fs) {
  char name[40];
  char alternate[16];
  for (int i = 0; i < 32768; ++i) {
    std::snprintf(name, sizeof name, "/card/BIG/F%03d/Zed %05d.rom", i / 256, i);
    std::snprintf(alternate, sizeof alternate, "A%07d.ROM", i);
    fs.add_file(std::string(name, name + std::strlen(name)), IMAGE, alternate);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , ResultCode,
    ::testing::Values(
        ResultCase{
            "Completed",
            "ROMS",
            nullptr,
            nullptr,
            Fault::none,
            BuildReport{.roms_found = 1, .list_entries = 1, .new_count = 1, .list_written = true},
            {}},
        ResultCase{"FolderNotFound",
                   "NOPE",
                   nullptr,
                   nullptr,
                   Fault::not_found,
                   ALL_ZERO,
                   {"folder not found: NOPE"}},
        ResultCase{"FolderWithout83Name",
                   "Long Folder Name",
                   [](MemoryFileSystem& fs) { fs.add_folder("/card/Long Folder Name"); },
                   nullptr,
                   Fault::not_found,
                   ALL_ZERO,
                   {"folder has no 8.3 name: Long Folder Name"}},
        // There, but it may not be read: said with why.
        ResultCase{"ProgramFolderUnreadable",
                   "ROMS",
                   [](MemoryFileSystem& fs) { fs.fail(Op::list, "/card"); },
                   nullptr,
                   Fault::unreadable,
                   ALL_ZERO,
                   {"cannot read folder (" + os_error_text(testing::MEMORY_FAILURE) + "): /card"}},
        ResultCase{"FolderOnTheWayUnreadable",
                   "ROMS/Jeux",
                   [](MemoryFileSystem& fs) {
                     fs.add_folder("/card/ROMS/Jeux");
                     fs.fail(Op::list, "/card/ROMS");
                   },
                   nullptr,
                   Fault::unreadable,
                   ALL_ZERO,
                   {"cannot read folder (" + os_error_text(testing::MEMORY_FAILURE) + "): ROMS"}},
        ResultCase{"Cancelled",
                   "ROMS",
                   nullptr,
                   [] { return true; },
                   Fault::cancelled,
                   ALL_ZERO,
                   {"cancelled"}},
        ResultCase{
            "TooManyEntries",
            "BIG",
            add_too_many,
            nullptr,
            Fault::too_many,
            BuildReport{
                .roms_found = 32768, .list_entries = 65536, .new_count = 32768, .warning_count = 4},
            {"WARNING: section A has 32768 ROMs (VRAX limit 255)",
             "WARNING: section A names use 458752 bytes (VRAX limit 10240)",
             "WARNING: section Z has 32768 ROMs (VRAX limit 255)",
             "WARNING: section Z names use 458752 bytes (VRAX limit 10240)", "too many entries"}},
        ResultCase{"WriteFailed",
                   "ROMS",
                   [](MemoryFileSystem& fs) { fs.fail(Op::write_open, "/card/romList.lch.tmp"); },
                   nullptr,
                   Fault::not_written,
                   BuildReport{.roms_found = 1, .list_entries = 1, .new_count = 1},
                   {"cannot write " + native("/card/romList.lch.tmp")}}),
    [](const auto& info) { return std::string(info.param.name); });

// New images take their tidy name, two that would meet keep the tag that
// tells them apart, and a name kept from the old list stays as it was, even
// the file name of a ROM that the old list already held.
TEST_F(MemoryRun, TidyNamesGoToNewImagesOnly) {
  fs.add_file("/card/ROMS/Metal Gear (1987)(Konami)[a].rom", IMAGE, "METALG~1.ROM");
  fs.add_file("/card/ROMS/Game X (1987)(Disk 1 of 2).rom", IMAGE, "GAMEX~1.ROM");
  fs.add_file("/card/ROMS/Game X (1987)(Disk 2 of 2).rom", IMAGE, "GAMEX~2.ROM");
  fs.add_file("/card/ROMS/Knight Lore (1984)(Ultimate).rom", IMAGE, "KNIGHT~1.ROM");
  fs.add_file("/card/ROMS/Aleste (1988)(JP)(v1.1).rom", IMAGE, "ALESTE~1.ROM");
  fs.add_file("/card/romList.lch",
              list_file({{11, "ROMS\\KNIGHT~1.ROM", 1, "Knight Lore (1984)(Ultimate).rom"},
                         {26, "ROMS\\ZAP.ROM", 1, "Zap typed"}}));
  BuildRequest request = request_for("/card", "ROMS");
  request.opt_short_initial = 0;
  request.opt_tidy_names = 1;
  request.tidy_keep_tags = KEEP_VERSION;

  ASSERT_EQ(run(request), Fault::none);
  EXPECT_EQ(counts(report), counts({.roms_found = 6,
                                    .list_entries = 6,
                                    .new_count = 4,
                                    .kept_count = 2,
                                    .list_written = true}));
  std::map<std::string, std::string> names;
  RomTable written;
  const std::string list = fs.contents("/card/romList.lch").value_or("");
  ASSERT_TRUE(
      read_rom_list(reinterpret_cast<const std::uint8_t*>(list.data()), list.size(), written));
  for (const RomEntry& entry : written.entries)
    names[std::string(short_path_of(entry))] = std::string(display_name_of(entry));
  EXPECT_EQ(names, (std::map<std::string, std::string>{
                       {"ROMS\\ALESTE~1.ROM", "Aleste (v1.1)"},
                       {"ROMS\\GAMEX~1.ROM", "Game X (Disk 1 of 2)"},
                       {"ROMS\\GAMEX~2.ROM", "Game X (Disk 2 of 2)"},
                       {"ROMS\\KNIGHT~1.ROM", "Knight Lore (1984)(Ultimate).rom"},
                       {"ROMS\\METALG~1.ROM", "Metal Gear"},
                       {"ROMS\\ZAP.ROM", "Zap typed"}}));

  // Without the option a run names them by their files, as always.
  fs.remove("/card/romList.lch");
  request.opt_tidy_names = 0;
  ASSERT_EQ(run(request), Fault::none);
  const std::string plain = fs.contents("/card/romList.lch").value_or("");
  EXPECT_NE(plain.find("Metal Gear (1987)(Konami)[a].rom"), std::string::npos);
}

TEST_F(MemoryRun, NullLogCallbackChangesNothingButTheLog) {
  fs.add_file("/card/ROMS/bad name.rom", IMAGE);  // rejected, with a log line
  MemoryFileSystem quiet;
  quiet.add_file("/card/ROMS/zap.rom", IMAGE);
  quiet.add_file("/card/ROMS/bad name.rom", IMAGE);
  const BuildRequest request = request_for("/card", "ROMS");

  ASSERT_EQ(run(request), Fault::none);
  BuildReport quiet_report;
  ASSERT_TRUE(build_rom_list(request, quiet_report, nullptr, nullptr, quiet).ok());
  EXPECT_EQ(counts(quiet_report), counts(report));
  EXPECT_EQ(quiet.contents("/card/romList.lch"), fs.contents("/card/romList.lch"));
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(MemoryRun, CancelledRunReportsTheScanAsItStood) {
  for (int i = 0; i < 100; ++i) {
    const std::string serial = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
    // Every eighth name is no 8.3 name and is rejected.
    fs.add_file("/card/MANY/" + (i % 8 == 0 ? "bad name " + serial : "G" + serial) + ".rom", IMAGE);
  }
  fs.add_file("/card/romList.lch", list_file({}));
  BuildRequest request = request_for("/card", "MANY");
  request.opt_check_signature = 0;  // no file is opened but the list, read before the scan

  // The cancel check answers no at its first call (before the 1st record) and
  // yes at its second (before the 65th): the images of the first 64 records stay.
  int calls = 0;
  EXPECT_EQ(run(request, [&calls] { return ++calls == 2; }), Fault::cancelled);
  EXPECT_EQ(counts(report), counts({.roms_found = 56, .rejected_count = 8}));
  EXPECT_EQ(log.lines.back(), "cancelled");
  EXPECT_EQ(fs.calls(Op::open_read), 1);
  EXPECT_EQ(fs.calls(Op::write_open), 0);
}

// The old list is read once, before the scan and after the restore step,
// also where a DAT names new images: the scan reads only the image that the
// old list does not name.
TEST_F(MemoryRun, TheOldListIsReadOnceAlsoWithADat) {
  fs.add_file("/card/romList.lch", list_file({{26, "ROMS\\ZAP.ROM", 1, "Typed zap"}}));
  fs.add_file("/card/ROMS/new.rom", IMAGE);
  DatFile file;
  file.titles = {"A title of another image"};
  DatRom& rom = file.roms.emplace_back();
  rom.size = std::string(IMAGE).size();  // and a CRC32 of no image here
  DatNames dat;
  dat.add(std::move(file), "msx.dat");
  BuildRequest request = request_for("/card", "");
  request.opt_check_signature = 0;
  request.dat_names = &dat;
  ASSERT_EQ(run(request), Fault::none);
  // The list, new.rom for the DAT, and the list again to copy it to ".bak".
  EXPECT_EQ(fs.calls(Op::open_read), 3);
  EXPECT_EQ(fs.contents("/card/romList.lch"), list_file({{14, "ROMS\\NEW.ROM", 1, "new.rom"},
                                                         {20, "ROMS\\ZAP.ROM", 1, "Typed zap"},
                                                         {26, "ROMS\\ZAP.ROM", 1, "Typed zap"}}));
}

struct SubpathCase {
  const char* name;
  const char* subpath;
  std::string first_path;  // the 8.3 path of the list's first line
};

void PrintTo(const SubpathCase& c, std::ostream* os) { *os << c.name; }

class Subpath : public MemoryRun, public ::testing::WithParamInterface<SubpathCase> {
 protected:
  void SetUp() override {
    fs.add_file("/card/top.rom", IMAGE);
    fs.add_folder("/card/Roms Folder", "ROMSFO~1");
    fs.add_file("/card/Roms Folder/Games/zap.rom", IMAGE);
    fs.add_file("/card/Roms Folder/Games/bad name.rom", IMAGE);  // names the folder in the log
    fs.add_file("/card/music", "a file first, of the folder's name");
    fs.add_file("/card/Music/tune.rom", IMAGE);
    fs.add_folder("/card/Caf\u00e9", "CAFE~1");
    fs.add_file("/card/Caf\u00e9/x.rom", IMAGE);
    fs.add_folder("/card/\u65e5\u672c", "NIHON~1");
    fs.add_file("/card/\u65e5\u672c/y.rom", IMAGE);
    // Pairs of names that a lossy form would make equal, the other one first:
    // "????" in Windows-1252, and UTF-8 bytes read as Windows-1252.
    const struct {
      std::string_view folder;
      std::string_view alternate;
      std::string_view rom;
    } pairs[] = {
        {"\u0414\u0435\u043C\u043E", "____~IAD", "demo.rom"},
        {"\u0418\u0433\u0440\u044B", "____~1", "igra.rom"},
        {"\u00C3\u00A9t\u00C3\u00A9", "TTE~1", "mojibake.rom"},
        {"\u00E9t\u00E9", "ETE~1", "summer.rom"},
    };
    for (const auto& [folder, alternate, rom] : pairs) {
      const std::string path = "/card/" + std::string(folder);
      fs.add_folder(path, alternate);
      fs.add_file(path + "/" + std::string(rom), IMAGE);
    }
  }
  BuildRequest request() const {
    BuildRequest r = request_for("/card", GetParam().subpath);
    r.opt_subfolders = 0;
    return r;
  }
};

TEST_P(Subpath, ResolvesToTheFolderOnDisk) {
  ASSERT_EQ(run(request()), Fault::none);
  EXPECT_EQ(list_path_of_first_line(), GetParam().first_path);
  if (GetParam().first_path.starts_with("ROMSFO~1")) {
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"rejected (no 8.3 name): Roms Folder\\Games\\bad name.rom"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    , Subpath,
    ::testing::Values(
        SubpathCase{"Plain", "Roms Folder\\Games", "ROMSFO~1\\GAMES\\ZAP.ROM"},
        SubpathCase{"ForwardSlashes", "Roms Folder/Games", "ROMSFO~1\\GAMES\\ZAP.ROM"},
        SubpathCase{"LeadingAndTrailing", "\\Roms Folder/Games/", "ROMSFO~1\\GAMES\\ZAP.ROM"},
        SubpathCase{"Doubled", "Roms Folder\\\\/Games", "ROMSFO~1\\GAMES\\ZAP.ROM"},
        SubpathCase{"OtherCase", "rOMS fOLDER\\gAMES", "ROMSFO~1\\GAMES\\ZAP.ROM"},
        SubpathCase{"Generated83Name", "romsfo~1/Games", "ROMSFO~1\\GAMES\\ZAP.ROM"},
        SubpathCase{"Empty", "", "TOP.ROM"}, SubpathCase{"SeparatorsOnly", "/\\/", "TOP.ROM"},
        // A file of the same name, listed first, is passed over.
        SubpathCase{"FolderAfterFileOfItsName", "MUSIC", "MUSIC\\TUNE.ROM"},
        SubpathCase{"Windows1252Name", "Caf\xC3\xA9", "CAFE~1\\X.ROM"},
        SubpathCase{"AsciiLettersFoldedOnly", "cAF\xC3\xA9", "CAFE~1\\X.ROM"},
        // Both names hold no Windows-1252 character: "??" on either side.
        SubpathCase{"NameOutsideWindows1252", "\xE6\x97\xA5\xE6\x9C\xAC", "NIHON~1\\Y.ROM"},
        SubpathCase{"CyrillicListedSecond", "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B", "____~1\\IGRA.ROM"},
        SubpathCase{"CyrillicListedFirst", "\xD0\x94\xD0\xB5\xD0\xBC\xD0\xBE",
                    "____~IAD\\DEMO.ROM"},
        SubpathCase{"Utf8BytesOfAnotherName", "\xC3\xA9t\xC3\xA9", "ETE~1\\SUMMER.ROM"},
        SubpathCase{"NameThatLooksLikeUtf8", "\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9",
                    "TTE~1\\MOJIBAKE.ROM"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnresolvedCase {
  const char* name;
  const char* subpath;
  std::string log;
};

TEST_F(MemoryRun, UnresolvedSubpathEndsTheRunBeforeAnyFileIsTouched) {
  const UnresolvedCase cases[] = {
      {"missing", "Missing", "folder not found: Missing"},
      {"missing below", "ROMS/Missing", "folder not found: Missing"},
      {"a file", "ROMS/zap.rom", "folder not found: zap.rom"},
      {"no 8.3 name", "ROMS\\long name", "folder has no 8.3 name: long name"},
      // Case folding covers ASCII letters only.
      {"other case outside ASCII", "CAF\xC3\x89", "folder not found: CAF\xC3\x89"},
      // Log lines name the folder as the request gives it, in UTF-8.
      {"missing, outside Windows-1252", "\xE6\x97\xA5\xE6\x9C\xAC",
       "folder not found: \xE6\x97\xA5\xE6\x9C\xAC"},
      {"no 8.3 name, in Windows-1252", "\xC3\x89t\xC3\xA9 long",
       "folder has no 8.3 name: \xC3\x89t\xC3\xA9 long"},
      // A lossy form of a folder's name is not its name.
      {"Windows-1252 form of a name", "????", "folder not found: ????"},
  };
  fs.add_folder("/card/\u0418\u0433\u0440\u044B", "____~1");
  fs.add_folder("/card/\u00C9t\u00E9 long");
  fs.add_folder("/card/ROMS/Long Name");
  fs.add_folder("/card/Caf\u00e9", "CAFE~1");
  fs.add_file("/card/romList.lch", list_file({}));
  for (const UnresolvedCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.lines.clear();
    EXPECT_EQ(run(request_for("/card", c.subpath)), Fault::not_found);
    EXPECT_EQ(log.lines, std::vector<std::string>{c.log});
    EXPECT_EQ(counts(report), counts(ALL_ZERO));
  }
  EXPECT_EQ(fs.calls(Op::open_read), 0);
  EXPECT_EQ(fs.calls(Op::write_open), 0);
}

// The program folder is UTF-8 in the request and in the log, also where
// Windows-1252 has no form for it.
TEST_F(MemoryRun, WriteFailureNamesTheFileAsTheRequestGivesIt) {
  const std::string folder = "/card/\u00C9t\u00E9 \u65E5\u672C";
  fs.add_file(folder + "/ROMS/zap.rom", IMAGE);
  fs.fail(Op::write_open, folder + "/romList.lch.tmp");

  EXPECT_EQ(run(request_for(std::string(folder), "ROMS")), Fault::not_written);
  EXPECT_EQ(log.lines, std::vector<std::string>{"cannot write " +
                                                native(std::string(folder) + "/romList.lch.tmp")});
}

// A card whose system shows no 8.3 names and whose volume could not be
// read for them: said once, before anything else, with what to run when
// only root may read it.
// A card whose 8.3 names the listings cannot all give, for the reason chosen.
class CardWithShortNameProblem : public MemoryFileSystem {
 public:
  Status problem;
  int asked = 0;
  Status check_short_names(std::string_view) override {
    ++asked;
    return problem;
  }
};

TEST(ShortNamesUnreadable, SaidOnceWithWhatToRun) {
  using Card = CardWithShortNameProblem;
  OsError denied = 1, other = 1;
  while (!is_access_denied(denied)) ++denied;
  while (is_access_denied(other) || os_error_text(other).empty()) ++other;
  const struct {
    const char* what;
    Status problem;
    std::string line;
  } cases[] = {
      {"names read", Status(), ""},
      {"only root may read it", Status(Fault::unreadable, "/dev/sdb1", denied),
       "cannot read the 8.3 names from /dev/sdb1: " + os_error_text(denied) +
           " (run again as root, for example with sudo)"},
      {"another reason", Status(Fault::unreadable, "/dev/sdb1", other),
       "cannot read the 8.3 names from /dev/sdb1: " + os_error_text(other)},
      {"no volume that can be read", Status(Fault::unreadable, "fusefat"),
       "cannot read the 8.3 names from fusefat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Card fs;
    fs.problem = c.problem;
    fs.add_file("/card/ROMS/zap.rom", IMAGE, "ZAP.ROM");
    CollectedLog log;
    BuildReport report;
    BuildRequest request = request_for("/card", "ROMS");
    ASSERT_TRUE(build_rom_list(request, report, log.sink(), nullptr, fs).ok());
    EXPECT_EQ(fs.asked, 1);
    if (c.line.empty()) {
      EXPECT_TRUE(log.lines.empty());
      continue;
    }
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0], c.line);
    EXPECT_EQ(log.subjects[0].kind, LogKind::volume_unreadable);
    EXPECT_EQ(log.subjects[0].path, c.problem.path());
  }
}

// A set of the 8.3 names that the C library cannot convert is said once,
// after the scan, where a name needed it; never where none did.
TEST(ShortNamesUnreadable, ASetWithoutConverterIsSaidOnceWhereANameNeededIt) {
  const OsError unsupported = testing::MEMORY_FAILURE;
  const std::string line =
      "8.3 names beyond ASCII cannot be read exactly: the C library has no converter for "
      "code page 850 (" +
      os_error_text(unsupported) + ")";
  for (const bool accented : {true, false}) {
    SCOPED_TRACE(accented);
    CardWithShortNameProblem fs;
    fs.problem = Status(Fault::unreadable, "code page 850", unsupported, std::string(NO_CONVERTER),
                        SubFault::no_converter);
    fs.add_file("/card/ROMS/zap.rom", IMAGE, "ZAP.ROM");
    if (accented) {
      for (const char* name : {"/card/ROMS/Caf\u00e9.rom", "/card/ROMS/\u00c9t\u00e9.rom"}) {
        fs.add_file(name, IMAGE);
        fs.make_short_name_inexact(name);
      }
    }
    CollectedLog log;
    BuildReport report;
    ASSERT_TRUE(build_rom_list(request_for("/card", "ROMS"), report, log.sink(), nullptr, fs).ok());
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), line), accented ? 1 : 0);
    if (!accented) continue;
    const auto said = std::find(log.lines.begin(), log.lines.end(), line) - log.lines.begin();
    EXPECT_EQ(said, 2);  // after the two images it explains
    EXPECT_EQ(log.subjects[static_cast<std::size_t>(said)].kind, LogKind::volume_unreadable);
    EXPECT_EQ(log.subjects[static_cast<std::size_t>(said)].reason, os_error_text(unsupported));
  }
}

}  // namespace
}  // namespace quorbel
