// The launcher's two files in the program folder, and the record of the
// list's files beside them: found under whatever spelling the folder gives
// them, read whole, and replaced safely.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/alloc.h"
#include "common/log.h"
#include "common/status.h"
#include "formats/line_record_format.h"
#include "platform/file_system.h"

namespace quorbel {

inline constexpr char LIST_FILE_NAME[] = "romList.lch";
inline constexpr char FAV_FILE_NAME[] = "VRAX.FAV";
// Where a system cannot lock a folder itself, the runs lock an object of the
// whole machine named after this and the program folder.
inline constexpr char CARD_LOCK_NAME[] = "quorbel-card";
// How long a run waits for another one to finish writing the same card.
inline constexpr int CARD_LOCK_WAIT_MS = 3000;

enum class LauncherFileKind { list, favourites, record };

// A launcher file found in the program folder, or its default name.
struct LauncherFile {
  std::string name;                 // as the file system spells it: the file is rewritten under it
  std::optional<ByteBuffer> bytes;  // none when the file is absent or could not be read
  bool found = false;
  OsError read_error = 0;   // why a file found has no bytes
  std::string read_detail;  // or our words for it, where the system gave none (UNTRUSTED_LINK)
  SubFault read_sub_fault = SubFault::none;  // and which of the failures it was
  // A preview's: what a real run would have put in its ".bak" when putting
  // it back (none: the ".bak" as it is).
  std::optional<ByteBuffer> planned_backup;
  // The bytes are known to make a whole file of its kind, checked where
  // they were read: its later readers need not check them again.
  bool whole = false;
  // The version of the file that bytes were read from, where the system
  // tells: its ".bak" is written from them while the file is still that one.
  std::optional<FileStamp> stamp;
};

struct LauncherFiles {
  LauncherFile list{LIST_FILE_NAME, {}, false, 0, {}, SubFault::none, {}, false, {}};
  LauncherFile favourites{FAV_FILE_NAME, {}, false, 0, {}, SubFault::none, {}, false, {}};
  // The launcher never reads it: only this program's runs.
  LauncherFile record{LINE_RECORD_FILE_NAME, {}, false, 0, {}, SubFault::none, {}, false, {}};
};

// The three files of the program folder (opened); when it cannot be listed,
// none is read and each keeps its default name.
LauncherFiles read_launcher_files(FolderHandle& folder);

// One run at a time changes the files of a program folder (its path;
// `folder`, the same opened once, is the one locked): the lock (null where
// the system has no locks), or Fault::busy with the folder, logged, when
// another run kept it for the whole wait. Then check_program_dir.
Result<std::unique_ptr<FolderLock>> lock_program_dir(std::string_view program_dir,
                                                     FolderHandle& folder, const LogSink& sink,
                                                     FileSystem& fs);

// The path must still lead to the folder opened, or nothing may be written
// there: Fault::not_written, FOLDER_REPLACED, logged.
Status check_program_dir(std::string_view program_dir, FolderHandle& folder, const LogSink& sink,
                         FileSystem& fs);

// What a replacement that a power cut or a pulled card stopped left of one
// launcher file, and what puts it back. Only what is certainly that run's
// own work is put back: beside a file that is missing, empty or damaged, a
// ".tmp" no older than the file and its ".bak" (the run made its ".bak",
// then its ".tmp"); one whole by its header's counts finishes the
// replacement. An empty file beside a whole ".bak" is given the ".bak" back,
// whatever the ".tmp": a cut during the last rename leaves it so on vfat.
// Anything else (no ".tmp", an older one) is the user's doing.
struct Restore {
  enum class Source { temporary, backup };
  Source source = Source::temporary;
  LauncherFileKind kind = LauncherFileKind::list;
  std::string temporary, backup;  // entries of the program folder
  std::string target;             // the file's native path
  ByteBuffer bytes;               // what the file holds once put back
  // What was found, in words: "romList.lch empty beside a whole, newer
  // romList.lch.tmp".
  std::string found;
  // What becomes of the damaged bytes, for the log: "; the damaged file kept
  // as romList.lch.bak"; empty when there were none.
  std::string note;
  // The damaged bytes that a ".tmp" replaces go to ".bak" first, unless it
  // holds them already.
  bool keep_replaced = false;
  // Its ".bak" holds another file of its kind: keeping the damaged bytes
  // there would lose that one (the guard's refusal, the file; ok otherwise).
  Status loses_backup;
};

// For a launcher file as read_launcher_files found it: what putting it back
// takes, or nothing.
std::optional<Restore> plan_restore(std::string_view program_dir, FolderHandle& folder,
                                    const LauncherFile& file, LauncherFileKind kind);

// Puts the file back as planned (the damaged bytes kept first where asked),
// reads it again into file and logs it; a failure to keep them is logged and
// leaves everything as it was. With preview nothing is written: file takes
// the bytes that a real run would put back, and the log says so.
void restore_file(Restore restore, FolderHandle& folder, LauncherFile& file, bool preview,
                  const LogSink& sink);

// The native path of a file of the program folder, as a message names it.
std::string launcher_file_path(std::string_view program_dir, std::string_view name);
// The same, or nothing when it or its ".tmp" is longer than MAX_PATH_BYTES
// (a cut path would name another file).
std::optional<std::string> program_file_path(std::string_view program_dir, std::string_view name);

// Replaces the file of the program folder (`folder`, its path program_dir
// naming it in messages) under its name with write_file_safely, its ".bak"
// from the bytes read where the file is still the version read; on
// failure logs "cannot write <path>", the path of the file that failed (the
// ".tmp" when that one could not be written), and gives that path and the
// system's reason: Fault::not_written (BACKUP_NOT_MADE when it was the
// ".bak"; PATH_TOO_LONG, nothing written, for a path over the limit of
// program_file_path).
Status write_program_file(std::string_view program_dir, FolderHandle& folder,
                          const LauncherFile& file, const ByteBuffer& bytes, const LogSink& sink);

// The launcher opens its two files by their 8.3 names "ROMLIST.LCH" and
// "VRAX.FAV"; a system that gave a file it wrote another one (a FUSE FAT
// driver gave "~1") left it unreachable. After a write: a warning for each
// file of the program folder whose 8.3 name the system tells and is not its
// own; the number of warnings.
int warn_at_launcher_short_names(FolderHandle& folder, const LauncherFiles& files,
                                 const LogSink& sink);

}  // namespace quorbel
