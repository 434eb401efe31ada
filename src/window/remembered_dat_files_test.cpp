/*
 * Checks that remembered DAT files are written, read back and removed, and what is reported when
 * that fails. The round trip and the removal that cannot succeed use a real temporary folder. The
 * other tests use a file system in memory, where the file's bytes are set by hand and a chosen
 * operation can be made to fail. Each test makes its own folder or file system, so their order
 * does not matter.
 */
#include "window/remembered_dat_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_system.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::MemoryFileSystem;
using testing::TempFolder;

// One path has spaces and the other has é as its UTF-8 bytes C3 A9, so the round trip goes beyond
// ASCII.
const std::vector<std::string> TWO_DATS = {"C:\\DATs\\MSX - ROMs.dat",
                                           "E:\\sans \xc3\xa9t\xc3\xa9.xml"};

TEST(RememberedDatFiles, RoundTripThroughARealFolder) {
  TempFolder folder;
  FileSystem& fs = os_file_system();
  ASSERT_TRUE(remember_dat_files(folder.native(), TWO_DATS, fs).ok());
  // The bytes are compared as well: a writer and a reader that shared a mistake about line ends
  // would still agree with each other.
  EXPECT_EQ(testing::read_file(folder.path() / "quorbel_dat_files.txt"),
            "C:\\DATs\\MSX - ROMs.dat\r\nE:\\sans \xc3\xa9t\xc3\xa9.xml\r\n");
  const auto read = read_remembered_dat_files(folder.native(), fs);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, TWO_DATS);

  ASSERT_TRUE(forget_dat_files(folder.native(), fs).ok());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "quorbel_dat_files.txt"));
  const auto none = read_remembered_dat_files(folder.native(), fs);
  ASSERT_TRUE(none.ok());
  // No file gives no list at all, which differs from the empty list below.
  EXPECT_EQ(*none, std::nullopt);

  // Remembered as none: there, and naming no file.
  ASSERT_TRUE(remember_dat_files(folder.native(), {}, fs).ok());
  const auto empty = read_remembered_dat_files(folder.native(), fs);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, std::vector<std::string>());
  ASSERT_TRUE(forget_dat_files(folder.native(), fs).ok());
  EXPECT_TRUE(forget_dat_files(folder.native(), fs).ok());  // nothing to remove
}

// Lines as an editor may leave them: LF alone, a blank line, no end.
TEST(RememberedDatFiles, ReadsLinesAsAnEditorLeavesThem) {
  MemoryFileSystem fs;
  // Five lines: "a.dat" ended by LF alone, one that is blank once its CR is cut, "b.xml", an empty
  // one, and "c.dat" ended by the text itself.
  fs.add_file("/card/quorbel_dat_files.txt", "a.dat\n\r\nb.xml\r\n\nc.dat");
  const auto read = read_remembered_dat_files("/card", fs);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, (std::vector<std::string>{"a.dat", "b.xml", "c.dat"}));
}

TEST(RememberedDatFiles, AFileThatCannotBeReadSaysWhy) {
  MemoryFileSystem fs;
  // The byte E9 is é in Latin-1, but in UTF-8 it opens a sequence that the "t" after it breaks.
  // The good first line does not save the file.
  fs.add_file("/card/quorbel_dat_files.txt", "a.dat\r\n\xe9t\xe9.dat\r\n");
  const auto latin1 = read_remembered_dat_files("/card", fs);
  EXPECT_EQ(latin1.status().fault(), Fault::damaged);
  // Either separator will do, as the joined path follows the platform.
  EXPECT_TRUE(latin1.status().path().ends_with("card/quorbel_dat_files.txt") ||
              latin1.status().path().ends_with("card\\quorbel_dat_files.txt"))
      << latin1.status().path();

  fs.fail(MemoryFileSystem::Op::open_read, "/card/quorbel_dat_files.txt");
  const auto unreadable = read_remembered_dat_files("/card", fs);
  EXPECT_FALSE(unreadable.ok());
  // The file still holds the Latin-1 bytes, whose refusal carries the system error 0; another
  // value shows that the opening failed, before the text was checked.
  EXPECT_NE(unreadable.status().os_error(), 0);
}

// A write or rename that fails leaves the file as it was, and no ".tmp".
TEST(RememberedDatFiles, AFailedWriteChangesNothing) {
  for (const MemoryFileSystem::Op op :
       {MemoryFileSystem::Op::write_open, MemoryFileSystem::Op::write_short,
        MemoryFileSystem::Op::rename}) {
    MemoryFileSystem fs;
    fs.add_file("/card/quorbel_dat_files.txt", "old.dat\r\n");
    // The failure is set on the temporary path because that is the one written and then renamed;
    // the remembered file itself is not opened for writing.
    fs.fail(op, "/card/quorbel_dat_files.txt.tmp");
    const Status written = remember_dat_files("/card", TWO_DATS, fs);
    EXPECT_EQ(written.fault(), Fault::not_written) << static_cast<int>(op);
    EXPECT_EQ(fs.contents("/card/quorbel_dat_files.txt"), "old.dat\r\n") << static_cast<int>(op);
    EXPECT_EQ(fs.contents("/card/quorbel_dat_files.txt.tmp"), std::nullopt) << static_cast<int>(op);
  }
}

// Something there that cannot be removed as a file (a folder of its name)
// stays, and the window must not say the DAT files are forgotten.
TEST(RememberedDatFiles, WhatCannotBeRemovedIsSaid) {
  TempFolder folder;
  folder.make_folder("quorbel_dat_files.txt");
  // The folder outlasts the removal, so the path is still not missing afterwards, and that is what
  // gives the fault.
  const Status forgotten = forget_dat_files(folder.native(), os_file_system());
  EXPECT_EQ(forgotten.fault(), Fault::not_written);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "quorbel_dat_files.txt"));
}

}  // namespace
}  // namespace quorbel
