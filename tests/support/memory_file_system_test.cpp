#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_system_helpers.h"

namespace quorbel::testing {
namespace {

using Op = MemoryFileSystem::Op;

TEST(MemoryFileSystem, ListsEntriesInInsertionOrderWithTheirNamesAndSizes) {
  MemoryFileSystem fs;
  fs.add_file(u"/card/ROMS/zeta.rom", "12345");
  fs.add_folder(u"/card/ROMS/Long Folder", "LONGFO~1");
  fs.add_file(u"/card/ROMS/My Game.rom", "ab", "MYGAME~1.ROM");
  fs.add_sized_file(u"/card/ROMS/big.rom", 5'000'000'000ull);
  fs.set_modified(u"/card/ROMS/zeta.rom", 1577934246000000000);

  std::vector<FoundEntry> found;
  ASSERT_TRUE(fs.list_entries(u"/card/ROMS", found));
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].long_name, u"zeta.rom");
  EXPECT_EQ(found[0].alternate_name, "");
  EXPECT_FALSE(found[0].is_directory);
  EXPECT_EQ(found[0].size, 5u);
  EXPECT_EQ(found[0].modified, 1577934246000000000);
  EXPECT_EQ(found[1].long_name, u"Long Folder");
  EXPECT_EQ(found[1].alternate_name, "LONGFO~1");
  EXPECT_TRUE(found[1].is_directory);
  EXPECT_EQ(found[1].size, 0u);
  EXPECT_EQ(found[2].alternate_name, "MYGAME~1.ROM");
  EXPECT_EQ(found[3].size, 5'000'000'000ull);

  EXPECT_EQ(fs.names(u"/card"), std::vector<std::u16string>{u"ROMS"});
  EXPECT_EQ(fs.kind(u"/card/ROMS"), PathKind::directory);
  EXPECT_EQ(fs.kind(u"/card/ROMS/zeta.rom"), PathKind::file);
  EXPECT_EQ(fs.kind(u"/card/nothing"), PathKind::missing);
}

TEST(MemoryFileSystem, ListingAppendsAndFailsOnWhatIsNoFolder) {
  MemoryFileSystem fs;
  fs.add_file(u"/card/a.rom", "x");
  std::vector<FoundEntry> found(1);
  EXPECT_FALSE(fs.list_entries(u"/card/missing", found));
  EXPECT_FALSE(fs.list_entries(u"/card/a.rom", found));
  EXPECT_EQ(found.size(), 1u);
  ASSERT_TRUE(fs.list_entries(u"/card", found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].long_name, u"a.rom");
}

TEST(MemoryFileSystem, SpellingsOfOnePathMeetOneEntry) {
  MemoryFileSystem fs;
  fs.add_file(u"C:/card//x.rom", "x");
  EXPECT_EQ(fs.contents(u"C:/card/x.rom"), "x");
  EXPECT_EQ(fs.contents(u"/C:/card/x.rom/"), "x");
  fs.fail(Op::open_read, u"C:/card/x.rom/");
  EXPECT_FALSE(fs.open_shared_read(u"C:/card//x.rom"));
}

TEST(MemoryFileSystem, SizedFileReadsAsZerosBeyondItsBytes) {
  MemoryFileSystem fs;
  fs.add_sized_file(u"/card/big.rom", 10, "AB");
  EXPECT_EQ(read_range(fs, u"/card/big.rom", 0, 4), std::string("AB\0\0", 4));
  EXPECT_EQ(read_range(fs, u"/card/big.rom", 8, 4), std::string("\0\0", 2));
  EXPECT_EQ(read_range(fs, u"/card/big.rom", 10, 4), "");
  EXPECT_EQ(read_range(fs, u"/card/big.rom", -1, 4), "<error>");
  EXPECT_EQ(or_minus_one((*fs.open_shared_read(u"/card/big.rom"))->size()), 10);
  EXPECT_EQ(fs.contents(u"/card/big.rom"), std::string("AB\0\0\0\0\0\0\0\0", 10));
  EXPECT_FALSE(fs.open_shared_read(u"/card"));
  EXPECT_FALSE(fs.open_shared_read(u"/card/none.rom"));
}

TEST(MemoryFileSystem, FolderLinksLeadToTheirTargetAndMayLoop) {
  MemoryFileSystem fs;
  fs.add_file(u"/card/ROMS/a.rom", "x");
  fs.add_folder_link(u"/card/ROMS/again", u"/card/ROMS");
  fs.add_folder_link(u"/card/gone", u"/card/nowhere");

  std::vector<FoundEntry> found;
  ASSERT_TRUE(fs.list_entries(u"/card/ROMS/again/again/again", found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].long_name, u"a.rom");
  EXPECT_TRUE(found[1].is_directory);
  EXPECT_EQ(fs.contents(u"/card/ROMS/again/a.rom"), "x");
  EXPECT_EQ(fs.folder_identity(u"/card/ROMS/again"), fs.folder_identity(u"/card/ROMS"));
  EXPECT_NE(fs.folder_identity(u"/card/ROMS"), fs.folder_identity(u"/card"));
  EXPECT_FALSE(fs.folder_identity(u"/card/ROMS/a.rom"));

  // A link whose target is missing is a file of size 0, as a dangling link on disk.
  found.clear();
  ASSERT_TRUE(fs.list_entries(u"/card", found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_FALSE(found[1].is_directory);
  EXPECT_EQ(found[1].size, 0u);
  EXPECT_EQ(fs.kind(u"/card/gone"), PathKind::file);
  EXPECT_FALSE(fs.folder_identity(u"/card/gone"));

  // Two links that lead to each other lead nowhere.
  fs.add_folder_link(u"/card/ping", u"/card/pong");
  fs.add_folder_link(u"/card/pong", u"/card/ping");
  EXPECT_FALSE(fs.list_entries(u"/card/ping", found));
}

TEST(MemoryFileSystem, ReplacingKeepsTheEntryAndNewEntriesGoLast) {
  MemoryFileSystem fs;
  fs.add_file(u"/card/LIST.LCH", "old", "LIST~1.LCH");
  fs.add_file(u"/card/other", "o");
  const std::string fresh = "new bytes";

  ASSERT_TRUE(fs.write_file(u"/card/LIST.LCH.tmp", bytes_of(fresh), fresh.size()));
  ASSERT_TRUE(fs.copy_file(u"/card/LIST.LCH", u"/card/LIST.LCH.bak"));
  ASSERT_TRUE(fs.rename_replace(u"/card/LIST.LCH.tmp", u"/card/LIST.LCH"));

  EXPECT_EQ(fs.names(u"/card"), (std::vector<std::u16string>{u"LIST.LCH", u"other", u"LIST.LCH.bak"}));
  EXPECT_EQ(fs.contents(u"/card/LIST.LCH"), fresh);
  EXPECT_EQ(fs.contents(u"/card/LIST.LCH.bak"), "old");
  EXPECT_EQ(fs.kind(u"/card/LIST.LCH.tmp"), PathKind::missing);
  std::vector<FoundEntry> found;
  (void)fs.list_entries(u"/card", found);
  EXPECT_EQ(found[0].alternate_name, "LIST~1.LCH");
  EXPECT_EQ(found[2].alternate_name, "");
}

TEST(MemoryFileSystem, AnOpenHandleKeepsTheBytesItOpened) {
  MemoryFileSystem fs;
  fs.add_file(u"/card/a.rom", "before");
  auto handle = or_null(fs.open_shared_read(u"/card/a.rom"));
  const std::string after = "after!";
  ASSERT_TRUE(fs.write_file(u"/card/a.rom", bytes_of(after), after.size()));
  char buffer[6];
  ASSERT_EQ(or_minus_one(handle->read_at(0, buffer, 6)), 6);
  EXPECT_EQ(std::string(buffer, 6), "before");
}

TEST(MemoryFileSystem, OperationsRefuseWhatTheDiskWouldRefuse) {
  MemoryFileSystem fs;
  fs.add_file(u"/card/a", "a");
  fs.add_folder(u"/card/dir");
  const std::string x = "x";
  EXPECT_EQ(write_outcome(fs.write_file(u"/card/none/a", bytes_of(x), 1)), NOT_CREATED);
  EXPECT_EQ(write_outcome(fs.write_file(u"/card/dir", bytes_of(x), 1)), NOT_CREATED);
  EXPECT_FALSE(fs.copy_file(u"/card/none", u"/card/b"));
  EXPECT_FALSE(fs.copy_file(u"/card/a", u"/card/dir"));
  EXPECT_TRUE(fs.copy_file(u"/card/a", u"/card/a"));
  EXPECT_FALSE(fs.rename_replace(u"/card/none", u"/card/b"));
  EXPECT_FALSE(fs.rename_replace(u"/card/a", u"/card/dir"));
  EXPECT_FALSE(fs.rename_replace(u"/card/a", u"/card/none/a"));
  EXPECT_EQ(fs.contents(u"/card/a"), "a");
  EXPECT_EQ(fs.kind(u"/card/dir"), PathKind::directory);
  EXPECT_EQ(fs.names(u"/card"), (std::vector<std::u16string>{u"a", u"dir"}));

  EXPECT_TRUE(fs.write_file(u"/card/empty", nullptr, 0));
  EXPECT_EQ(fs.contents(u"/card/empty"), "");
  fs.remove(u"/card/dir");
  fs.remove(u"/card/not there");
  EXPECT_EQ(fs.names(u"/card"), (std::vector<std::u16string>{u"a", u"empty"}));
}

struct WriteFailureCase {
  Op op;
  std::string_view outcome;  // what write_outcome says
  std::optional<std::string> old_left;  // what a file already there holds afterwards
};

class MemoryFileSystemWriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

// A file that was opened and then failed is removed, as the real ones do.
TEST_P(MemoryFileSystemWriteFailure, LeavesWhatItsCommentSays) {
  MemoryFileSystem fs;
  fs.add_file(u"/card/old", "previous");
  const std::string data = "0123456789";
  fs.fail(GetParam().op, u"/card/new");
  fs.fail(GetParam().op, u"/card/old");
  EXPECT_EQ(write_outcome(fs.write_file(u"/card/new", bytes_of(data), data.size())), GetParam().outcome);
  EXPECT_EQ(fs.contents(u"/card/new"), std::nullopt);
  EXPECT_EQ(write_outcome(fs.write_file(u"/card/old", bytes_of(data), data.size())), GetParam().outcome);
  EXPECT_EQ(fs.contents(u"/card/old"), GetParam().old_left);
}

INSTANTIATE_TEST_SUITE_P(
    Ops, MemoryFileSystemWriteFailure,
    ::testing::Values(WriteFailureCase{Op::write_open, NOT_CREATED, "previous"},
                      WriteFailureCase{Op::write_short, INCOMPLETE, std::nullopt},
                      WriteFailureCase{Op::write_close, INCOMPLETE, std::nullopt}));

TEST(MemoryFileSystem, OtherFailuresLeaveEverythingAsItWas) {
  MemoryFileSystem fs;
  fs.add_file(u"/card/a", "a");
  fs.add_file(u"/card/b", "b");
  fs.add_file(u"/card/sub/c", "c");

  fs.fail(Op::list, u"/card");
  fs.fail(Op::list_after, u"/card/sub");
  fs.fail(Op::copy, u"/card/b");
  fs.fail(Op::rename, u"/card/a");
  fs.fail(Op::read, u"/card/a");

  std::vector<FoundEntry> found;
  EXPECT_FALSE(fs.list_entries(u"/card", found));
  EXPECT_TRUE(found.empty());
  fs.add_file(u"/card/sub/d", "d");
  ASSERT_TRUE(is_cut_short(fs.list_entries(u"/card/sub", found)));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].long_name, u"c");

  EXPECT_FALSE(fs.copy_file(u"/card/a", u"/card/b"));
  EXPECT_FALSE(fs.rename_replace(u"/card/a", u"/card/b"));
  EXPECT_EQ(fs.contents(u"/card/a"), "a");
  EXPECT_EQ(fs.contents(u"/card/b"), "b");
  EXPECT_EQ(read_range(fs, u"/card/a", 0, 1), "<error>");
  EXPECT_EQ(read_range(fs, u"/card/b", 0, 1), "b");
}

TEST(MemoryFileSystem, LimitedFailuresAreUsedUpAndEveryAttemptIsCounted) {
  MemoryFileSystem fs;
  fs.add_file(u"/card/a", "a");
  fs.fail(Op::rename, u"/card/b", 2);
  fs.fail(Op::write_short, u"/card/w", 1);

  EXPECT_FALSE(fs.rename_replace(u"/card/a", u"/card/b"));
  EXPECT_FALSE(fs.rename_replace(u"/card/a", u"/card/b"));
  EXPECT_TRUE(fs.rename_replace(u"/card/a", u"/card/b"));
  EXPECT_EQ(fs.calls(Op::rename), 3);
  EXPECT_EQ(fs.contents(u"/card/b"), "a");

  const std::string data = "wxyz";
  EXPECT_EQ(write_outcome(fs.write_file(u"/card/w", bytes_of(data), data.size())), INCOMPLETE);
  EXPECT_TRUE(fs.write_file(u"/card/w", bytes_of(data), data.size()));
  EXPECT_EQ(fs.calls(Op::write_open), 2);
  EXPECT_EQ(fs.calls(Op::write_short), 2);
  EXPECT_EQ(fs.calls(Op::copy), 0);

  std::vector<FoundEntry> found;
  (void)fs.list_entries(u"/card", found);
  EXPECT_EQ(fs.calls(Op::list), 1);
  EXPECT_EQ(fs.calls(Op::list_after), 1);
}

}  // namespace
}  // namespace quorbel::testing
