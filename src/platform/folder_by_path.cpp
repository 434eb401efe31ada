// A folder handle for file systems without directory-relative calls: every
// entry is reached through its full path.
#include "platform/file_system.h"
#include "platform/path.h"

namespace quorbel {

namespace {

// Keeps only the folder's path and joins it with the entry's name on each call, so a call reaches
// whatever stands at that path at that moment; only identity_ stays as it was at construction. The
// FileSystem is held by reference and must outlive the handle.
class FolderByPath : public FolderHandle {
 public:
  // identity_ is looked up through fs_ and path_, not through the moved-from argument, so both
  // must stay declared before it: members are initialised in the order of their declaration.
  FolderByPath(FileSystem& fs, std::string path)
      : fs_(fs), path_(std::move(path)), identity_(fs_.folder_identity(path_)) {}

  Status list_entries(std::vector<FoundEntry>& out) override {
    return fs_.list_entries(path_, out);
  }
  Result<std::unique_ptr<ReadHandle>> open_shared_read(std::string_view name) override {
    return fs_.open_shared_read(at(name));
  }
  Result<std::unique_ptr<ReadHandle>> open_trusted_read(std::string_view name) override {
    return fs_.open_shared_read(at(name));
  }
  Result<std::unique_ptr<FolderHandle>> open_folder(std::string_view name) override {
    return fs_.open_folder(at(name));
  }
  std::optional<FolderIdentity> identity() override { return identity_; }
  PathKind kind(std::string_view name) override { return fs_.path_kind(at(name)); }
  Status write_file(std::string_view name, const std::uint8_t* data, std::size_t size,
                    std::string_view mode_of) override {
    // An empty mode_of is passed on as empty. Joined, it would become the folder's own path with a
    // separator at its end, which is no longer empty.
    return fs_.write_file(at(name), data, size, mode_of.empty() ? "" : at(mode_of));
  }
  Status copy_file(std::string_view from, std::string_view to) override {
    return fs_.copy_file(at(from), at(to));
  }
  Status rename_replace(std::string_view from, std::string_view to) override {
    return fs_.rename_replace(at(from), at(to));
  }
  void remove_file(std::string_view name) override { fs_.remove_file(at(name)); }
  void sync() override { fs_.sync_folder(path_); }
  Result<std::unique_ptr<FolderLock>> lock(std::string_view lock_name, int wait_ms) override {
    return fs_.lock_folder(path_, lock_name, wait_ms);
  }

 private:
  std::string at(std::string_view name) const { return join_path(path_, name); }

  FileSystem& fs_;
  std::string path_;
  // Taken once, so that a folder put in its place is told apart.
  std::optional<FolderIdentity> identity_;
};

}  // namespace

// Any kind but a directory gives not_found with the path as its subject. The handle returned
// refers to this FileSystem and keeps its own copy of path.
Result<std::unique_ptr<FolderHandle>> FileSystem::open_folder(std::string_view path) {
  // The listing finds out why a folder cannot be read.
  if (path_kind(path) != PathKind::directory) return Status(Fault::not_found, std::string(path));
  return std::unique_ptr<FolderHandle>(std::make_unique<FolderByPath>(*this, std::string(path)));
}

}  // namespace quorbel
