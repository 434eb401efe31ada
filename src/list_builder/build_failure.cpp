/*
 * Turns a failed Status into the one line of text that reports it. failure_text picks the sentence
 * by fault, refines it by sub-fault, and leaves the reason after the colon to the smaller
 * functions. folder_failure works the other way and makes a Status from a folder's system error.
 */
#include "list_builder/build_failure.h"

#include "platform/file_system.h"

namespace quorbel {

namespace {

// An empty reason returns the text as it is, so no sentence ends in a bare colon.
std::string with_reason(std::string text, const Status& status) {
  const std::string reason = write_failure_reason(status);
  return reason.empty() ? text : text + ": " + reason;
}

// The file that a failed ".bak" keeps: the path without its ".bak".
std::string_view backed_up_file(std::string_view backup) {
  // The result is a view into the caller's path and must not outlive it. "romList.lch.bak" gives
  // "romList.lch"; a path without the suffix comes back whole.
  constexpr std::string_view suffix = ".bak";
  if (backup.ends_with(suffix)) backup.remove_suffix(suffix.size());
  return backup;
}

}  // namespace

std::string write_failure_reason(const Status& status) {
  // With no system error behind a failed backup there is nothing to add, and the empty result
  // tells with_reason to stop at the sentence.
  if (status.os_error() == 0 && status.sub_fault() == SubFault::backup_not_made) return {};
  return status_reason(status);
}

std::string kept_reason(const Status& kept) {
  // Other sub-faults carry their wording in detail already; this one is put together from reason
  // and path.
  if (kept.sub_fault() != SubFault::names_unreadable) return kept.detail();
  return "the names in this file cannot be read (" + status_reason(kept) + "): " + kept.path();
}

Status folder_failure(std::string path, OsError error) {
  // An error of 0 counts as missing, so a folder that failed without a system error is reported as
  // not found.
  const bool missing = error == 0 || is_not_found(error);
  return Status(missing ? Fault::not_found : Fault::unreadable, std::move(path), error);
}

std::string failure_text(const Status& status) {
  const std::string& path = status.path();
  const std::string& detail = status.detail();
  switch (status.fault()) {
    case Fault::none:
      return {};
    case Fault::not_found:
      if (status.sub_fault() == SubFault::no_short_name) return "folder has no 8.3 name: " + path;
      if (status.sub_fault() == SubFault::no_list_file) return "no romList.lch in " + path;
      return "folder not found: " + path;
    case Fault::unreadable:
      // What a run fails to read is a folder: the files it cannot read are
      // logged, or are a guard's question.
      return "cannot read folder (" + os_error_text(status.os_error()) + "): " + path;
    case Fault::cancelled:
      return detail.empty() ? std::string("cancelled") : "cancelled: " + detail;
    case Fault::too_many:
      return "too many entries";
    case Fault::not_written:
      // Here path names the backup, so the message derives the file that stayed as it was and
      // names both.
      if (status.sub_fault() == SubFault::backup_not_made)
        return with_reason("cannot write " + path + ", so " + std::string(backed_up_file(path)) +
                               " was not replaced",
                           status);
      return with_reason("cannot write " + path, status);
    case Fault::refused:
      return "nothing written: " + kept_reason(status);
    case Fault::busy:
      return "another run is writing this card: " + path;
    case Fault::damaged:
    case Fault::too_long:
    case Fault::outside:
    case Fault::bad_input:
      // Not given by a run; said as plainly as it can be.
      return detail.empty() ? path : path + ": " + detail;
  }
  // Reached only by a fault value that matches no case, since every case returns.
  return {};
}

}  // namespace quorbel
