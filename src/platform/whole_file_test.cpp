/*
 * Exercises the safe replacement of a file and the reading of a file whole, in three settings. A
 * file system in memory makes a chosen operation fail and records the calls, which gives the table
 * of outcomes, the order of steps and the length limit. A second one, derived from it, hands out
 * bytes in small pieces or reports a size that its bytes do not match. Last, a fixture on a
 * temporary folder repeats the ordinary cases on the platform's own file system. Most writes go
 * through a helper that keeps only success or failure; the table calls the replacement directly
 * because it also checks what the failure says.
 */
#include "platform/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "platform/path.h"
#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::MemoryFileSystem;
using Op = MemoryFileSystem::Op;

std::string text_of(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}
// A failed read becomes a text that no test expects, so a comparison fails with a readable message
// instead of taking the value of a failed result.
std::string text_of(const Result<ByteBuffer>& read) {
  return read ? text_of(*read) : "<unreadable>";
}

bool write_text(const std::string& path, std::string_view bytes, FileSystem& fs) {
  return write_file_safely(path.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           bytes.size(), fs)
      .ok();
}

// ---- The outcome table, each failure made to happen in memory.

constexpr char TARGET[] = "/card/romList.lch";
// The sibling names are spelt out rather than built from the suffixes in the code under test, so a
// changed suffix makes the table fail.
constexpr char TEMPORARY[] = "/card/romList.lch.tmp";
constexpr char BACKUP[] = "/card/romList.lch.bak";
const std::string NEW_BYTES = "new list bytes";

// One row: how the folder stands before the call, which operation fails, and what must be there
// afterwards. An absent target or backup text means that the file must not exist, which differs
// from an empty one.
struct Outcome {
  const char* what;
  std::optional<Op> failure;  // made to fail on its path
  bool target_existed;
  bool result;
  std::optional<std::string> target, backup;
  const char* failed_file;  // what the failure names; null on success
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Outcome; without it a failing row would be printed as raw bytes.
void PrintTo(const Outcome& row, std::ostream* out) { *out << row.what; }

class SafeWriteOutcome : public ::testing::TestWithParam<Outcome> {};

// A failed replacement leaves no ".tmp" behind and names the file it failed on.
TEST_P(SafeWriteOutcome, LeavesTheFilesAsItsRowSays) {
  const Outcome& row = GetParam();
  MemoryFileSystem fs;
  // The backup is there in every row, with a text of its own, so that one refreshed from the
  // target ("old list") can be told from one left alone.
  fs.add_file(BACKUP, "older backup");
  if (row.target_existed) fs.add_file(TARGET, "old list");
  if (row.failure) {
    const bool on_target = *row.failure == Op::copy || *row.failure == Op::rename;
    // A failure is set on the path the operation writes to: the backup for a copy, the target for
    // a rename, the temporary file for the rest. The copy is tested first, since on_target is true
    // for it as well.
    fs.fail(*row.failure, *row.failure == Op::copy ? BACKUP : on_target ? TARGET : TEMPORARY);
  }

  const Status failure = write_file_safely("/card/romList.lch",
                                           reinterpret_cast<const std::uint8_t*>(NEW_BYTES.data()),
                                           NEW_BYTES.size(), fs);
  EXPECT_EQ(failure.ok(), row.result);
  EXPECT_EQ(fs.contents(TARGET), row.target);
  // This holds for every row: a successful rename moves the temporary file away, and a failed
  // write or rename must not leave it.
  EXPECT_EQ(fs.contents(TEMPORARY), std::nullopt);
  EXPECT_EQ(fs.contents(BACKUP), row.backup);
  // Rows that name a failed file also set the failing operation, which is what allows row.failure
  // to be dereferenced below.
  if (row.failed_file != nullptr) {
    EXPECT_EQ(failure.path(), std::string(row.failed_file));
    // The system's reason must survive both layers, the one that works on the open folder and the
    // one that puts the folder's path back in front of the name.
    EXPECT_NE(failure.os_error(), 0);
    const bool backup = *row.failure == Op::copy;
    EXPECT_EQ(failure.sub_fault() == SubFault::backup_not_made, backup);
    EXPECT_EQ(failure.detail(), backup ? BACKUP_NOT_MADE : std::string_view());
  }
}

const std::string OLD = "old list";
const std::string OLDER_BACKUP = "older backup";
// Typed as nullopt_t so that one name fits both the column of operations and the columns of file
// texts.
const std::nullopt_t NONE = std::nullopt;

// The columns follow the fields of Outcome. Where an existing target meets a failure after the
// copy, the backup is already OLD although the target was not replaced. The last argument turns
// each row's text into a test name, so these texts must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SafeWriteOutcome,
    ::testing::Values(
        Outcome{"success", NONE, true, 1, NEW_BYTES, OLD, nullptr},
        Outcome{"success_new_target_keeps_older_backup", NONE, false, 1, NEW_BYTES, OLDER_BACKUP,
                nullptr},
        Outcome{"temporary_not_created", Op::write_open, true, 0, OLD, OLD, TEMPORARY},
        Outcome{"temporary_not_created_new_target", Op::write_open, false, 0, NONE, OLDER_BACKUP,
                TEMPORARY},
        Outcome{"short_write", Op::write_short, true, 0, OLD, OLD, TEMPORARY},
        Outcome{"close_fails", Op::write_close, true, 0, OLD, OLD, TEMPORARY},
        Outcome{"close_fails_new_target", Op::write_close, false, 0, NONE, OLDER_BACKUP, TEMPORARY},
        Outcome{"rename_fails", Op::rename, true, 0, OLD, OLD, TARGET},
        Outcome{"rename_fails_new_target", Op::rename, false, 0, NONE, OLDER_BACKUP, TARGET},
        // Without its backup the old list is not replaced: its bytes would exist nowhere.
        Outcome{"backup_copy_fails", Op::copy, true, 0, OLD, OLDER_BACKUP, BACKUP}),
    [](const auto& info) { return std::string(info.param.what); });

// Each step reaches the disk before the next begins, so that a power cut on
// a file system without a journal undoes at most the step under way.
TEST(SafeWrite, MakesEachStepDurableBeforeTheNext) {
  MemoryFileSystem fs;
  fs.add_file(TARGET, "old list");
  ASSERT_TRUE(write_text("/card/romList.lch", NEW_BYTES, fs));
  // The first two entries appear only because the target holds bytes; for a new or empty target
  // the list would start with the write.
  EXPECT_EQ(fs.changes(), (std::vector<std::string>{
                              "copy /card/romList.lch /card/romList.lch.bak", "sync /card/",
                              "write /card/romList.lch.tmp", "sync /card/",
                              "rename /card/romList.lch.tmp /card/romList.lch", "sync /card/"}));
}

TEST(SafeWrite, TargetNameTooLongForItsSiblingsIsRefused) {
  // 1095 bytes of path leave room for ".tmp" and the terminator in 1100 bytes.
  const std::string folder = "/card/";
  // The suffix adds 4 bytes: 1095 + 4 = 1099 must pass and 1096 + 4 = 1100 must be refused, so the
  // first two lengths sit on either side of the limit.
  for (std::size_t length : {std::size_t{1095}, std::size_t{1096}, std::size_t{4000}}) {
    SCOPED_TRACE(length);
    MemoryFileSystem fs;
    const std::string path = folder + std::string(length - folder.size(), 'n');
    fs.add_file(std::string(path), "old");
    const bool fits = length <= 1095;
    EXPECT_EQ(write_text(path, "new", fs), fits);
    EXPECT_EQ(fs.contents(std::string(path)), fits ? "new" : "old");
    // A refused target makes no backup and no temporary file, not even a cut one.
    EXPECT_EQ(fs.names("/card").size(), fits ? 2u : 1u);
    // Neither call may even be attempted for a refused path: the length is checked before the
    // folder is opened.
    EXPECT_EQ(fs.calls(Op::copy), fits ? 1 : 0);
    EXPECT_EQ(fs.calls(Op::write_open), fits ? 1 : 0);
  }
}

TEST(SafeWrite, UsesTheUtf8PathAsWideNames) {
  MemoryFileSystem fs;
  fs.add_folder("/card/Jeux \u00E9t\u00E9");
  EXPECT_TRUE(write_text("/card/Jeux \xC3\xA9t\xC3\xA9/VRAX.FAV", "fav", fs));
  EXPECT_EQ(fs.contents("/card/Jeux \u00E9t\u00E9/VRAX.FAV"), "fav");
}

TEST(ReadWholeFile, FailuresGiveNull) {
  struct Case {
    const char* what;
    std::optional<Op> failure;
    std::uint64_t reported_size;
  };
  // The first two rows report the true size of 4, so only the injected failure can stop them. 1 <<
  // 31 is 2147483648, one more than the largest signed 32-bit value and thus the smallest size
  // refused.
  const std::vector<Case> cases = {
      {"cannot open", Op::open_read, 4},
      {"read fails", Op::read, 4},
      {"larger than a signed 32-bit size", std::nullopt, std::uint64_t{1} << 31},
      {"far larger", std::nullopt, std::uint64_t{1} << 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.add_sized_file("/card/romList.lch", c.reported_size, "abcd");
    if (c.failure) fs.fail(*c.failure, "/card/romList.lch");
    EXPECT_FALSE(read_whole_file("/card/romList.lch", fs));
    // A file refused for its size is not even read.
    if (!c.failure) {
      EXPECT_EQ(fs.calls(Op::read), 0);
    }
  }
}

// A file whose reads give out in pieces of at most `piece` bytes and end at
// `stored` bytes, while it reports `reported` as its size (a file cut short
// by someone else while it is read, or a size that cannot be taken).
class PiecemealFileSystem : public MemoryFileSystem {
 public:
  PiecemealFileSystem(std::string stored, std::int64_t reported, int piece)
      : stored_(std::move(stored)), reported_(reported), piece_(piece) {}

  // The path is ignored. The handle keeps a reference to this object, which must therefore outlive
  // it.
  Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view) override {
    return std::unique_ptr<ReadHandle>(std::make_unique<Handle>(*this));
  }
  // Counts calls over all handles, including those that return 0 at the end of the bytes.
  int reads = 0;

 private:
  class Handle : public ReadHandle {
   public:
    explicit Handle(PiecemealFileSystem& fs) : fs_(fs) {}
    Result<int> read_at(std::int64_t offset, void* buffer, int length) override {
      ++fs_.reads;
      // Gives the least of what is left, what was asked for and the piece size. At or past the end
      // nothing is left and the count is held at 0, which the reader takes as the end of the file.
      const std::int64_t left = static_cast<std::int64_t>(fs_.stored_.size()) - offset;
      const int count = static_cast<int>(
          std::max<std::int64_t>(0, std::min<std::int64_t>({left, length, fs_.piece_})));
      std::memcpy(buffer, fs_.stored_.data() + offset, static_cast<std::size_t>(count));
      return count;
    }
    Result<std::int64_t> size() override {
      // A negative reported size stands for a size that cannot be had.
      if (fs_.reported_ < 0) return Status(Fault::unreadable);
      return fs_.reported_;
    }

   private:
    PiecemealFileSystem& fs_;
  };

  std::string stored_;
  std::int64_t reported_;
  int piece_;
};

TEST(ReadWholeFile, GathersShortReadsAndRefusesAFileCutShort) {
  PiecemealFileSystem in_pieces("abcdefghij", 10, 3);
  EXPECT_EQ(text_of(read_whole_file("/f", in_pieces)), "abcdefghij");
  // Ten bytes in pieces of 3 arrive as 3, 3, 3 and 1. The loop ends once the reported size is
  // reached, so no fifth read looks for the end.
  EXPECT_EQ(in_pieces.reads, 4);

  // The first read gives 4 bytes, the second gives 0 at offset 4 while 10 were promised, and the
  // whole read fails rather than returning a short buffer.
  PiecemealFileSystem cut_short("abcd", 10, 100);
  EXPECT_FALSE(read_whole_file("/f", cut_short));

  PiecemealFileSystem no_size("abcd", -1, 100);
  EXPECT_FALSE(read_whole_file("/f", no_size));
  EXPECT_EQ(no_size.reads, 0);
}

// ---- The real file system of this platform.

class RealFiles : public ::testing::Test {
 protected:
  // Both helpers return the same native path below the temporary folder; the tests write through
  // this one and read through the next.
  std::string utf8(std::string_view name) const { return std::string(dir_.native(name)); }
  std::string wide(std::string_view name) const { return dir_.native(name); }
  // Gives nothing for a missing name or a folder, so an empty file, which gives "", can be told
  // from no file.
  std::optional<std::string> on_disk(std::string_view name) const {
    if (!std::filesystem::is_regular_file(dir_.path() / std::string(name))) return std::nullopt;
    return testing::read_file(dir_.path() / std::string(name));
  }
  bool write(std::string_view name, std::string_view bytes) {
    return write_text(utf8(name), bytes, os_file_system());
  }

  testing::TempFolder dir_;
};

TEST_F(RealFiles, ReadGivesTheExactBytes) {
  std::string bytes;
  // Since 7 and 256 share no factor, i * 7 runs through all 256 byte values, zero bytes and line
  // ends included; a read that translated text or stopped at a zero byte would show.
  for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<char>(i * 7));
  dir_.write("romList.lch", bytes);
  Result<ByteBuffer> read = read_whole_file(wide("romList.lch"), os_file_system());
  ASSERT_TRUE(read);
  EXPECT_EQ(text_of(*read), bytes);
}

TEST_F(RealFiles, ReadOfAnEmptyFileGivesAnEmptyBlock) {
  dir_.write("VRAX.FAV", "");
  Result<ByteBuffer> read = read_whole_file(wide("VRAX.FAV"), os_file_system());
  ASSERT_TRUE(read);
  // An empty file is a success, so its buffer must have an address even though it holds no bytes.
  EXPECT_NE(read->data(), nullptr);
  EXPECT_EQ(read->size(), 0u);
}

TEST_F(RealFiles, ReadOfAMissingFileOrAFolderGivesNull) {
  dir_.make_folder("ROMS");
  EXPECT_FALSE(read_whole_file(wide("missing.lch"), os_file_system()));
  EXPECT_FALSE(read_whole_file(wide("ROMS"), os_file_system()));
}

TEST_F(RealFiles, ReplacesTheTargetAndKeepsTheOldAsBackup) {
  dir_.write("romList.lch", "old list");
  EXPECT_TRUE(write("romList.lch", "new list"));
  EXPECT_EQ(on_disk("romList.lch"), "new list");
  EXPECT_EQ(on_disk("romList.lch.bak"), "old list");
  EXPECT_EQ(on_disk("romList.lch.tmp"), std::nullopt);
}

TEST_F(RealFiles, ZeroBytesToANewTargetMakesAnEmptyFileAndNoBackup) {
  EXPECT_TRUE(write("VRAX.FAV", ""));
  EXPECT_EQ(on_disk("VRAX.FAV"), "");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "VRAX.FAV.bak"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "VRAX.FAV.tmp"));
}

TEST_F(RealFiles, NewTargetLeavesAnOlderBackupAlone) {
  dir_.write("romList.lch.bak", "from an earlier run");
  EXPECT_TRUE(write("romList.lch", "list"));
  EXPECT_EQ(on_disk("romList.lch.bak"), "from an earlier run");
}

TEST_F(RealFiles, AnEmptiedTargetLeavesTheBackupAlone) {
  dir_.write("romList.lch.bak", "a whole list");
  dir_.write("romList.lch", "");
  EXPECT_TRUE(write("romList.lch", "new list"));
  EXPECT_EQ(on_disk("romList.lch"), "new list");
  EXPECT_EQ(on_disk("romList.lch.bak"), "a whole list");
}

TEST_F(RealFiles, TwoWritesInARowBackUpTheFirst) {
  EXPECT_TRUE(write("romList.lch", "first"));
  EXPECT_TRUE(write("romList.lch", "second, longer"));
  EXPECT_EQ(on_disk("romList.lch"), "second, longer");
  EXPECT_EQ(on_disk("romList.lch.bak"), "first");
}

TEST_F(RealFiles, TemporaryFileOfAFailedRunIsTruncatedAndReused) {
  dir_.write("romList.lch", "old");
  // The leftover is far longer than the new text: written over without being cut, it would leave
  // "new" followed by 4997 old bytes in the target.
  dir_.write("romList.lch.tmp", std::string(5000, 'g'));
  EXPECT_TRUE(write("romList.lch", "new"));
  EXPECT_EQ(on_disk("romList.lch"), "new");
  EXPECT_EQ(on_disk("romList.lch.tmp"), std::nullopt);
}

TEST_F(RealFiles, WritesUnderANameWithCharactersOutsideAscii) {
  dir_.make_folder("Jeux \xC3\xA9t\xC3\xA9");
  // Both the folder and the file name hold characters of several bytes, the euro sign taking
  // three, so each part of the split path is tried.
  const std::string name = "Jeux \xC3\xA9t\xC3\xA9/\xE2\x82\xAC.lch";
  EXPECT_TRUE(write(name, "euro"));
  EXPECT_EQ(text_of(read_whole_file(wide(name), os_file_system())), "euro");
}

}  // namespace
}  // namespace quorbel
