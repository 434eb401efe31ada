// The OS layer: the few file-system operations that the core calls on, over
// UTF-16 paths. One real implementation per platform (os_file_system) and an
// in-memory one for tests (tests/support/memory_file_system.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/alloc.h"
#include "common/status.h"

namespace quorbel {

// One entry of a folder as the file system gives it.
struct FoundEntry {
  std::u16string long_name;
  // The 8.3 name that the file system keeps, as its bytes are stored on the
  // volume (in the volume's DOS code page); empty when none.
  std::string alternate_name;
  // The file system keeps an 8.3 name whose stored bytes cannot be told
  // exactly: the entry must not be listed under a guess of them.
  bool alternate_name_inexact = false;
  bool is_directory = false;      // a link counts as what it points to
  // Neither a plain file nor a folder: a pipe, a socket, a device, or a link
  // that leads nowhere. Never an image to read.
  bool is_special = false;
  std::uint64_t size = 0;
  // The entry is there, but the system would not tell what it is (size and
  // kind unknown): why. 0 when it did.
  OsError status_error = 0;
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
  std::u16string source;
  // Where that volume is mounted (Linux, macOS), or its root (Windows).
  std::u16string mount_point;
  // The volume's folder that is mounted there ("/" for the whole volume;
  // another one for a bind mount); empty on Windows.
  std::u16string mounted_root;
  // A FAT12, FAT16 or FAT32 volume, whatever driver shows it.
  bool fat = false;
  // The listing gives each entry's 8.3 name: FAT through Linux's own vfat or
  // msdos driver, FAT and NTFS on Windows (where an NTFS volume may have
  // them switched off). Not FUSE FAT drivers, nor macOS.
  bool gives_short_names = false;
};

// A file opened for reading that others may read and write meanwhile.
class ReadHandle {
 public:
  virtual ~ReadHandle() = default;
  // Bytes read at offset (fewer at the end of the file), or -1.
  virtual int read_at(std::int64_t offset, void* buffer, int length) = 0;
  // Why the last read_at gave -1; 0 when the system gave no reason.
  virtual OsError read_error() const { return 0; }
  // The file's size, or -1.
  virtual std::int64_t size() = 0;
  // A hint that the bytes from offset on will be read soon, here and there,
  // so that the system fetches them in large reads rather than page by page.
  virtual void will_read(std::int64_t /*offset*/, std::int64_t /*length*/) {}
  // A hint that the reads to come are few and far apart: the system should
  // read no more than each asks for, not the pages after it as well.
  virtual void no_read_ahead() {}
};

// A folder opened once: its entries are reached relative to it, without the
// system looking the folder's own path up again for each of them.
class FolderHandle {
 public:
  virtual ~FolderHandle() = default;
  // As FileSystem::list_folder, for this folder.
  virtual bool list(std::vector<FoundEntry>& out, OsError* error = nullptr) = 0;
  // The entry of that name; null when it cannot be opened (error, when
  // given, then says why).
  virtual std::unique_ptr<ReadHandle> open_shared_read(std::u16string_view name,
                                                       OsError* error = nullptr) = 0;
  virtual std::unique_ptr<FolderHandle> open_folder(std::u16string_view name,
                                                    OsError* error = nullptr) = 0;
  // What identifies this folder, or nothing.
  virtual std::optional<FolderIdentity> identity() = 0;
};

// Whether the code says that nothing is at the path (or on the way to it).
bool is_not_found(OsError error);

// The system's words for the code, UTF-8 ("Permission denied"); empty for 0.
std::string os_error_text(OsError error);
// Whether the code says that the user may not do it (and root may).
bool is_access_denied(OsError error);

// message + ": " + the system's words, or message alone when it gave none.
inline std::string with_os_reason(std::string message, OsError error) {
  if (error != 0) message += ": " + os_error_text(error);
  return message;
}

enum class WriteOutcome {
  written,      // every byte is in the file and on the disk
  not_created,  // the file could not be opened for writing
  incomplete,   // opened, but a write, the flush to disk or the close failed
};

struct WriteResult {
  WriteOutcome outcome = WriteOutcome::written;
  OsError error = 0;  // why, when not written
  friend bool operator==(const WriteResult& result, WriteOutcome outcome) {
    return result.outcome == outcome;
  }
};

// Done, or why not.
struct OsResult {
  bool done = true;
  OsError error = 0;
  explicit operator bool() const { return done; }
};

// Held while a program changes the launcher's files of a folder.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

enum class LockOutcome {
  locked,
  busy,    // another program held it for the whole wait
  failed,  // the system could not lock (no such folder, no locks on this file system)
};

struct FolderLockAttempt {
  LockOutcome outcome = LockOutcome::failed;
  std::unique_ptr<FolderLock> lock;  // set when locked
  OsError error = 0;                 // why, when failed
};

// Why the 8.3 names of a FAT volume whose system shows only its long names
// could not be read from the volume itself.
struct ShortNamesUnreadable {
  std::string volume;  // the device or image, UTF-8, as the mount table names it
  OsError error = 0;   // why it could not be opened; 0 when it is no volume that can be read
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Appends the folder's entries in the order the file system gives them,
  // without "." and "..". False when the folder cannot be opened (nothing is
  // appended then; error, when given, says why). An error after the first
  // entry ends the listing: true, with the entries so far, and error says why.
  virtual bool list_folder(std::u16string_view folder, std::vector<FoundEntry>& out,
                           OsError* error = nullptr) = 0;
  virtual PathKind path_kind(std::u16string_view path) = 0;
  // Identity of the folder at path (links followed), or nothing.
  virtual std::optional<FolderIdentity> folder_identity(std::u16string_view path) = 0;
  // Null when the file cannot be opened; error, when given, then says why.
  virtual std::unique_ptr<ReadHandle> open_shared_read(std::u16string_view path,
                                                       OsError* error = nullptr) = 0;
  // The folder at path (links followed), or null when there is none (error,
  // when given, says why). This one reaches every entry through its full
  // path, with the calls above.
  virtual std::unique_ptr<FolderHandle> open_folder(std::u16string_view path,
                                                    OsError* error = nullptr);
  // Creates or truncates path and writes the bytes through to the disk.
  virtual WriteResult write_file(std::u16string_view path, const std::uint8_t* data,
                                 std::size_t size, std::u16string_view mode_of = {}) = 0;
  // Copies a file onto `to`, replacing a file of that name; on POSIX the copy
  // keeps the source's permissions.
  virtual OsResult copy_file(std::u16string_view from, std::u16string_view to) = 0;
  // What the folder at path lies on; nothing when the system does not say
  // (or the folder cannot be opened).
  virtual std::optional<FolderVolume> folder_volume(std::u16string_view /*path*/) { return std::nullopt; }
  // Where the system shows the long names of a FAT volume but not its 8.3
  // names, the listings read those from the volume; why they could not for
  // the volume under this folder, or nothing (read, or no such volume).
  virtual std::optional<ShortNamesUnreadable> short_names_unreadable(std::u16string_view /*folder*/) {
    return std::nullopt;
  }
  // Renames `from` onto `to`, replacing a file of that name, then makes the
  // rename durable (a failure of that last step does not change the result).
  virtual OsResult rename_replace(std::u16string_view from, std::u16string_view to) = 0;
  // Removes the file (a link itself, not what it points at); quietly, when
  // there is none.
  virtual void remove_file(std::u16string_view path) = 0;
  // Makes the folder's entries and everything written on its file system so
  // far durable, so that a power cut cannot undo them or reorder them with
  // what comes next. Where the system cannot, this does what it can.
  virtual void sync_folder(std::u16string_view folder) = 0;
  // An exclusive lock on the folder between programs, released when the
  // returned object goes (also when the program dies: the system drops it).
  // Held elsewhere, the call tries again for up to wait_ms. On POSIX the
  // folder itself is locked; where a folder cannot be locked (Windows), the
  // lock is taken on an empty file of the system's temporary folder named
  // after lock_name and the folder's identity, made when missing and left in
  // place, since removing it would let two programs lock two files.
  virtual FolderLockAttempt lock_folder(std::u16string_view folder, std::u16string_view lock_name,
                                        int wait_ms) = 0;
};

// The real file system of this platform.
FileSystem& os_file_system();

// Path conventions of this platform.
bool is_path_separator(char16_t c);  // "\" and "/" on Windows, "/" elsewhere
// Whether path is read from the current directory (on Windows: no leading
// separator, no drive).
bool is_relative_path(std::u16string_view path);
char16_t native_separator();
// Whether two spellings of a path that differ in letter case name one file.
bool paths_fold_case();
// The list writer forms its paths with "/"; this makes them native.
void to_native_separators(std::string& utf8_path);
// An absolute, lexically normalised form of path ("." and ".." resolved),
// relative paths taken from the current directory.
std::u16string make_absolute(std::u16string_view path);
std::u16string current_directory();

// UTF-16 to the system's ANSI code page into out[capacity], at most capacity - 1
// bytes and a NUL; what has no form becomes `replacement`. Returns the length.
std::size_t wide_to_ansi(std::u16string_view text, char replacement, char* out,
                         std::size_t capacity);
// The system's ANSI code page to UTF-16; empty when the bytes are no valid
// text there, so that they equal no name.
std::u16string ansi_to_wide(std::string_view bytes);

}  // namespace quorbel
