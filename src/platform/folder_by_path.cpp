// A folder handle for file systems without directory-relative calls: every
// entry is reached through its full path.
#include "platform/file_system.h"
#include "platform/path.h"

namespace quorbel {

namespace {

class FolderByPath : public FolderHandle {
 public:
  FolderByPath(FileSystem& fs, std::u16string path) : fs_(fs), path_(std::move(path)) {}

  bool list(std::vector<FoundEntry>& out, OsError* error) override {
    return fs_.list_folder(path_, out, error);
  }
  std::unique_ptr<ReadHandle> open_shared_read(std::u16string_view name, OsError* error) override {
    return fs_.open_shared_read(join_path_w(path_, name), error);
  }
  std::unique_ptr<FolderHandle> open_folder(std::u16string_view name, OsError* error) override {
    return fs_.open_folder(join_path_w(path_, name), error);
  }
  std::optional<FolderIdentity> identity() override { return fs_.folder_identity(path_); }

 private:
  FileSystem& fs_;
  std::u16string path_;
};

}  // namespace

std::unique_ptr<FolderHandle> FileSystem::open_folder(std::u16string_view path, OsError*) {
  // The listing finds out why a folder cannot be read.
  if (path_kind(path) != PathKind::directory) return nullptr;
  return std::make_unique<FolderByPath>(*this, std::u16string(path));
}

}  // namespace quorbel
