/*
 * Pins the exact wording of failure messages and the choice of fault for a folder that cannot be
 * used. The first test pairs statuses, built by hand or by folder_failure, with the full text
 * failure_text must give, so changing a message means changing its row too. The second checks
 * folder_failure's status itself, which the text alone does not fully show. Neither test opens a
 * folder or runs a build.
 */
#include "list_builder/build_failure.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/memory_file_system.h"

namespace quorbel {
namespace {

// Each way a run fails says what its log line says, the system's reason
// after it where there is one.
TEST(FailureText, SaysWhatTheRunLogged) {
  // The reason is looked up, not spelled out, since its wording depends on the system. This error
  // must not count as not-found, or folder_failure's row for it would read "folder not found".
  const OsError denied = testing::MEMORY_FAILURE;
  const std::string reason = os_error_text(denied);
  const struct {
    Status status;
    std::string text;
  } cases[] = {
      {Status(), ""},
      {Status(Fault::not_found, "Jeux"), "folder not found: Jeux"},
      {folder_failure("Jeux", testing::MEMORY_NOT_FOUND), "folder not found: Jeux"},
      {folder_failure("Roms\\Jeux", denied), "cannot read folder (" + reason + "): Roms\\Jeux"},
      {Status(Fault::not_found, "Caf\xC3\xA9", 0, {}, SubFault::no_short_name),
       "folder has no 8.3 name: Caf\xC3\xA9"},
      {Status(Fault::not_found, "/card", 0, {}, SubFault::no_list_file), "no romList.lch in /card"},
      {Status(Fault::cancelled), "cancelled"},
      {Status(Fault::cancelled, {}, 0, "nothing written"), "cancelled: nothing written"},
      {Status(Fault::too_many), "too many entries"},
      {Status(Fault::not_written, "/card/romList.lch.tmp", denied),
       "cannot write /card/romList.lch.tmp: " + reason},
      {Status(Fault::not_written, "/card/romList.lch.tmp"), "cannot write /card/romList.lch.tmp"},
      {Status(Fault::not_written, "/card/VRAX.FAV.bak", denied, std::string(BACKUP_NOT_MADE),
              SubFault::backup_not_made),
       "cannot write /card/VRAX.FAV.bak, so /card/VRAX.FAV was not replaced: " + reason},
      {Status(Fault::not_written, "/card/d/romList.lch", 0, std::string(PATH_TOO_LONG),
              SubFault::path_too_long),
       "cannot write /card/d/romList.lch: path too long"},
      {Status(Fault::refused, "romList.lch", 0,
              "the run would remove every line of romList.lch (3 in all)",
              SubFault::every_line_removed),
       "nothing written: the run would remove every line of romList.lch (3 in all)"},
      {Status(Fault::refused, "/card/romList.lch", denied, {}, SubFault::names_unreadable),
       "nothing written: the names in this file cannot be read (" + reason +
           "): /card/romList.lch"},
      {Status(Fault::refused, "/card/romList.lch.bak", 0, "damaged: cut short",
              SubFault::names_unreadable),
       "nothing written: the names in this file cannot be read (damaged: cut short): "
       "/card/romList.lch.bak"},
      {Status(Fault::busy, "/card"), "another run is writing this card: /card"},
  };
  // The backup row's status holds only "/card/VRAX.FAV.bak", so failure_text must drop ".bak" to
  // name the file not replaced. EXPECT_EQ lets the loop go on past a mismatch.
  for (const auto& c : cases) EXPECT_EQ(failure_text(c.status), c.text);
}

// A folder that is not there and one that may not be read are two faults,
// each with the system's reason.
TEST(FolderFailure, TellsMissingFromUnreadable) {
  // Error 0, no reason from the system, counts as missing, not as unreadable.
  EXPECT_EQ(folder_failure("Jeux", 0), Status(Fault::not_found, "Jeux"));
  // The status carries the error code although its message, "folder not found: Jeux", leaves the
  // reason out.
  EXPECT_EQ(folder_failure("Jeux", testing::MEMORY_NOT_FOUND),
            Status(Fault::not_found, "Jeux", testing::MEMORY_NOT_FOUND));
  EXPECT_EQ(folder_failure("Jeux", testing::MEMORY_FAILURE),
            Status(Fault::unreadable, "Jeux", testing::MEMORY_FAILURE));
}

}  // namespace
}  // namespace quorbel
