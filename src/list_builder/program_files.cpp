/*
 * Finds and reads the launcher's files and the line record in an opened program folder, mends what
 * a cut-off replacement left, and writes new contents. Reads and writes go through the
 * FolderHandle; the path passed beside it serves messages, the length limit and the check that it
 * still leads to that folder. Each file travels as a LauncherFile: read_launcher_files fills it,
 * plan_restore judges it without writing, restore_file carries the plan out and reads it again,
 * and write_program_file uses its bytes and stamp for the backup. A preview changes only the
 * LauncherFile in memory.
 */
#include "list_builder/program_files.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "list_builder/build_failure.h"
#include "platform/path.h"
#include "common/text_encoding.h"
#include "formats/favourites_format.h"
#include "formats/romlist_format.h"
#include "platform/whole_file.h"
#include "scan/dir_listing.h"

namespace quorbel {

namespace {

// A file as one open shows it: its bytes and when they last changed.
struct FileState {
  bool present = false;             // something that could be opened is there
  std::optional<ByteBuffer> bytes;  // none when it could not be read whole
  std::optional<std::int64_t> modified;
};

// Time and bytes come from one handle, so they belong to the same opened file. A file that cannot
// be opened looks like a missing one; one that opens but cannot be read stays present without
// bytes, and plan_restore tells these two apart.
FileState file_state(FolderHandle& folder, std::string_view name) {
  Result<std::unique_ptr<ReadHandle>> handle = folder.open_trusted_read(name);
  if (!handle) return {};
  FileState state{true, {}, std::nullopt};
  if (Result<std::int64_t> modified = (*handle)->modified()) state.modified = *modified;
  if (Result<ByteBuffer> read = read_open_file(**handle, name)) state.bytes = std::move(*read);
  return state;
}

// Why the bytes are no whole file of their kind; empty when they are one.
std::string damage_of(const ByteBuffer& bytes, LauncherFileKind kind) {
  const std::span<const std::uint8_t> data(bytes.data(), bytes.size());
  if (kind == LauncherFileKind::list) {
    const Status checked = check_rom_list(data);
    if (checked) return {};
    // An empty text means a whole file to the callers, so a failed check without words of its own
    // must still give some.
    return checked.detail().empty() ? std::string(LIST_NOT_A_LIST_FILE) : checked.detail();
  }
  if (kind == LauncherFileKind::record) {
    const Status checked = check_line_record(data);
    return checked ? std::string() : checked.detail();
  }
  // Decoding alone does not prove the file whole: its size must also reach the header plus
  // entry_count entries. Bytes beyond that are not counted as damage.
  const Result<FavouritesFile> file = decode_favourites_file(data);
  if (!file) return file.status().detail();
  // The decoder leaves out the entries that the file lacks.
  if (data.size() < FAV_HEADER_SIZE + static_cast<std::size_t>(file->entry_count) * FAV_ENTRY_SIZE)
    return std::string(LIST_CUT_SHORT);
  return {};
}

// No bytes and zero bytes are both not whole, whatever the kind, and damage_of is not asked about
// them.
bool is_whole(const std::optional<ByteBuffer>& bytes, LauncherFileKind kind) {
  return bytes && bytes->size() > 0 && damage_of(*bytes, kind).empty();
}

// Whether the bytes begin as a file of the kind: they hold one, whole or not.
bool holds_one(const ByteBuffer& bytes, LauncherFileKind kind) {
  const std::span<const std::uint8_t> data(bytes.data(), bytes.size());
  // This asks less than is_whole: a list cut short after a good beginning still counts, so that
  // plan_restore does not pass over a damaged ".bak" as worthless.
  switch (kind) {
    case LauncherFileKind::list:
      return is_rom_list_file(data);
    case LauncherFileKind::favourites:
      return is_favourites_file(data);
    case LauncherFileKind::record:
      return is_line_record_file(data);
  }
  return false;
}

// The size is compared first, so that std::equal does not read past the end of the shorter buffer.
// Equal buffers match, and so does an empty prefix.
bool begins_with(const ByteBuffer& bytes, const ByteBuffer& prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.data(), prefix.data() + prefix.size(), bytes.data());
}

// The file's bytes, or none and why.
void read_into(LauncherFile& file, std::string_view name, FolderHandle& folder,
               LauncherFileKind kind) {
  // Each result of the read is set anew, on failure too, so a second read leaves no old error,
  // bytes or stamp behind. The name, found and planned_backup are left to the callers.
  Result<FileVersion> read = read_file_version(folder, name);
  file.read_error = read.status().os_error();
  file.read_detail = read.status().detail();
  file.read_sub_fault = read.status().sub_fault();
  file.bytes = read ? std::optional<ByteBuffer>(std::move(read->bytes)) : std::nullopt;
  file.stamp = read ? read->stamp : std::nullopt;
  // Comes last, since it judges the bytes just stored.
  file.whole = is_whole(file.bytes, kind);
}

LauncherFile find_program_file(const DirListing& listing, const char* default_name,
                               LauncherFileKind kind, FolderHandle& folder) {
  // Without an entry in the listing this goes back as it is: the default name, no bytes, found
  // false.
  LauncherFile file{default_name, {}, false, 0, {}, SubFault::none, {}, false, {}};
  if (const std::optional<std::size_t> found = find_dir_entry(listing, default_name, false)) {
    const DirEntry& entry = listing.entries[*found];
    // Its own name, not the listing's Windows-1252 form of it.
    file.name = entry.name;
    read_into(file, entry.name, folder, kind);
    // Set even when the read failed. A file that is there but unreadable must not pass for a
    // missing one, beside which plan_restore would put a ".tmp" in place.
    file.found = true;
  }
  return file;
}

}  // namespace

LauncherFiles read_launcher_files(FolderHandle& folder) {
  LauncherFiles files;
  DirListing listing;
  // One listing serves all three lookups. It is freed only where it was filled, and the
  // LauncherFiles keep copies of the names, not references into it.
  if (was_listed(list_folder(folder, listing))) {
    files.list = find_program_file(listing, LIST_FILE_NAME, LauncherFileKind::list, folder);
    files.favourites =
        find_program_file(listing, FAV_FILE_NAME, LauncherFileKind::favourites, folder);
    files.record =
        find_program_file(listing, LINE_RECORD_FILE_NAME, LauncherFileKind::record, folder);
    free_listing(listing);
  }
  return files;
}

// A whole ".tmp" no older than the file and its ".bak" is preferred. Failing that, only an empty
// file gets a plan, from a whole ".bak". Both neighbours are read here, but nothing is written.
std::optional<Restore> plan_restore(std::string_view program_dir, FolderHandle& folder,
                                    const LauncherFile& file, LauncherFileKind kind) {
  // A file that is there but could not be read is left alone, since nothing shows that it is
  // damaged. Past this line a found file has bytes and they are not whole; the code below reads
  // file.bytes relying on that.
  if (file.found && (!file.bytes || file.whole || is_whole(file.bytes, kind))) return std::nullopt;
  const std::optional<std::string> target = program_file_path(program_dir, file.name);
  if (!target) return std::nullopt;
  Restore restore;
  restore.kind = kind;
  restore.target = *target;
  const std::string& entry = file.name;
  restore.temporary = entry + ".tmp";
  restore.backup = entry + ".bak";
  FileState temporary = file_state(folder, restore.temporary);
  FileState backup = file_state(folder, restore.backup);
  // A missing file is not an empty one: a ".bak" alone does not bring back a file that is gone.
  const bool empty = file.found && file.bytes && file.bytes->size() == 0;
  // A cut during the last rename leaves the list empty and no ".tmp" on
  // vfat; a whole ".bak" is then the list as it was, whatever the ".tmp".
  const auto from_backup = [&](std::string found) -> std::optional<Restore> {
    // The lambda moves the backup's bytes and the plan out of the enclosing function, so it may be
    // called once only; each call below is a return.
    if (!empty || !is_whole(backup.bytes, kind)) return std::nullopt;
    restore.source = Restore::Source::backup;
    restore.bytes = std::move(*backup.bytes);
    restore.found = std::move(found);
    // The plan is captured by reference and is no local of the lambda, so without the move it
    // would be copied.
    return std::move(restore);
  };
  const std::string& name = file.name;
  const std::string beside_backup = name + " empty beside a whole " + name + ".bak";
  if (!temporary.modified) return from_backup(beside_backup);  // no ".tmp" that tells its age
  // Opened again for its time, which LauncherFile does not carry. A missing file gives a state
  // that is not present and so passes the age test.
  const FileState current = file.found ? file_state(folder, entry) : FileState();
  // Equal times pass. FAT keeps write times in steps of two seconds, so a ".bak" and the ".tmp"
  // made right after it may show the same one. With the ".tmp" at 100, a ".bak" at 100 passes and
  // one at 102 does not. A file that is there but tells no time fails.
  const auto no_older_than = [&](const FileState& other) {
    return !other.present || (other.modified && *other.modified <= *temporary.modified);
  };
  if (!no_older_than(current) || !no_older_than(backup)) return from_backup(beside_backup);

  // Stays empty for a missing or empty file, which has no bytes worth keeping; the early return
  // below relies on that.
  const std::string damage = file.found && !empty ? damage_of(*file.bytes, kind) : std::string();
  const std::string state = !file.found ? "no " + name
                            : empty     ? name + " empty"
                                        : name + " damaged (" + damage + ")";
  const std::string tmp_name = name + ".tmp";
  if (is_whole(temporary.bytes, kind)) {
    restore.bytes = std::move(*temporary.bytes);
    restore.found = state + " beside a whole, newer " + tmp_name;
    if (damage.empty()) return restore;
    // The damaged file may be just the beginning of its backup: 4096 bytes equal to the first 4096
    // of a ".bak" of 6000 hold nothing that the ".bak" lacks, so no copy is needed.
    if (backup.bytes && begins_with(*backup.bytes, *file.bytes)) {
      restore.note = "; " + name + ".bak holds all of the damaged file";
      return restore;
    }
    restore.keep_replaced = true;
    restore.note = "; the damaged file kept as " + name + ".bak";
    // A ".bak" that cannot be read counts as holding another file, since nothing shows otherwise.
    // One that does not begin as a file of this kind may be overwritten without an objection.
    if (backup.present && (!backup.bytes || holds_one(*backup.bytes, kind))) {
      // The plan is returned complete all the same. restore_file does not look at loses_backup, so
      // the caller must weigh it before carrying the plan out.
      restore.loses_backup =
          Status(Fault::refused, *target, 0,
                 "damaged: " + damage + ", beside a whole, newer " + tmp_name +
                     " that would replace it while " + name + ".bak holds another one",
                 SubFault::names_unreadable);
      restore.note += " in place of the one it held";
    }
    return restore;
  }
  // The ".tmp" is new enough but not whole, so its run was cut while writing it. Only an empty
  // file beside a whole ".bak" can still be helped.
  return from_backup(state + " beside an unfinished, newer " + tmp_name);
}

void restore_file(Restore restore, FolderHandle& folder, LauncherFile& file, bool preview,
                  const LogSink& sink) {
  const bool from_temporary = restore.source == Restore::Source::temporary;
  const std::string& source = from_temporary ? restore.temporary : restore.backup;
  const std::string source_name = file.name + (from_temporary ? ".tmp" : ".bak");
  if (preview) {
    // The old bytes must be moved out before the next line replaces them.
    if (restore.keep_replaced) file.planned_backup = std::move(file.bytes);
    file.bytes = std::move(restore.bytes);
    // The stamp belonged to the bytes just replaced. Left in place, it would pair the restored
    // bytes with a version of the file that never held them.
    file.stamp.reset();
    file.whole = true;  // only a whole file is put back
    file.found = true;
    file.read_error = 0;
    log_printf(sink, {LogKind::would_restore, restore.target, restore.found},
               "a real run would restore from %s (%s: an earlier run was cut off%s): %s",
               source_name.c_str(), restore.found.c_str(), restore.note.c_str(),
               restore.target.c_str());
    return;
  }
  // A reference into file, which stays good through the second read because read_into does not
  // touch the name.
  const std::string& target = file.name;
  if (restore.keep_replaced) {
    // The damaged bytes are copied before anything replaces them. When the copy fails, the return
    // leaves the file and its ".tmp" in place for a later run.
    if (const Status copied = folder.copy_file(target, restore.backup); !copied) {
      const Status failed(Fault::not_written, restore.target + ".bak", copied.os_error(),
                          std::string(BACKUP_NOT_MADE), SubFault::backup_not_made);
      log_printf(sink, {LogKind::cannot_write, failed.path(), write_failure_reason(failed)}, "%s",
                 failure_text(failed).c_str());
      return;
    }
    // Asks for the copy to reach the disk before the rename drops the original; a cut between the
    // two could otherwise cost both.
    folder.sync();
  }
  // The ".tmp" is used up by the rename, while the ".bak" is copied and so stays as a backup.
  const Status put =
      from_temporary ? folder.rename_replace(source, target) : folder.copy_file(source, target);
  if (!put) return;
  folder.sync();
  // Reads what the folder now holds rather than taking restore.bytes, so that bytes and stamp
  // match the file that a later write will back up.
  read_into(file, target, folder, restore.kind);
  file.found = true;
  log_printf(sink, {LogKind::restored, restore.target, restore.found},
             "restored from %s (%s: an earlier run was cut off%s): %s", source_name.c_str(),
             restore.found.c_str(), restore.note.c_str(), restore.target.c_str());
}

// Only Fault::busy ends the run at the lock. Another failure to lock gives a null lock, which is
// still a success to the caller.
Result<std::unique_ptr<FolderLock>> lock_program_dir(std::string_view program_dir,
                                                     FolderHandle& folder, const LogSink& sink,
                                                     FileSystem& fs) {
  Result<std::unique_ptr<FolderLock>> attempt = folder.lock(CARD_LOCK_NAME, CARD_LOCK_WAIT_MS);
  std::string shown(program_dir);
  to_native_separators(shown);
  if (attempt.status().fault() == Fault::busy) {
    const Status busy(Fault::busy, shown);
    log_printf(sink, {LogKind::card_busy, shown}, "%s", failure_text(busy).c_str());
    return busy;
  }
  // Checked after the lock, because the wait for it may last CARD_LOCK_WAIT_MS, long enough for
  // the folder at the path to be swapped.
  if (Status here = check_program_dir(program_dir, folder, sink, fs); !here) return here;
  // A file system without locks cannot be guarded; the run goes on as it can.
  return attempt ? std::move(*attempt) : std::unique_ptr<FolderLock>();
}

// Compares what the path leads to now with the folder opened earlier, so a link put at the path
// that leads elsewhere is noticed as well.
Status check_program_dir(std::string_view program_dir, FolderHandle& folder, const LogSink& sink,
                         FileSystem& fs) {
  // Whoever may rename the folder's parent could put another folder at its
  // path meanwhile; what this run read and would write is in the one opened.
  if (fs.folder_identity(program_dir) == folder.identity()) return {};
  std::string shown(program_dir);
  to_native_separators(shown);
  const Status replaced(Fault::not_written, shown, 0, std::string(FOLDER_REPLACED));
  log_printf(sink, {LogKind::cannot_write, shown, FOLDER_REPLACED}, "%s",
             failure_text(replaced).c_str());
  return replaced;
}

std::string launcher_file_path(std::string_view program_dir, std::string_view name) {
  std::string path;
  path.reserve(program_dir.size() + 1 + name.size());
  path.append(program_dir).append("/").append(name);
  // Converts the joined path as a whole, so separators inside program_dir change along with the
  // one added here.
  to_native_separators(path);
  return path;
}

std::optional<std::string> program_file_path(std::string_view program_dir, std::string_view name) {
  std::string path = launcher_file_path(program_dir, name);
  // Leaves four bytes for the suffix: a path of MAX_PATH_BYTES - 4 passes, one byte more does not.
  // The ".bak" is as long and fits too.
  if (path.size() + std::string_view(".tmp").size() > MAX_PATH_BYTES) return std::nullopt;
  return path;
}

// A path over the limit is refused rather than cut, since a cut path names
// another file.
Status write_program_file(std::string_view program_dir, FolderHandle& folder,
                          const LauncherFile& file, const ByteBuffer& bytes, const LogSink& sink) {
  const std::string& name = file.name;
  // The backup can be made from memory only with both the bytes and the stamp of their version. A
  // missing file has no bytes, and a system that tells no version gives no stamp;
  // write_file_safely then gets null.
  const std::optional<HeldFile> held =
      file.bytes && file.stamp ? std::optional<HeldFile>({file.bytes->bytes(), *file.stamp})
                               : std::nullopt;
  Status status;
  // Tested before the write, so a path too long leaves the folder untouched.
  if (!program_file_path(program_dir, name)) {
    status = Status(Fault::not_written, launcher_file_path(program_dir, name), 0,
                    std::string(PATH_TOO_LONG), SubFault::path_too_long);
  } else if (Status written = write_file_safely(folder, name, bytes.data(), bytes.size(),
                                                held ? &*held : nullptr);
             !written) {
    // The failing file may be the ".tmp" or the ".bak", so the path is built from the name in the
    // status, not from the file's own.
    status = Status(Fault::not_written, launcher_file_path(program_dir, written.path()),
                    written.os_error(), written.detail(), written.sub_fault());
  } else {
    return status;
  }
  // The line names the file that failed and gives its reason apart.
  const Status unexplained =
      status.sub_fault() == SubFault::backup_not_made
          ? Status(Fault::not_written, status.path(), 0, status.detail(), status.sub_fault())
          : Status(Fault::not_written, status.path());
  log_printf(sink, {LogKind::cannot_write, status.path(), write_failure_reason(status)}, "%s",
             failure_text(unexplained).c_str());
  // The caller gets the status with the system's error and detail, not the shortened one made for
  // the log line.
  return status;
}

int warn_at_launcher_short_names(FolderHandle& folder, const LauncherFiles& files,
                                 const LogSink& sink) {
  // The folder is listed anew, since the write may have given the files other 8.3 names than they
  // had when read.
  std::vector<FoundEntry> found;
  if (!was_listed(folder.list_entries(found))) return 0;
  // The record is left out, as the launcher does not open it. The long name is matched below
  // without regard to ASCII case, the 8.3 name exactly.
  const struct {
    const std::string& name;
    std::string_view short_name;
  } launcher_files[] = {{files.list.name, "ROMLIST.LCH"}, {files.favourites.name, "VRAX.FAV"}};
  int warnings = 0;
  for (const auto& file : launcher_files) {
    for (const FoundEntry& entry : found) {
      if (entry.is_directory || !equals_ignoring_ascii_case(entry.long_name, file.name)) continue;
      // Where the system tells no 8.3 name, the name is its own long one.
      if (!entry.alternate_name.empty() && entry.alternate_name != file.short_name) {
        // Each byte of 0x80 or above becomes one "?", so the warning stays plain ASCII.
        std::string shown;
        for (const char c : entry.alternate_name)
          shown += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        // short_name is a string_view, which promises no closing null, so its length is passed
        // with it.
        log_printf(
            sink, {LogKind::warning, file.name},
            "WARNING: %s has the 8.3 name %s, not %.*s: the launcher cannot open it (write it "
            "where the card is mounted as vfat, or on Windows)",
            file.name.c_str(), shown.c_str(), static_cast<int>(file.short_name.size()),
            file.short_name.data());
        ++warnings;
      }
      // The first entry of that name settles the matter, warning or not. A file that is not in the
      // folder matches no entry and gives no warning.
      break;
    }
  }
  return warnings;
}

}  // namespace quorbel
