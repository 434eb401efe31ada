/*
 * Checks the FileSystem that os_file_system() gives by using it on real files, and then the free
 * functions for paths and names. A test that touches the disk makes its own TempFolder, lays out
 * what it needs through that folder's helpers and passes native paths to the calls under test.
 * What a write, copy or rename left behind is mostly read again with read_file or std::filesystem,
 * so that the code under test does not vouch for itself. Results that may fail go through helpers
 * such as or_null, or_minus_one and lock_outcome, which turn them into plain values to compare.
 * Where systems differ, as in opening a folder or moving an open one, a test accepts each
 * permitted outcome and checks what must hold in it.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/path.h"
#include "support/file_system_helpers.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::bytes_of;
using testing::entry_lines;
using testing::lock_outcome;
using testing::or_minus_one;
using testing::or_null;
using testing::read_file;
using testing::sorted_entries;
using testing::TempFolder;
using testing::write_outcome;

// Sorts the listing, because a system may give the entries in any order while the tests pick them
// by index.
std::vector<FoundEntry> entries_of(std::string_view folder) {
  return sorted_entries(os_file_system(), folder);
}

std::filesystem::path fs_path(std::string_view path) {
  return std::filesystem::path(std::string(path));
}

// The qualified call is needed: a plain read_range would find only this three-argument function. A
// length beyond the end of the file is allowed, so asking for 10 bytes at offset 2 of "ABCD" gives
// "CD".
std::string read_range(std::string_view path, std::int64_t offset, int length) {
  return testing::read_range(os_file_system(), path, offset, length);
}

TEST(OsListEntries, GivesEveryEntryWithItsNameKindAndSize) {
  TempFolder dir;
  dir.write("game.rom", "12345");
  dir.write("My Game.rom", "");
  dir.write("Long Folder Name/inner.rom", "inner");
  dir.write("\xC3\x9Cn\xC3\xAF \xE2\x9C\x93 \xF0\x9F\x8E\xAE.rom", "ab");  // "Ünï ✓ 🎮.rom"

  // The expected order is that of the bytes: L (0x4C), M (0x4D), g (0x67), then 0xC3. A folder is
  // shown with a slash and size 0 whatever it holds, and inner.rom is absent because a listing
  // does not descend into subfolders.
  const auto found = entries_of(dir.native());
  EXPECT_EQ(entry_lines(found),
            (std::vector<std::string>{"Long Folder Name/ 0", "My Game.rom 0", "game.rom 5",
                                      "\xC3\x9Cn\xC3\xAF \xE2\x9C\x93 \xF0\x9F\x8E\xAE.rom 2"}));
  // Stops the test here if the count is wrong, since the indexes below would otherwise reach past
  // the end.
  ASSERT_EQ(found.size(), 4u);
  // The same name written by code points. It equals the bytes above only if narrow literals are
  // compiled as UTF-8, where U+00DC becomes C3 9C.
  EXPECT_EQ(found[3].long_name, "\u00DCn\u00EF \u2713 \U0001F3AE.rom");
  // A valid 8.3 name has no alternate name of its own.
  EXPECT_EQ(found[2].alternate_name, "");

  // Every entry is reached again through its listed name.
  EXPECT_EQ(read_range(join_path(dir.native(), found[3].long_name), 0, 8), "ab");
  // The folder holds inner.rom alone, so a count of 1 also shows that "." and ".." are not listed.
  EXPECT_EQ(entries_of(join_path(dir.native(), found[0].long_name)).size(), 1u);
}

TEST(OsListEntries, GivesAFileItsLastChangeSince1970) {
  TempFolder dir;
  dir.write("game.rom", "12345");
  dir.make_folder("folder");
  // 2020-01-02 03:04:06 UTC: whole seconds, as every system sets them.
  const std::chrono::sys_seconds when{std::chrono::seconds(1577934246)};
  // The epoch of file_clock differs between standard libraries, so the time is converted from
  // system time instead of being built from a raw count.
  std::filesystem::last_write_time(fs_path(dir.native("game.rom")),
                                   std::chrono::file_clock::from_sys(when));
  const auto found = entries_of(dir.native());
  ASSERT_EQ(found.size(), 2u);
  // The time is in nanoseconds: 1577934246 seconds times 1,000,000,000. The folder sorts before
  // the file, so the file is at index 1.
  EXPECT_EQ(found[1].modified, 1577934246000000000);
  EXPECT_EQ(found[0].modified, 0) << "a folder has none";
}

TEST(OsListEntries, EmptyFolderGivesNothingAndWhatIsNoFolderGivesFalse) {
  TempFolder dir;
  dir.make_folder("empty");
  dir.write("file.rom", "x");
  EXPECT_TRUE(entries_of(dir.native("empty")).empty());

  // The one entry put in beforehand shows that a failed listing neither clears the vector nor adds
  // to it: the count must still be 1 after both failures.
  std::vector<FoundEntry> found(1);
  EXPECT_FALSE(os_file_system().list_entries(dir.native("missing"), found));
  EXPECT_FALSE(os_file_system().list_entries(dir.native("file.rom"), found));
  EXPECT_EQ(found.size(), 1u);
  // A listing appends after what is already there.
  EXPECT_TRUE(os_file_system().list_entries(dir.native(), found));
  // One entry from before, plus the folder "empty" and file.rom.
  EXPECT_EQ(found.size(), 3u);
}

TEST(OsListEntries, SizesBeyondFourGibibytesKeepTheirHighBits) {
  TempFolder dir;
  // This is 4294967299. Cut to 32 bits it would be 3, so a size that lost its high half cannot
  // pass unnoticed.
  const std::uint64_t size = (std::uint64_t{1} << 32) + 3;
  std::error_code error;
  // Extends the two written bytes with zeros, which takes little real space where the file system
  // supports sparse files. The error_code overload reports a refusal without throwing, and the
  // test is then skipped, not failed.
  std::filesystem::resize_file(dir.write("huge.rom", "AB"), size, error);
  if (error) GTEST_SKIP() << "no room for a sparse file of 4 GiB here: " << error.message();

  const auto found = entries_of(dir.native());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].size, size);
  auto handle = or_null(os_file_system().open_shared_read(dir.native("huge.rom")));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(or_minus_one(handle->size()), static_cast<std::int64_t>(size));
  char tail[8];
  // Two bytes lie between this offset and the end, so 2 of the 8 come back. An offset cut to 32
  // bits would be 1, and a full 8 bytes could be read from there.
  EXPECT_EQ(or_minus_one(handle->read_at(static_cast<std::int64_t>(size) - 2, tail, 8)), 2);
  EXPECT_EQ(or_minus_one(handle->read_at(0, tail, 2)), 2);
  EXPECT_EQ(std::string(tail, 2), "AB");
}

TEST(OsPathKind, TellsFilesFoldersAndNothing) {
  TempFolder dir;
  dir.write("sub/file.rom", "x");
  FileSystem& fs = os_file_system();
  EXPECT_EQ(fs.path_kind(dir.native("sub")), PathKind::directory);
  EXPECT_EQ(fs.path_kind(dir.native("sub/file.rom")), PathKind::file);
  EXPECT_EQ(fs.path_kind(dir.native("sub/none")), PathKind::missing);
  // A path that leads through a file counts as missing too. POSIX reports this case with a
  // different error (ENOTDIR) from that of an absent name (ENOENT), and both must end in the same
  // kind.
  EXPECT_EQ(fs.path_kind(dir.native("sub/file.rom/below")), PathKind::missing);
}

TEST(OsFolderIdentity, IsTheSameForEverySpellingOfAFolder) {
  TempFolder dir;
  dir.make_folder("a/b");
  dir.make_folder("c");
  dir.write("file.rom", "x");
  FileSystem& fs = os_file_system();
  const auto a = fs.folder_identity(dir.native("a"));
  // The comparisons below mean something only if this first lookup succeeded.
  ASSERT_TRUE(a);
  // The folder a/b has to exist for this spelling, because POSIX looks up each part of a path
  // before it applies "..".
  EXPECT_EQ(fs.folder_identity(dir.native() + "/a/b/.."), a);
  EXPECT_EQ(fs.folder_identity(dir.native() + "/./a"), a);
  EXPECT_NE(fs.folder_identity(dir.native("c")), a);
  EXPECT_NE(fs.folder_identity(dir.native("a/b")), a);
  EXPECT_FALSE(fs.folder_identity(dir.native("file.rom")));
  EXPECT_FALSE(fs.folder_identity(dir.native("missing")));
}

// One read from the 100-byte file of the test below: where it starts, how much it asks for and
// what read_at must return.
struct RangeCase {
  std::int64_t offset;
  int length;
  int expected;  // bytes read, or -1
};

// Adds no state of its own and only carries the RangeCase, so each case gets a fresh folder, file
// and handle.
class OsReadRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(OsReadRange, ReadsWhatLiesAtTheOffsetAndLessAtTheEnd) {
  TempFolder dir;
  std::string content(100, '\0');
  // Each byte is its offset plus one, giving 1 to 100 with no repeats, so bytes read from a wrong
  // offset cannot match.
  for (int i = 0; i < 100; ++i) content[static_cast<std::size_t>(i)] = static_cast<char>(i + 1);
  dir.write("image.rom", content);
  const auto [offset, length, expected] = GetParam();

  auto handle = or_null(os_file_system().open_shared_read(dir.native("image.rom")));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(or_minus_one(handle->size()), 100);
  // The extra byte keeps the guard check at the end inside the string even when the whole length
  // is read. With a length of 10 and 10 bytes read, it looks at buffer[10].
  std::string buffer(static_cast<std::size_t>(length) + 1, '#');
  ASSERT_EQ(or_minus_one(handle->read_at(offset, buffer.data(), length)), expected);
  // Skipped when nothing is read, as substr would throw for an offset of 150 in a string of 100
  // bytes, and an offset of -1 would turn into a huge one.
  if (expected > 0) {
    EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(expected)),
              content.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(expected)));
  }
  // Nothing is written past what was read.
  EXPECT_EQ(buffer[static_cast<std::size_t>(std::max(expected, 0))], '#');
}

// A read across the end is shortened: 95 + 10 passes 100, so 5 bytes remain. Starting at the end
// or beyond it gives 0, which is no error, while a negative offset is one and gives -1.
INSTANTIATE_TEST_SUITE_P(Ranges, OsReadRange,
                         ::testing::Values(RangeCase{0, 10, 10}, RangeCase{90, 10, 10},
                                           RangeCase{95, 10, 5}, RangeCase{99, 2, 1},
                                           RangeCase{100, 10, 0}, RangeCase{150, 10, 0},
                                           RangeCase{0, 0, 0}, RangeCase{0, 100, 100},
                                           RangeCase{-1, 4, -1}));

TEST(OsReadHint, ChangesNothingThatIsRead) {
  TempFolder dir;
  std::string content(20000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  dir.write("image.rom", content);
  auto handle = or_null(os_file_system().open_shared_read(dir.native("image.rom")));
  ASSERT_NE(handle, nullptr);
  // Inside the file, past its end, empty and before its start.
  const std::pair<std::int64_t, std::int64_t> hints[] = {{8192, 11808}, {0, 1 << 20}, {19999, 1},
                                                         {30000, 100},  {100, 0},     {-1, 10}};
  // The first hint ends exactly at the end of the file, as 8192 + 11808 = 20000, and the second
  // asks for far more than there is. One handle takes them all in turn, so later reads also follow
  // the earlier hints.
  for (const auto& [offset, length] : hints) {
    SCOPED_TRACE(offset);
    handle->will_read(offset, length);
    std::string buffer(content.size(), '#');
    ASSERT_EQ(or_minus_one(handle->read_at(0, buffer.data(), static_cast<int>(buffer.size()))),
              static_cast<int>(content.size()));
    EXPECT_EQ(buffer, content);
    char two[2];
    // A second read from the middle, after the one that ran to the end, shows that the given
    // offset decides and not where the last read stopped. As 8192 % 26 is 2, the bytes are "cd".
    ASSERT_EQ(or_minus_one(handle->read_at(8192, two, 2)), 2);
    EXPECT_EQ(std::string(two, 2), content.substr(8192, 2));
  }
}

// A folder may open (a single open per image is all the scan can afford on
// POSIX), but nothing can be read from it and it has no size.
TEST(OsOpenSharedRead, ReadsNothingFromAFolderAndOpensNothingMissing) {
  TempFolder dir;
  dir.make_folder("sub");
  // Both outcomes are accepted. Where the system refuses to open a folder, there is no handle and
  // nothing more to check on it.
  if (auto folder = or_null(os_file_system().open_shared_read(dir.native("sub")))) {
    char buffer[2];
    EXPECT_EQ(or_minus_one(folder->read_at(0, buffer, 2)), -1);
    EXPECT_FALSE(folder->size());
  }
  EXPECT_FALSE(os_file_system().open_shared_read(dir.native("missing.rom")));
}

TEST(OsOpenSharedRead, ReadsAFileThatAnotherProgramHoldsOpenForWriting) {
  TempFolder dir;
  const auto file = dir.write("busy.rom", "AB");
  // Append mode opens the file for writing without emptying it, so "AB" is still there to be read.
  std::ofstream writer(file, std::ios::binary | std::ios::app);
  ASSERT_TRUE(writer.is_open());
  EXPECT_EQ(read_range(dir.native("busy.rom"), 0, 2), "AB");

  // And while it is open for reading, the file can still be rewritten.
  auto handle = or_null(os_file_system().open_shared_read(dir.native("busy.rom")));
  ASSERT_NE(handle, nullptr);
  writer.close();
  // The temporary stream is closed at the end of this statement, so the new bytes have reached the
  // file before the read below.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "XYZ";
  char buffer[4];
  // The handle was opened when the file had 2 bytes, yet it gives the 3 that are there now: it
  // reads the file as it is at the time of the read.
  EXPECT_EQ(or_minus_one(handle->read_at(0, buffer, 4)), 3);
  EXPECT_EQ(std::string(buffer, 3), "XYZ");
}

TEST(OsWriteFile, CreatesAFileAnewAndWritesEveryByte) {
  TempFolder dir;
  FileSystem& fs = os_file_system();
  const std::string data = "new contents";
  EXPECT_TRUE(fs.write_file(dir.native("new.lch"), bytes_of(data), data.size()));
  EXPECT_EQ(read_file(dir.path() / "new.lch"), data);

  // The old file is much longer than the new contents, so any of the 1000 bytes left after "short"
  // would show.
  dir.write("old.lch", std::string(1000, 'o'));
  EXPECT_TRUE(fs.write_file(dir.native("old.lch"), bytes_of("short"), 5));
  EXPECT_EQ(read_file(dir.path() / "old.lch"), "short");

  // A null pointer is allowed with a length of 0. The call must still empty the file, not skip the
  // work or remove the file.
  EXPECT_TRUE(fs.write_file(dir.native("old.lch"), nullptr, 0));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "old.lch"));
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "old.lch"), 0u);
}

TEST(OsWriteFile, CannotCreateInAMissingFolderOrOverAFolder) {
  TempFolder dir;
  dir.make_folder("sub");
  FileSystem& fs = os_file_system();
  EXPECT_EQ(write_outcome(fs.write_file(dir.native("missing/x.lch"), bytes_of("x"), 1)),
            NOT_CREATED);
  EXPECT_EQ(write_outcome(fs.write_file(dir.native("sub"), bytes_of("x"), 1)), NOT_CREATED);
  // A failed write must not create the missing folder on the way.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub"));
}

TEST(OsFolderLock, IsExclusiveUntilReleasedAndLeavesTheFolderAsItWas) {
  TempFolder dir;
  FileSystem& fs = os_file_system();
  // The last argument bounds the wait for a lock that is taken; with 0 the call gives up at once.
  // The result is kept in a variable because the lock must still be held during the next two
  // attempts.
  auto first = fs.lock_folder(dir.native(), "quorbel-card", 0);
  ASSERT_EQ(lock_outcome(first), "locked");
  // Another lock, even from this program, waits and then gives up.
  EXPECT_EQ(lock_outcome(fs.lock_folder(dir.native(), "quorbel-card", 100)), "busy");
  // The same folder by another spelling of its path meets the same lock.
  EXPECT_EQ(lock_outcome(fs.lock_folder(dir.native() + "/.", "quorbel-card", 0)), "busy");
  // Releases the lock while the variable lives on, so the next attempt meets a free folder.
  first->reset();
  EXPECT_EQ(lock_outcome(fs.lock_folder(dir.native(), "quorbel-card", 0)), "locked");
  // Locking must leave no file behind in the folder once the locks are gone.
  EXPECT_TRUE(entries_of(dir.native()).empty());
  EXPECT_EQ(lock_outcome(fs.lock_folder(dir.native("missing"), "quorbel-card", 0)), "failed");
}

// A folder opened once is written where it is, never in a folder put at its
// path since: on POSIX through its descriptor, wherever it went; on Windows
// it cannot be moved while open, and were it moved, nothing would be written.
// The open file handed to a callback is the one that open_shared_read gives.
TEST(OsFolderHandle, ReadSharedHandsTheOpenFileAndOpensNothingMissing) {
  TempFolder dir;
  dir.write("card/image.rom", "xxAB");
  auto card = or_null(os_file_system().open_folder(dir.native("card")));
  ASSERT_NE(card, nullptr);
  std::string read;
  std::int64_t size = -1;
  const Status opened = card->read_shared("image.rom", [&](ReadHandle& file) {
    char buffer[4];
    // Asks for 4 bytes at offset 2 of a 4-byte file, so only "AB" comes back. If the read fails,
    // the string stays empty and the comparison after the call reports it.
    const Result<int> got = file.read_at(2, buffer, 4);
    if (got) read.assign(buffer, static_cast<std::size_t>(*got));
    if (const Result<std::int64_t> length = file.size()) size = *length;
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(read, "AB");
  EXPECT_EQ(size, 4);

  bool called = false;
  const Status missing = card->read_shared("missing.rom", [&](ReadHandle&) { called = true; });
  EXPECT_FALSE(called);
  // A missing file must be reported the same way by both ways of opening it, and the callback must
  // not run at all.
  EXPECT_EQ(missing.fault(), card->open_shared_read("missing.rom").status().fault());
  EXPECT_TRUE(is_not_found(missing.os_error())) << missing.os_error();
}

// The places are read in their order up to the first that holds the bytes;
// one cut by the file's end holds them not, and one that cannot be read
// says why.
TEST(OsReadHandle, FindBytesGivesTheFirstPlaceThatHoldsThem) {
  TempFolder dir;
  dir.write("card/image.rom", "ABxxABxA");
  auto card = or_null(os_file_system().open_folder(dir.native("card")));
  ASSERT_NE(card, nullptr);
  const std::uint8_t ab[] = {'A', 'B'};
  // "AB" stands at offsets 0 and 4 of the file. The index is a position in offsets, not in the
  // file: {1, 4, 0} gives 1 because 4 is tried before 0. If no place holds the bytes, the index is
  // the number of places, 4 in the second case and 0 for the empty list. In the third case -1
  // cannot be read, but the search goes on and finds offset 0 at index 1, with the failure still
  // reported.
  const struct {
    std::vector<std::int64_t> offsets;
    std::size_t index;
    bool failed;
  } cases[] = {
      {{1, 4, 0}, 1, false},
      {{7, 8, 100, 2}, 4, false},
      {{-1, 0}, 1, true},
      {{}, 0, false},
  };
  for (const auto& c : cases) {
    // A fresh result for each case, so that a failure noted in one does not carry over into the
    // next.
    BytesFound found;
    ASSERT_TRUE(card->read_shared(
        "image.rom", [&](ReadHandle& file) { found = file.find_bytes(c.offsets, ab); }));
    EXPECT_EQ(found.index, c.index) << c.offsets.size();
    EXPECT_EQ(found.failure.fault(), c.failed ? Fault::unreadable : Fault::none);
    EXPECT_EQ(found.failure.os_error() != 0, c.failed);
  }
}

TEST(OsFolderHandle, WritesIntoNoFolderPutAtItsPath) {
  TempFolder dir;
  dir.write("card/romList.lch", "list");
  auto card = or_null(os_file_system().open_folder(dir.native("card")));
  ASSERT_NE(card, nullptr);
  // Held to the end of the test, so that the attempt by path below finds the folder taken and the
  // writes happen under the lock.
  const auto held = card->lock("quorbel-card", 0);
  EXPECT_EQ(lock_outcome(held), "locked");
  // The lock is the folder's, by whatever path it is taken.
  EXPECT_EQ(lock_outcome(os_file_system().lock_folder(dir.native("card"), "quorbel-card", 0)),
            "busy");
  // Holds the error of the rename, so a false value means that the folder did move. Where an open
  // folder cannot be moved, the refusal lands here without an exception.
  std::error_code moved;
  std::filesystem::rename(dir.path() / "card", dir.path() / "card.old", moved);
  // Puts a different folder at the old path, the one that must not receive the list.
  if (!moved) dir.write("card/other.lch", "another card");
  const Status written = card->write_file("romList.lch.tmp", bytes_of("new"), 3);
  const Status renamed = card->rename_replace("romList.lch.tmp", "romList.lch");
  // Where the folder opened at the start is now: card.old if the rename worked, card if it did
  // not.
  const std::filesystem::path opened = dir.path() / (moved ? "card" : "card.old");
  // Either both steps worked and the opened folder has the new list, or the write was refused with
  // FOLDER_REPLACED and the old list is untouched.
  if (written && renamed) {
    EXPECT_EQ(read_file(opened / "romList.lch"), "new");
  } else {
    EXPECT_EQ(written.detail(), FOLDER_REPLACED);
    EXPECT_EQ(read_file(opened / "romList.lch"), "list");
  }
  // The newcomer was given only other.lch, so a romList.lch in it could only have come from
  // writing by path.
  if (!moved) {
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "card" / "romList.lch"));
  }
}

TEST(OsCopyFile, CopiesOntoANewOrAnExistingFile) {
  TempFolder dir;
  dir.write("list.lch", "current");
  // Longer than the 7 bytes copied onto it, so a copy that did not cut the target would leave a
  // tail of b's.
  dir.write("list.lch.bak", std::string(500, 'b'));
  FileSystem& fs = os_file_system();
  EXPECT_TRUE(fs.copy_file(dir.native("list.lch"), dir.native("fresh.bak")));
  EXPECT_TRUE(fs.copy_file(dir.native("list.lch"), dir.native("list.lch.bak")));
  EXPECT_EQ(read_file(dir.path() / "fresh.bak"), "current");
  EXPECT_EQ(read_file(dir.path() / "list.lch.bak"), "current");
  EXPECT_EQ(read_file(dir.path() / "list.lch"), "current");
}

TEST(OsCopyFile, FailsWithoutASourceOrATargetFolderAndLosesNothing) {
  TempFolder dir;
  dir.write("list.lch", "current");
  dir.write("list.lch.bak", "backup");
  FileSystem& fs = os_file_system();
  // The target must survive a missing source, so it may not be emptied before the source is known
  // to open.
  EXPECT_FALSE(fs.copy_file(dir.native("missing.lch"), dir.native("list.lch.bak")));
  EXPECT_EQ(read_file(dir.path() / "list.lch.bak"), "backup");
  EXPECT_FALSE(fs.copy_file(dir.native("list.lch"), dir.native("missing/list.lch.bak")));
  dir.make_folder("sub");
  EXPECT_FALSE(fs.copy_file(dir.native("list.lch"), dir.native("sub")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "sub"));
  // Copying a file onto itself must not empty it.
  EXPECT_TRUE(fs.copy_file(dir.native("list.lch"), dir.native("list.lch")));
  EXPECT_EQ(read_file(dir.path() / "list.lch"), "current");
  // These are list.lch, list.lch.bak and sub. The failed copies left no partial file and did not
  // create the folder "missing".
  EXPECT_EQ(entries_of(dir.native()).size(), 3u);
}

TEST(OsRenameReplace, MovesOntoANewOrAnExistingFile) {
  TempFolder dir;
  dir.write("a.tmp", "first");
  dir.write("b.tmp", "second");
  dir.write("list.lch", std::string(300, 'o'));
  FileSystem& fs = os_file_system();
  EXPECT_TRUE(fs.rename_replace(dir.native("a.tmp"), dir.native("new.lch")));
  EXPECT_TRUE(fs.rename_replace(dir.native("b.tmp"), dir.native("list.lch")));
  EXPECT_EQ(read_file(dir.path() / "new.lch"), "first");
  EXPECT_EQ(read_file(dir.path() / "list.lch"), "second");
  EXPECT_EQ(fs.path_kind(dir.native("a.tmp")), PathKind::missing);
  EXPECT_EQ(fs.path_kind(dir.native("b.tmp")), PathKind::missing);
  // Only new.lch and list.lch remain: both sources are gone and no helper file was left.
  EXPECT_EQ(entries_of(dir.native()).size(), 2u);
}

TEST(OsRenameReplace, FailsWithoutASourceOrATargetFolderAndLosesNothing) {
  TempFolder dir;
  dir.write("list.lch", "current");
  dir.write("list.lch.tmp", "next");
  FileSystem& fs = os_file_system();
  EXPECT_FALSE(fs.rename_replace(dir.native("missing.tmp"), dir.native("list.lch")));
  EXPECT_FALSE(fs.rename_replace(dir.native("list.lch.tmp"), dir.native("missing/list.lch")));
  // After a failed rename both files must still have their contents, so that the caller can try
  // again.
  EXPECT_EQ(read_file(dir.path() / "list.lch"), "current");
  EXPECT_EQ(read_file(dir.path() / "list.lch.tmp"), "next");
}

// Folders nested `levels` deep under dir/name. The tree grows at its top, so
// that every call here stays on short paths, which any tool can create.
void nest(const TempFolder& dir, std::string_view name, int levels) {
  FileSystem& fs = os_file_system();
  const std::string top = join_path(dir.native(), name);
  // A passing name that must be free in dir. Each round uses it up again by renaming it to top.
  const std::string outer = dir.native("outer");
  std::filesystem::create_directory(fs_path(top));
  // Each round puts one new folder around the tree: top moves into outer, then outer takes the
  // name of top. With 3 levels there are 2 rounds, from name to name/name to name/name/name. An
  // ASSERT that fails here leaves only this helper, not the test that called it.
  for (int level = 1; level < levels; ++level) {
    std::filesystem::create_directory(fs_path(outer));
    ASSERT_TRUE(fs.rename_replace(top, join_path(outer, name)));
    ASSERT_TRUE(fs.rename_replace(outer, top));
  }
}

// Takes the tree apart again from its top, so that it can be removed.
void unnest(const TempFolder& dir, std::string_view name, int levels) {
  FileSystem& fs = os_file_system();
  const std::string top = join_path(dir.native(), name);
  const std::string outer = dir.native("outer");
  // The reverse of nest, with the same number of rounds: top steps aside as outer, its inner
  // folder becomes the new top, and the emptied shell is removed. At the end only the innermost
  // folder is left, with its files, on a short path. It needs the same levels as nest was given.
  for (int level = 1; level < levels; ++level) {
    ASSERT_TRUE(fs.rename_replace(top, outer));
    ASSERT_TRUE(fs.rename_replace(join_path(outer, name), top));
    std::filesystem::remove_all(fs_path(outer));
  }
}

// Paths past the classic 260-character limit of Windows.
TEST(OsLongPaths, AreListedReadWrittenCopiedAndRenamed) {
  TempFolder dir;
  const std::string part = "a folder name of fifty characters in a long path_1";
  ASSERT_EQ(part.size(), 50u);
  // Six parts of 50 characters and a slash make 306 characters, which passes the limit however
  // short the path of the temporary folder is.
  constexpr int levels = 6;
  nest(dir, part, levels);
  std::string deep = dir.native();
  for (int level = 0; level < levels; ++level) deep += "/" + part;
  ASSERT_GT(deep.size(), 300u);

  FileSystem& fs = os_file_system();
  const std::string file = deep + "/image.rom";
  EXPECT_EQ(fs.path_kind(deep), PathKind::directory);
  // Write, copy, then rename, the steps of replacing a file while keeping a backup. They end with
  // image.rom and image.rom.bak, and the listing below confirms that the .tmp name is gone.
  ASSERT_TRUE(fs.write_file(file + ".tmp", bytes_of("ABCD"), 4));
  ASSERT_TRUE(fs.copy_file(file + ".tmp", file + ".bak"));
  ASSERT_TRUE(fs.rename_replace(file + ".tmp", file));
  EXPECT_EQ(fs.path_kind(file), PathKind::file);
  EXPECT_TRUE(fs.folder_identity(deep));
  EXPECT_EQ(read_range(file, 2, 10), "CD");
  EXPECT_EQ(read_range(file + ".bak", 0, 10), "ABCD");

  EXPECT_EQ(entry_lines(entries_of(deep)),
            (std::vector<std::string>{"image.rom 4", "image.rom.bak 4"}));
  // The parent holds only the deepest folder. The ".." is resolved by make_absolute first, so the
  // listing gets a plain path.
  EXPECT_EQ(entries_of(make_absolute(deep + "/..")).size(), 1u);

  // Makes the paths short again before TempFolder has to remove what is left.
  unnest(dir, part, levels);
}

TEST(PathConventions, SeparatorsOfThisPlatform) {
  const char native = static_cast<char>(native_separator());
  EXPECT_TRUE(is_path_separator('/'));
  EXPECT_TRUE(is_path_separator(native_separator()));
  EXPECT_FALSE(is_path_separator('a'));
  EXPECT_FALSE(is_path_separator(':'));

  std::string path = "C:/card/ROMS/romList.lch";
  to_native_separators(path);
  // The colon is no separator and stays. Where the native separator is a slash, the path comes out
  // unchanged.
  EXPECT_EQ(path, std::string("C:") + native + "card" + native + "ROMS" + native + "romList.lch");
}

TEST(PathConventions, MakeAbsoluteResolvesDotsAgainstTheCurrentFolder) {
  const std::string here = current_directory();
  ASSERT_FALSE(here.empty());
  const std::string sep(1, native_separator());
  // The "." is dropped and "y/.." cancels out, which leaves x and z. None of these folders is
  // created here: the path is worked out from its text.
  EXPECT_EQ(make_absolute("x/./y/../z"), here + sep + "x" + sep + "z");
  EXPECT_EQ(make_absolute(""), here);
  EXPECT_EQ(make_absolute(here + "/a/b/../../c"), here + sep + "c");
  // A path that is already absolute must come back unchanged when it is passed in again.
  EXPECT_EQ(make_absolute(make_absolute("q")), make_absolute("q"));
}

TEST(PathConventions, NameToAnsiStaysInsideItsBuffer) {
  char out[8];
  // The name has 8 characters, but one of the 8 bytes is kept for the terminator, so 7 are
  // written. The count returned leaves the terminator out.
  EXPECT_EQ(name_to_ansi("GAME.ROM", '_', out, sizeof out), 7u);
  EXPECT_STREQ(out, "GAME.RO");
  // A buffer of one byte has room for the terminator alone, so the text is empty and not left
  // unterminated.
  EXPECT_EQ(name_to_ansi("AB", '_', out, 1), 0u);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(name_to_ansi("", '_', out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
  // What the Western European code page of this project's systems gives.
  EXPECT_EQ(name_to_ansi("\u20AC\u4E2D", '_', out, sizeof out), 2u);
  // The euro sign is the single byte 0x80 in that code page. The Chinese character has no place in
  // it and becomes the replacement '_', so two characters give two bytes.
  EXPECT_STREQ(out, "\x80_");
}

// 8.3 names are compared as the code page reads them back.
TEST(PathConventions, AnsiToNameReadsBackWhatNameToAnsiWrote) {
  // Each character here exists in the Western European code page. One that does not would be
  // written as '_' and could not be read back.
  for (const std::string text : {"GAME~1.ROM", "\u00C9T\u00C9~1", "\u20AC\u0152"}) {
    char out[16];
    const std::size_t length = name_to_ansi(text, '_', out, sizeof out);
    // The view is built from the returned length, so the count has to be exact: one too many would
    // take in the terminator.
    EXPECT_EQ(ansi_to_name(std::string_view(out, length)), text);
  }
  EXPECT_EQ(ansi_to_name(""), "");
}

}  // namespace
}  // namespace quorbel
