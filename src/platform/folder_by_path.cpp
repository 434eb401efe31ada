// A folder handle for file systems without directory-relative calls: every
// entry is reached through its full path.
#include "platform/file_system.h"
#include "platform/path.h"

namespace quorbel {

namespace {

class FolderByPath : public FolderHandle {
 public:
  FolderByPath(FileSystem& fs, std::u16string path) : fs_(fs), path_(std::move(path)) {}

  Status list_entries(std::vector<FoundEntry>& out) override {
    return fs_.list_entries(path_, out);
  }
  Result<std::unique_ptr<ReadHandle>> open_shared_read(std::u16string_view name) override {
    return fs_.open_shared_read(join_path_w(path_, name));
  }
  Result<std::unique_ptr<FolderHandle>> open_folder(std::u16string_view name) override {
    return fs_.open_folder(join_path_w(path_, name));
  }
  std::optional<FolderIdentity> identity() override { return fs_.folder_identity(path_); }

 private:
  FileSystem& fs_;
  std::u16string path_;
};

}  // namespace

Result<std::unique_ptr<FolderHandle>> FileSystem::open_folder(std::u16string_view path) {
  // The listing finds out why a folder cannot be read.
  if (path_kind(path) != PathKind::directory) return Status(Fault::not_found, wide_to_utf8(path));
  return std::unique_ptr<FolderHandle>(std::make_unique<FolderByPath>(*this, std::u16string(path)));
}

}  // namespace quorbel
