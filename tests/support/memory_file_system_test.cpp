/*
 * Drives the in-memory file system through its public interface and checks that it answers as a
 * disk would, so that tests built on it can rely on its results. Each test makes its own instance,
 * so entries, armed failures and call counts do not pass from one test to the next. The add_ calls
 * build the tree, the file operations act on it, and contents, names and kind then show what is
 * left. A failure has to be armed with fail before the operation it should hit. Helpers such as
 * write_outcome and read_range turn results into plain values that can be compared.
 */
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
  fs.add_file("/card/ROMS/zeta.rom", "12345");
  fs.add_folder("/card/ROMS/Long Folder", "LONGFO~1");
  fs.add_file("/card/ROMS/My Game.rom", "ab", "MYGAME~1.ROM");
  // The size does not fit in 32 bits: cut to that width, 5,000,000,000 would come back as
  // 705,032,704.
  fs.add_sized_file("/card/ROMS/big.rom", 5'000'000'000ull);
  fs.set_modified("/card/ROMS/zeta.rom", 1577934246000000000);

  std::vector<FoundEntry> found;
  ASSERT_TRUE(fs.list_entries("/card/ROMS", found));
  // An ASSERT, not an EXPECT, because the lines below index up to found[3] and would run past the
  // end of a shorter list.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].long_name, "zeta.rom");
  EXPECT_EQ(found[0].alternate_name, "");
  EXPECT_FALSE(found[0].is_directory);
  EXPECT_EQ(found[0].size, 5u);
  EXPECT_EQ(found[0].modified, 1577934246000000000);
  EXPECT_EQ(found[1].long_name, "Long Folder");
  EXPECT_EQ(found[1].alternate_name, "LONGFO~1");
  EXPECT_TRUE(found[1].is_directory);
  EXPECT_EQ(found[1].size, 0u);
  EXPECT_EQ(found[2].alternate_name, "MYGAME~1.ROM");
  EXPECT_EQ(found[3].size, 5'000'000'000ull);

  // Nothing added ROMS by itself; it exists because the first add_file created the parents of its
  // path.
  EXPECT_EQ(fs.names("/card"), std::vector<std::string>{"ROMS"});
  EXPECT_EQ(fs.kind("/card/ROMS"), PathKind::directory);
  EXPECT_EQ(fs.kind("/card/ROMS/zeta.rom"), PathKind::file);
  EXPECT_EQ(fs.kind("/card/nothing"), PathKind::missing);
}

TEST(MemoryFileSystem, ListingAppendsAndFailsOnWhatIsNoFolder) {
  MemoryFileSystem fs;
  fs.add_file("/card/a.rom", "x");
  // Starts with one blank entry, so a listing that cleared or overwrote the vector would show.
  // Failed listings must leave the size at 1, and the good one puts its entry at index 1.
  std::vector<FoundEntry> found(1);
  EXPECT_FALSE(fs.list_entries("/card/missing", found));
  EXPECT_FALSE(fs.list_entries("/card/a.rom", found));
  EXPECT_EQ(found.size(), 1u);
  ASSERT_TRUE(fs.list_entries("/card", found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].long_name, "a.rom");
}

TEST(MemoryFileSystem, SpellingsOfOnePathMeetOneEntry) {
  MemoryFileSystem fs;
  // Empty path components do not count, so a doubled, leading or trailing slash leads to the same
  // entry. Armed failures match in the same way: the one below is set with a trailing slash and
  // hit through a doubled one.
  fs.add_file("C:/card//x.rom", "x");
  EXPECT_EQ(fs.contents("C:/card/x.rom"), "x");
  EXPECT_EQ(fs.contents("/C:/card/x.rom/"), "x");
  fs.fail(Op::open_read, "C:/card/x.rom/");
  EXPECT_FALSE(fs.open_shared_read("C:/card//x.rom"));
}

TEST(MemoryFileSystem, SizedFileReadsAsZerosBeyondItsBytes) {
  MemoryFileSystem fs;
  fs.add_sized_file("/card/big.rom", 10, "AB");
  // The length is passed to std::string because the literal holds zero bytes, at which the plain
  // constructor would stop.
  EXPECT_EQ(read_range(fs, "/card/big.rom", 0, 4), std::string("AB\0\0", 4));
  // A read across the end is cut short: from offset 8 of 10, a request for 4 bytes gives 2.
  // Starting exactly at the end gives no bytes and no error, while a negative offset is an error.
  EXPECT_EQ(read_range(fs, "/card/big.rom", 8, 4), std::string("\0\0", 2));
  EXPECT_EQ(read_range(fs, "/card/big.rom", 10, 4), "");
  EXPECT_EQ(read_range(fs, "/card/big.rom", -1, 4), "<error>");
  EXPECT_EQ(or_minus_one((*fs.open_shared_read("/card/big.rom"))->size()), 10);
  EXPECT_EQ(fs.contents("/card/big.rom"), std::string("AB\0\0\0\0\0\0\0\0", 10));
  EXPECT_FALSE(fs.open_shared_read("/card"));
  EXPECT_FALSE(fs.open_shared_read("/card/none.rom"));
}

TEST(MemoryFileSystem, FolderLinksLeadToTheirTargetAndMayLoop) {
  MemoryFileSystem fs;
  fs.add_file("/card/ROMS/a.rom", "x");
  // The link points to the folder that holds it, so each further "again" in a path comes back to
  // ROMS.
  fs.add_folder_link("/card/ROMS/again", "/card/ROMS");
  fs.add_folder_link("/card/gone", "/card/nowhere");

  std::vector<FoundEntry> found;
  ASSERT_TRUE(fs.list_entries("/card/ROMS/again/again/again", found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].long_name, "a.rom");
  EXPECT_TRUE(found[1].is_directory);
  EXPECT_EQ(fs.contents("/card/ROMS/again/a.rom"), "x");
  // Equal identities are how a caller walking the tree can tell that a link has led back to a
  // folder already seen.
  EXPECT_EQ(fs.folder_identity("/card/ROMS/again"), fs.folder_identity("/card/ROMS"));
  EXPECT_NE(fs.folder_identity("/card/ROMS"), fs.folder_identity("/card"));
  EXPECT_FALSE(fs.folder_identity("/card/ROMS/a.rom"));

  // A link whose target is missing is a file of size 0, as a dangling link on disk.
  found.clear();
  ASSERT_TRUE(fs.list_entries("/card", found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_FALSE(found[1].is_directory);
  EXPECT_EQ(found[1].size, 0u);
  EXPECT_EQ(fs.kind("/card/gone"), PathKind::file);
  EXPECT_FALSE(fs.folder_identity("/card/gone"));

  // Two links that lead to each other lead nowhere.
  fs.add_folder_link("/card/ping", "/card/pong");
  // The first link was added while its target did not exist yet; this one closes the loop.
  // Resolving it has to end in a failed listing, not run forever.
  fs.add_folder_link("/card/pong", "/card/ping");
  EXPECT_FALSE(fs.list_entries("/card/ping", found));
}

TEST(MemoryFileSystem, ReplacingKeepsTheEntryAndNewEntriesGoLast) {
  MemoryFileSystem fs;
  fs.add_file("/card/LIST.LCH", "old", "LIST~1.LCH");
  fs.add_file("/card/other", "o");
  const std::string fresh = "new bytes";

  ASSERT_TRUE(fs.write_file("/card/LIST.LCH.tmp", bytes_of(fresh), fresh.size()));
  // The copy must come before the rename, or the backup would hold the new bytes.
  ASSERT_TRUE(fs.copy_file("/card/LIST.LCH", "/card/LIST.LCH.bak"));
  ASSERT_TRUE(fs.rename_replace("/card/LIST.LCH.tmp", "/card/LIST.LCH"));

  // LIST.LCH keeps its first place though its contents came from the .tmp entry, which is gone.
  // The backup is a new entry and goes last.
  EXPECT_EQ(fs.names("/card"), (std::vector<std::string>{"LIST.LCH", "other", "LIST.LCH.bak"}));
  EXPECT_EQ(fs.contents("/card/LIST.LCH"), fresh);
  EXPECT_EQ(fs.contents("/card/LIST.LCH.bak"), "old");
  EXPECT_EQ(fs.kind("/card/LIST.LCH.tmp"), PathKind::missing);
  std::vector<FoundEntry> found;
  (void)fs.list_entries("/card", found);
  // The 8.3 name stays with the entry that was replaced, and a copy does not inherit one.
  EXPECT_EQ(found[0].alternate_name, "LIST~1.LCH");
  EXPECT_EQ(found[2].alternate_name, "");
}

TEST(MemoryFileSystem, AnOpenHandleKeepsTheBytesItOpened) {
  MemoryFileSystem fs;
  fs.add_file("/card/a.rom", "before");
  auto handle = or_null(fs.open_shared_read("/card/a.rom"));
  // As long as "before", so only the bytes themselves can tell old contents from new.
  const std::string after = "after!";
  ASSERT_TRUE(fs.write_file("/card/a.rom", bytes_of(after), after.size()));
  char buffer[6];
  ASSERT_EQ(or_minus_one(handle->read_at(0, buffer, 6)), 6);
  EXPECT_EQ(std::string(buffer, 6), "before");
}

TEST(MemoryFileSystem, OperationsRefuseWhatTheDiskWouldRefuse) {
  MemoryFileSystem fs;
  fs.add_file("/card/a", "a");
  fs.add_folder("/card/dir");
  const std::string x = "x";
  // Unlike add_file, write_file does not create missing parents.
  EXPECT_EQ(write_outcome(fs.write_file("/card/none/a", bytes_of(x), 1)), NOT_CREATED);
  EXPECT_EQ(write_outcome(fs.write_file("/card/dir", bytes_of(x), 1)), NOT_CREATED);
  EXPECT_FALSE(fs.copy_file("/card/none", "/card/b"));
  EXPECT_FALSE(fs.copy_file("/card/a", "/card/dir"));
  // Copying a file onto itself succeeds and must not empty it, which the contents check below
  // confirms.
  EXPECT_TRUE(fs.copy_file("/card/a", "/card/a"));
  EXPECT_FALSE(fs.rename_replace("/card/none", "/card/b"));
  EXPECT_FALSE(fs.rename_replace("/card/a", "/card/dir"));
  EXPECT_FALSE(fs.rename_replace("/card/a", "/card/none/a"));
  EXPECT_EQ(fs.contents("/card/a"), "a");
  EXPECT_EQ(fs.kind("/card/dir"), PathKind::directory);
  EXPECT_EQ(fs.names("/card"), (std::vector<std::string>{"a", "dir"}));

  // A null pointer is accepted when the size is 0, and the file is still created.
  EXPECT_TRUE(fs.write_file("/card/empty", nullptr, 0));
  EXPECT_EQ(fs.contents("/card/empty"), "");
  fs.remove("/card/dir");
  fs.remove("/card/not there");
  EXPECT_EQ(fs.names("/card"), (std::vector<std::string>{"a", "empty"}));
}

// One way for write_file to fail and what it must leave behind. In old_left, nullopt means that
// the file is gone, which differs from an empty file.
struct WriteFailureCase {
  Op op;
  std::string_view outcome;             // what write_outcome says
  std::optional<std::string> old_left;  // what a file already there holds afterwards
};

class MemoryFileSystemWriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

// A file that was opened and then failed is removed, as the real ones do.
TEST_P(MemoryFileSystemWriteFailure, LeavesWhatItsCommentSays) {
  MemoryFileSystem fs;
  fs.add_file("/card/old", "previous");
  const std::string data = "0123456789";
  // Armed without a count, so the failure does not wear off. The same operation is tried on a path
  // with no file and on one that already holds "previous".
  fs.fail(GetParam().op, "/card/new");
  fs.fail(GetParam().op, "/card/old");
  EXPECT_EQ(write_outcome(fs.write_file("/card/new", bytes_of(data), data.size())),
            GetParam().outcome);
  EXPECT_EQ(fs.contents("/card/new"), std::nullopt);
  EXPECT_EQ(write_outcome(fs.write_file("/card/old", bytes_of(data), data.size())),
            GetParam().outcome);
  EXPECT_EQ(fs.contents("/card/old"), GetParam().old_left);
}

// Only write_open fails before the old file is touched, so "previous" survives. The other two fail
// once the file has been opened, and the old contents go with it.
INSTANTIATE_TEST_SUITE_P(
    Ops, MemoryFileSystemWriteFailure,
    ::testing::Values(WriteFailureCase{Op::write_open, NOT_CREATED, "previous"},
                      WriteFailureCase{Op::write_short, INCOMPLETE, std::nullopt},
                      WriteFailureCase{Op::write_close, INCOMPLETE, std::nullopt}));

TEST(MemoryFileSystem, OtherFailuresLeaveEverythingAsItWas) {
  MemoryFileSystem fs;
  fs.add_file("/card/a", "a");
  fs.add_file("/card/b", "b");
  fs.add_file("/card/sub/c", "c");

  fs.fail(Op::list, "/card");
  fs.fail(Op::list_after, "/card/sub");
  // The copy is armed on its target and the rename on its source; the next test arms a rename on
  // its target, so either end of a rename can trigger the failure.
  fs.fail(Op::copy, "/card/b");
  fs.fail(Op::rename, "/card/a");
  fs.fail(Op::read, "/card/a");

  std::vector<FoundEntry> found;
  EXPECT_FALSE(fs.list_entries("/card", found));
  EXPECT_TRUE(found.empty());
  // With a second entry in the folder, a listing that stops after "c" differs from a complete one.
  fs.add_file("/card/sub/d", "d");
  ASSERT_TRUE(is_cut_short(fs.list_entries("/card/sub", found)));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].long_name, "c");

  EXPECT_FALSE(fs.copy_file("/card/a", "/card/b"));
  EXPECT_FALSE(fs.rename_replace("/card/a", "/card/b"));
  EXPECT_EQ(fs.contents("/card/a"), "a");
  EXPECT_EQ(fs.contents("/card/b"), "b");
  EXPECT_EQ(read_range(fs, "/card/a", 0, 1), "<error>");
  EXPECT_EQ(read_range(fs, "/card/b", 0, 1), "b");
}

TEST(MemoryFileSystem, LimitedFailuresAreUsedUpAndEveryAttemptIsCounted) {
  MemoryFileSystem fs;
  fs.add_file("/card/a", "a");
  // Two failures are armed, so the third rename succeeds. The count still reaches 3, since
  // successful attempts count too.
  fs.fail(Op::rename, "/card/b", 2);
  fs.fail(Op::write_short, "/card/w", 1);

  EXPECT_FALSE(fs.rename_replace("/card/a", "/card/b"));
  EXPECT_FALSE(fs.rename_replace("/card/a", "/card/b"));
  EXPECT_TRUE(fs.rename_replace("/card/a", "/card/b"));
  EXPECT_EQ(fs.calls(Op::rename), 3);
  EXPECT_EQ(fs.contents("/card/b"), "a");

  const std::string data = "wxyz";
  EXPECT_EQ(write_outcome(fs.write_file("/card/w", bytes_of(data), data.size())), INCOMPLETE);
  EXPECT_TRUE(fs.write_file("/card/w", bytes_of(data), data.size()));
  // Each write_file counts as an attempt at write_open and at write_short, whether or not a
  // failure is armed, so two writes give 2 for both.
  EXPECT_EQ(fs.calls(Op::write_open), 2);
  EXPECT_EQ(fs.calls(Op::write_short), 2);
  EXPECT_EQ(fs.calls(Op::copy), 0);

  std::vector<FoundEntry> found;
  (void)fs.list_entries("/card", found);
  // One listing likewise counts once for list and once for list_after.
  EXPECT_EQ(fs.calls(Op::list), 1);
  EXPECT_EQ(fs.calls(Op::list_after), 1);
}

}  // namespace
}  // namespace quorbel::testing
