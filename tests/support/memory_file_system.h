// An in-memory file system for tests: entries with chosen 8.3 names, and
// operations that fail on a chosen path at a chosen moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace quorbel::testing {

// Paths are split on the platform's separators ("/" works everywhere); the
// first component is the root (use "/card/..." or "C:/card/...").
// The codes of the failures this file system reports: the same numbers mean
// "not found" and "access denied" (or "I/O error") on POSIX and on Windows.
inline constexpr OsError MEMORY_NOT_FOUND = 2;
inline constexpr OsError MEMORY_FAILURE = 5;

class MemoryFileSystem : public FileSystem {
 public:
  enum class Op {
    list,         // list_entries fails to open the folder
    list_after,   // list_entries stops after its first entry (an error mid-listing)
    open_read,    // open_shared_read fails
    read,         // read_at on a handle of the path fails
    write_open,   // write_file: NOT_CREATED, nothing changes
    write_short,  // write_file: INCOMPLETE (a short write), the file removed
    write_close,  // write_file: INCOMPLETE (closing failed), the file removed
    copy,         // copy_file fails, nothing changes
    rename,       // rename_replace fails, nothing changes
    kind,         // list_entries cannot tell what the entry at the path is
    lock,         // lock_folder fails (the system cannot lock)
  };

  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Parents are created as needed; alternate names as their bytes are stored
  // on the volume.
  void add_folder(std::string_view path, std::string_view alternate_name = "");
  void add_file(std::string_view path, std::string_view bytes,
                std::string_view alternate_name = "");
  // A file whose size is reported as `size` but reads as zero bytes beyond `bytes`.
  void add_sized_file(std::string_view path, std::uint64_t size, std::string_view bytes = {},
                      std::string_view alternate_name = "");
  // The entry at path gets an 8.3 name whose stored bytes cannot be told.
  void make_short_name_inexact(std::string_view path);
  // An entry that is neither a file nor a folder (a pipe, a device).
  void add_special(std::string_view path, std::string_view alternate_name = "");
  // A folder entry at path that leads to the folder at target (a linked folder).
  void add_folder_link(std::string_view path, std::string_view target);
  void remove(std::string_view path);
  // The file's time of last change. By default each file written, copied or
  // added is newer than every one before it; a rename keeps the time.
  void set_modified(std::string_view path, std::int64_t time);
  // What every folder lies on, as folder_volume gives it (nothing by default).
  void set_volume(std::optional<FolderVolume> volume) { volume_ = std::move(volume); }

  // Makes every later `op` on path fail; times = how many times (-1: always).
  void fail(Op op, std::string_view path, int times = -1);
  // How many times op was attempted on any path.
  int calls(Op op) const;
  // What was asked of the read handles, in order: "read OFFSET LENGTH",
  // "will read OFFSET LENGTH", "no read-ahead".
  const std::vector<std::string>& handle_calls() const;

  // Contents of the file at path, or nothing when there is no file there.
  std::optional<std::string> contents(std::string_view path) const;
  PathKind kind(std::string_view path) const {
    return const_cast<MemoryFileSystem*>(this)->path_kind(path);
  }
  // Names in a folder, in listing order.
  std::vector<std::string> names(std::string_view folder) const;

  Status list_entries(std::string_view folder, std::vector<FoundEntry>& out) override;
  PathKind path_kind(std::string_view path) override;
  std::optional<FolderIdentity> folder_identity(std::string_view path) override;
  std::optional<FolderVolume> folder_volume(std::string_view path) override {
    return path_kind(path) == PathKind::directory ? volume_ : std::nullopt;
  }
  Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view path) override;
  // A failed write removes its file, as the real ones do.
  Status write_file(std::string_view path, const std::uint8_t* data, std::size_t size,
                    std::string_view mode_of = {}) override;
  Status copy_file(std::string_view from, std::string_view to) override;
  Status rename_replace(std::string_view from, std::string_view to) override;
  void remove_file(std::string_view path) override;
  void sync_folder(std::string_view folder) override;
  // Busy at once, without waiting, while a lock of this file system holds the folder.
  Result<std::unique_ptr<FolderLock>> lock_folder(std::string_view folder,
                                                  std::string_view lock_name, int wait_ms) override;
  // What changed the files, in order: "write PATH", "copy FROM TO",
  // "rename FROM TO", "sync FOLDER" (paths as given).
  const std::vector<std::string>& changes() const;

 private:
  std::optional<FolderVolume> volume_;
  struct Node;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorbel::testing
