// The OS layer: the few file-system operations that the core calls on. A
// path or name is the system's own bytes (POSIX: as they are, whatever they
// encode; Windows: UTF-8, in UTF-16 only inside the Win32 calls). One real
// implementation per platform (os_file_system) and an in-memory one for
// tests (tests/support/memory_file_system.h).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/alloc.h"
#include "common/status.h"

namespace quorbel {

// One entry of a folder as the file system gives it.
struct FoundEntry {
  std::string long_name;
  // The 8.3 name that the file system keeps, as its bytes are stored on the
  // volume (in the volume's DOS code page); empty when none.
  std::string alternate_name;
  // The file system keeps an 8.3 name whose stored bytes cannot be told
  // exactly: the entry must not be listed under a guess of them.
  bool alternate_name_inexact = false;
  bool is_directory = false;  // a link counts as what it points to
  // Neither a plain file nor a folder: a pipe, a socket, a device, or a link
  // that leads nowhere. Never an image to read.
  bool is_special = false;
  std::uint64_t size = 0;
  // A plain file's last change, in nanoseconds since 1970-01-01 00:00 UTC
  // (the same on every system, so that a record made on one compares on
  // another); 0 when not told.
  std::int64_t modified = 0;
  // The entry is there, but the system would not tell what it is (size and
  // kind unknown): why. 0 when it did.
  OsError kind_error = 0;
  // A link whose target lies outside the folder that was opened by its path
  // (the card): never followed, so that nothing of what it points at is
  // told but whether it is a folder.
  bool leads_outside = false;
};

enum class PathKind { missing, file, directory };

// What identifies a folder, however it is reached (device and inode; volume
// serial and file index).
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// What a folder lies on, as far as the system tells.
struct FolderVolume {
  // The system's own name of the file system: "vfat", "exfat", "ext4",
  // "fuse.fusefat" (Linux); "FAT32", "exFAT", "NTFS" (Windows); "msdos",
  // "apfs" (macOS).
  std::string file_system;
  // What it is mounted from, where the system says: the device or image file
  // (Linux, macOS); empty on Windows.
  std::string source;
  // Where that volume is mounted (Linux, macOS), or its root (Windows).
  std::string mount_point;
  // The volume's folder that is mounted there ("/" for the whole volume;
  // another one for a bind mount); empty on Windows.
  std::string mounted_root;
  // A FAT12, FAT16 or FAT32 volume, whatever driver shows it.
  bool fat = false;
  // The listing gives each entry's 8.3 name: FAT through Linux's own vfat or
  // msdos driver, FAT and NTFS on Windows (where an NTFS volume may have
  // them switched off). Not FUSE FAT drivers, nor macOS.
  bool gives_short_names = false;
};

// One version of a file: which file it is, its size, and when its bytes and
// its entry last changed. The same stamp later on the same path: the same
// bytes.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::int64_t size = 0;
  // In nanoseconds of the system's clock: the bytes, and the entry (POSIX's
  // ctime, which no call sets back where the file system keeps one).
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Bytes in hand, read from that version of a file.
struct HeldFile {
  std::span<const std::uint8_t> bytes;
  FileStamp stamp;
};

// Where ReadHandle::find_bytes found its bytes.
struct BytesFound {
  // The index of the first offset that holds them; the count of offsets when
  // none does.
  std::size_t index = 0;
  // Why a read failed, when one did (the last such failure): Fault::unreadable
  // with the system's reason. A place that cannot be read holds no bytes.
  Status failure;
};

// The most bytes that ReadHandle::find_bytes looks for.
inline constexpr std::size_t MAX_FOUND_BYTES = 8;

// A file opened for reading that others may read and write meanwhile. Its
// failures name no path (the handle does not know it): the caller adds it.
class ReadHandle {
 public:
  virtual ~ReadHandle() = default;
  // Bytes read at offset (fewer at the end of the file), or why none were:
  // Fault::unreadable with the system's reason. Called for every image, so a
  // read that works allocates nothing.
  virtual Result<int> read_at(std::int64_t offset, void* buffer, int length) = 0;
  // The first of the offsets, read in their order, where the file holds
  // `bytes` (at most MAX_FOUND_BYTES). One call for the hundred places of the
  // signature test, which a system reads in a loop of its own.
  virtual BytesFound find_bytes(std::span<const std::int64_t> offsets,
                                std::span<const std::uint8_t> bytes) {
    assert(bytes.size() <= MAX_FOUND_BYTES);
    BytesFound found{offsets.size(), {}};
    std::uint8_t got[MAX_FOUND_BYTES];
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      const Result<int> read = read_at(offsets[i], got, static_cast<int>(bytes.size()));
      if (!read) {
        found.failure = read.status();
      } else if (static_cast<std::size_t>(*read) == bytes.size() &&
                 std::memcmp(got, bytes.data(), bytes.size()) == 0) {
        found.index = i;
        break;
      }
    }
    return found;
  }
  // The file's size; Fault::not_found when it is no plain file (a pipe or a
  // device is never taken for a file to read whole).
  virtual Result<std::int64_t> size() = 0;
  // A hint that the bytes from offset on will be read soon, here and there,
  // so that the system fetches them in large reads rather than page by page.
  virtual void will_read(std::int64_t /*offset*/, std::int64_t /*length*/) {}
  // A hint that the reads to come are few and far apart: the system should
  // read no more than each asks for, not the pages after it as well.
  virtual void no_read_ahead() {}
  // When the file's bytes were last changed, in nanoseconds of the system's
  // clock (files of one volume compare); Fault::unreadable when it does not
  // tell.
  virtual Result<std::int64_t> modified() { return Status(Fault::unreadable); }
  // Which version of the file is open; nothing where the system does not
  // tell.
  virtual std::optional<FileStamp> stamp() { return std::nullopt; }
};

// Held while a program changes the launcher's files of a folder.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

// A folder opened once: its entries are reached relative to it, without the
// system looking the folder's own path up again for each of them, so that a
// folder moved or replaced at that path meanwhile changes nothing of what is
// read or written. A folder opened by its path (FileSystem::open_folder) is
// the card of the folders opened from it: a link that leads outside it is
// not followed. Its failures name no path, as a ReadHandle's.
class FolderHandle {
 public:
  virtual ~FolderHandle() = default;
  // As FileSystem::list_entries, for this folder.
  virtual Status list_entries(std::vector<FoundEntry>& out) = 0;
  // The entry of that name, or why it cannot be opened (LEADS_OUTSIDE).
  virtual Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view name) = 0;
  // The same entry handed to `read` while it is open, or why it could not be
  // opened: a system that can keeps the handle off the heap, for the
  // signature test, which opens every image.
  virtual Status read_shared(std::string_view name, const std::function<void(ReadHandle&)>& read) {
    Result<std::unique_ptr<ReadHandle>> file = open_shared_read(name);
    if (!file) return file.status();
    read(**file);
    return {};
  }
  // The same through no link but this program's own, wherever that leads
  // (UNTRUSTED_LINK): for the files that the program itself keeps there.
  virtual Result<std::unique_ptr<ReadHandle>> open_trusted_read(std::string_view name) = 0;
  virtual Result<std::unique_ptr<FolderHandle>> open_folder(std::string_view name) = 0;
  // What identifies this folder as it was opened, or nothing.
  virtual std::optional<FolderIdentity> identity() = 0;
  // The calls of FileSystem of the same names, on the entries of this folder.
  virtual PathKind kind(std::string_view name) = 0;
  virtual Status write_file(std::string_view name, const std::uint8_t* data, std::size_t size,
                            std::string_view mode_of = {}) = 0;
  virtual Status copy_file(std::string_view from, std::string_view to) = 0;
  // As copy_file; where the file opened to copy is still the version that
  // `held` was read from, its bytes are written from held, not read again.
  virtual Status copy_held_file(std::string_view from, std::string_view to,
                                const HeldFile& /*held*/) {
    return copy_file(from, to);
  }
  virtual Status rename_replace(std::string_view from, std::string_view to) = 0;
  virtual void remove_file(std::string_view name) = 0;
  virtual void sync() = 0;
  virtual Result<std::unique_ptr<FolderLock>> lock(std::string_view lock_name, int wait_ms) = 0;
};

// Whether the code says that nothing is at the path (or on the way to it).
bool is_not_found(OsError error);

// The system's words for the code, UTF-8 ("Permission denied"); empty for 0.
std::string os_error_text(OsError error);
// Whether the code says that the user may not do it (and root may).
bool is_access_denied(OsError error);

// Why a status failed: the system's reason where it gave one, else ours.
inline std::string status_reason(const Status& status) {
  return status.os_error() != 0 ? os_error_text(status.os_error()) : status.detail();
}

// message + ": " + the system's words, or message alone when it gave none.
inline std::string with_os_reason(std::string message, OsError error) {
  if (error != 0) message += ": " + os_error_text(error);
  return message;
}

// The status of an OS call on path that failed with error: Fault::not_found
// when the code says that nothing is there, else `fault`.
inline Status os_failure(Fault fault, std::string_view path, OsError error,
                         std::string_view detail = {}) {
  return Status(is_not_found(error) ? Fault::not_found : fault, std::string(path), error,
                std::string(detail));
}

// The details that tell apart two failures of one fault, where callers must.
// write_file: the file could not be opened for writing (nothing changed), or
// it was opened but a write, the flush to disk or the close failed (the file
// is removed again); both Fault::not_written.
inline constexpr std::string_view NOT_CREATED = "not created";
inline constexpr std::string_view INCOMPLETE = "incomplete";
// list_entries: an error ended the listing partway (Fault::unreadable); the
// entries so far are appended.
inline constexpr std::string_view CUT_SHORT = "cut short";
// check_short_names: a character set of the 8.3 names cannot be converted.
inline constexpr std::string_view NO_CONVERTER = "no converter";

// copy_file (Fault::not_written), open_trusted_read (Fault::unreadable): the
// file to read is a link that this program does not read through (on POSIX
// one that another user owns, who could point it at a file of this user's);
// its path is the link's.
inline constexpr std::string_view UNTRUSTED_LINK = "a link that another user owns";
// A folder handle's opens: a link that leads outside the card,
// Fault::unreadable.
inline constexpr std::string_view LEADS_OUTSIDE = "link leads outside the card";
// The path of a folder opened once leads to another folder, or to none:
// nothing may be written there (Fault::not_written).
inline constexpr std::string_view FOLDER_REPLACED = "folder moved or replaced during the run";

// Whether the listing's status says that it ended partway, its entries so
// far given.
inline bool is_cut_short(const Status& status) { return status.sub_fault() == SubFault::cut_short; }
// Whether the listing's status says that the folder was read, whole or in part.
inline bool was_listed(const Status& status) { return status.ok() || is_cut_short(status); }

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Appends the folder's entries in the order the file system gives them,
  // without "." and "..". When the folder cannot be opened, nothing is
  // appended and the status says why; when an error ends the listing after
  // it began, the entries so far are appended and the status is CUT_SHORT.
  virtual Status list_entries(std::string_view folder, std::vector<FoundEntry>& out) = 0;
  virtual PathKind path_kind(std::string_view path) = 0;
  // Identity of the folder at path (links followed), or nothing.
  virtual std::optional<FolderIdentity> folder_identity(std::string_view path) = 0;
  // The file, or why it cannot be opened.
  virtual Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view path) = 0;
  // The folder at path (links followed), or why there is none. This one
  // reaches every entry through its full path, with the calls above and
  // below, and leaves the reason a folder cannot be read to its listing.
  virtual Result<std::unique_ptr<FolderHandle>> open_folder(std::string_view path);
  // Creates path anew (what was there goes first, a link itself and not what
  // it points at; the new file is never opened through a link made
  // meanwhile) and writes the bytes through to the disk; with mode_of, it
  // gets the permissions of that file (on POSIX, but never setuid, setgid
  // or sticky). A failure is Fault::not_written, NOT_CREATED or INCOMPLETE.
  virtual Status write_file(std::string_view path, const std::uint8_t* data, std::size_t size,
                            std::string_view mode_of = {}) = 0;
  // Copies a file onto `to`, replacing a file of that name; on POSIX the copy
  // keeps the source's permissions but setuid, setgid and sticky. A source
  // that is an untrusted link is not read: UNTRUSTED_LINK.
  virtual Status copy_file(std::string_view from, std::string_view to) = 0;
  // What the folder at path lies on; nothing when the system does not say
  // (or the folder cannot be opened).
  virtual std::optional<FolderVolume> folder_volume(std::string_view /*path*/) {
    return std::nullopt;
  }
  // Where the system shows the long names of a FAT volume but not its 8.3
  // names, the listings read those from the volume. Ok when they can for the
  // volume under this folder (or it is no such volume); else
  // Fault::unreadable, the path being the device or image (as the process
  // that serves the mount names it; the mount table's word when none was
  // found) and why it could not be read: the system's reason, or our words
  // in the detail (no server found, no answer in time, a volume that does
  // not hold what the mount lists). Where the system shows the 8.3 names in a
  // character set that must be converted back to the card's code page, and
  // the C library cannot: Fault::unreadable, NO_CONVERTER, the path being the
  // set as the mount names it ("code page 850") and the system's reason.
  virtual Status check_short_names(std::string_view /*folder*/) { return {}; }
  // Renames `from` onto `to`, replacing a file of that name, then makes the
  // rename durable (a failure of that last step does not change the result).
  virtual Status rename_replace(std::string_view from, std::string_view to) = 0;
  // Removes the file (a link itself, not what it points at); quietly, when
  // there is none.
  virtual void remove_file(std::string_view path) = 0;
  // Makes the folder's entries and everything written on its file system so
  // far durable, so that a power cut cannot undo them or reorder them with
  // what comes next. Where the system cannot, this does what it can.
  virtual void sync_folder(std::string_view folder) = 0;
  // An exclusive lock on the folder between programs, released when the
  // returned object goes (also when the program dies: the system drops it).
  // Held elsewhere, the call tries again for up to wait_ms. Every program of
  // the machine meets it, whatever its account and environment: on POSIX the
  // folder itself is locked; where a folder cannot be locked (Windows), the
  // lock is an object of the whole machine named after lock_name and the
  // folder's identity.
  // Fault::busy when another program held it for the whole wait; another
  // fault when the system could not lock (no such folder, no locks there).
  virtual Result<std::unique_ptr<FolderLock>> lock_folder(std::string_view folder,
                                                          std::string_view lock_name,
                                                          int wait_ms) = 0;
};

// The real file system of this platform. The programs pick it at their entry
// (tests and benchmarks where they want the real thing); the code below them
// is handed the file system it works on.
FileSystem& os_file_system();

// Path conventions of this platform.
bool is_path_separator(char c);  // "\" and "/" on Windows, "/" elsewhere
// Whether path is read from the current directory (on Windows: no leading
// separator, no drive).
bool is_relative_path(std::string_view path);
char native_separator();
// Whether two spellings of a path that differ in letter case name one file.
bool paths_fold_case();
// The list writer forms its paths with "/"; this makes them native.
void to_native_separators(std::string& path);
// An absolute, lexically normalised form of path ("." and ".." resolved),
// relative paths taken from the current directory.
std::string make_absolute(std::string_view path);
std::string current_directory();

// A name to the system's ANSI code page into out[capacity], at most
// capacity - 1 bytes and a NUL; what has no form becomes `replacement`.
// Returns the length.
std::size_t name_to_ansi(std::string_view name, char replacement, char* out, std::size_t capacity);
// Bytes of the system's ANSI code page as a name; empty when they are no
// valid text there, so that they equal no name.
std::string ansi_to_name(std::string_view bytes);

}  // namespace quorbel
