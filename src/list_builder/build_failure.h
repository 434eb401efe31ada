// What a failed run says: the one text of each way the list builder fails,
// made from its status, for the run's log and a front end's message alike.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"
#include "platform/whole_file.h"

namespace quorbel {

// The detail of a write (Fault::not_written) whose path does not fit the
// buffers it is formed in (shown as far as it fits); beside it stands
// write_file_safely's BACKUP_NOT_MADE (the status's path is the ".bak").
inline constexpr std::string_view PATH_TOO_LONG = "path too long";

// How the reason of the guard against emptying the old list begins (the
// detail of SubFault::every_line_removed): the names typed into the list
// would go with its lines.
inline constexpr std::string_view EVERY_LINE_REMOVED = "the run would remove every line of ";

// Whether a refusal is that guard's, not the one beside unnamed images.
inline bool is_emptying_refusal(const Status& refused) {
  return refused.fault() == Fault::refused && refused.sub_fault() == SubFault::every_line_removed;
}

// Why a guard kept the files as they are (Fault::refused): what failure_text
// says after "nothing written: ".
std::string kept_reason(const Status& kept);

// A folder that could not be opened or listed, for the reason the system
// gave: not_found when nothing is there, unreadable when it is there but may
// not be read.
Status folder_failure(std::string path, OsError error);

// The message (UTF-8) of a status that build_rom_list, merge_and_write or
// publish_list gave, or of the favourites' write in the report: the words
// of the line that the run logged, with the system's reason after ": " where
// there is one. Empty for a status that is ok.
std::string failure_text(const Status& status);

// Why a write failed, as failure_text ends: the system's reason, or ours;
// empty when there is neither.
std::string write_failure_reason(const Status& status);

}  // namespace quorbel
