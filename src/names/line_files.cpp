#include "names/line_files.h"

#include <map>
#include <memory>
#include <unordered_map>

#include "common/text_encoding.h"
#include "scan/dir_listing.h"

namespace quorbel {

namespace {

// A folder's entries by their 8.3 names exactly as the list holds them; a
// long name is no match, since the list holds none. Entries without a usable
// 8.3 name are left out.
struct IndexedFolder {
  DirListing listing;
  std::unordered_map<std::string_view, const DirEntry*> files;
  std::unordered_map<std::string_view, const DirEntry*> folders;

  explicit IndexedFolder(DirListing listed) : listing(std::move(listed)) {
    for (const DirEntry& entry : listing.entries) {
      if (entry.short_name_inexact || entry.short_name[0] == '\0') continue;
      // The first of two alike wins, as a listing lookup finds it.
      (entry.is_directory ? folders : files).emplace(entry.short_name, &entry);
    }
  }
  const DirEntry* find(std::string_view name, bool directory) const {
    const auto& names = directory ? folders : files;
    const auto found = names.find(name);
    return found == names.end() ? nullptr : found->second;
  }
};

// Folders by their 8.3 path from the program folder ("" for itself), each
// listed at most once; null for one that is not there.
class FolderCache {
 public:
  FolderCache(std::u16string_view program_dir, FileSystem& fs) : fs_(fs) {
    folders_.emplace("", listed(program_dir));
  }

  const IndexedFolder* folder(const std::string& short_path) {
    if (auto known = folders_.find(short_path); known != folders_.end()) return known->second.get();
    const std::size_t cut = short_path.rfind('\\');
    const std::string parent = cut == std::string::npos ? "" : short_path.substr(0, cut);
    const std::string name = cut == std::string::npos ? short_path : short_path.substr(cut + 1);
    std::unique_ptr<IndexedFolder> found;
    if (const IndexedFolder* above = folder(parent))
      if (const DirEntry* entry = above->find(name, true)) found = listed(entry->full_path);
    return folders_.emplace(short_path, std::move(found)).first->second.get();
  }

 private:
  std::unique_ptr<IndexedFolder> listed(std::u16string_view path) {
    DirListing listing;
    if (!was_listed(list_folder(path, listing, fs_))) return nullptr;
    return std::make_unique<IndexedFolder>(std::move(listing));
  }

  FileSystem& fs_;
  std::map<std::string, std::unique_ptr<IndexedFolder>> folders_;
};

}  // namespace

std::vector<LineFile> find_line_files(std::string_view program_dir, const RomTable& entries,
                                      FileSystem& fs) {
  std::vector<LineFile> files(entries.count());
  FolderCache cache(utf8_to_wide(program_dir), fs);
  for (std::size_t i = 0; i < entries.count(); ++i) {
    const std::string path(short_path_of(entries.entries[i]));
    const std::size_t cut = path.rfind('\\');
    const IndexedFolder* folder = cache.folder(cut == std::string::npos ? "" : path.substr(0, cut));
    if (folder == nullptr) continue;
    const std::string_view name =
        cut == std::string::npos ? std::string_view(path) : std::string_view(path).substr(cut + 1);
    if (const DirEntry* entry = folder->find(name, false)) {
      files[i].found = true;
      files[i].long_name = entry->long_name;
      files[i].wide_name = entry->wide_name();
      files[i].full_path = entry->full_path;
      files[i].size = entry->size;
    }
  }
  return files;
}

}  // namespace quorbel
