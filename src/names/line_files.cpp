#include "names/line_files.h"

#include <map>
#include <optional>

#include "common/text_encoding.h"
#include "scan/dir_listing.h"

namespace quorbel {

namespace {

// The entry of a listing whose 8.3 name is exactly this one, as the list
// holds it; a long name is no match, since the list holds none.
const DirEntry* by_short_name(const DirListing& listing, std::string_view name, bool directory) {
  for (const DirEntry& entry : listing.entries)
    if (entry.is_directory == directory && !entry.short_name_inexact && entry.short_name == name)
      return &entry;
  return nullptr;
}

// Folders by their 8.3 path from the program folder ("" for itself), each
// listed at most once; nullopt for one that is not there.
class FolderCache {
 public:
  FolderCache(std::u16string program_folder, FileSystem& fs) : fs_(fs) {
    std::optional<DirListing> listing(std::in_place);
    if (!list_folder(program_folder, *listing, fs_)) listing.reset();
    folders_.emplace("", std::move(listing));
  }

  const DirListing* folder(const std::string& short_path) {
    if (auto known = folders_.find(short_path); known != folders_.end())
      return known->second ? &*known->second : nullptr;
    const std::size_t cut = short_path.rfind('\\');
    const std::string parent = cut == std::string::npos ? "" : short_path.substr(0, cut);
    const std::string name = cut == std::string::npos ? short_path : short_path.substr(cut + 1);
    std::optional<DirListing> listing;
    if (const DirListing* above = folder(parent)) {
      if (const DirEntry* entry = by_short_name(*above, name, true)) {
        DirListing found;
        if (list_folder(entry->full_path, found, fs_)) listing = std::move(found);
      }
    }
    auto [at, added] = folders_.emplace(short_path, std::move(listing));
    return at->second ? &*at->second : nullptr;
  }

 private:
  FileSystem& fs_;
  std::map<std::string, std::optional<DirListing>> folders_;
};

}  // namespace

std::vector<LineFile> find_line_files(std::string_view program_dir, const RomTable& entries,
                                      FileSystem& fs) {
  std::vector<LineFile> files(entries.count());
  FolderCache cache(utf8_to_wide(program_dir), fs);
  for (std::size_t i = 0; i < entries.count(); ++i) {
    const std::string path(short_path_of(entries.entries[i]));
    const std::size_t cut = path.rfind('\\');
    const DirListing* folder = cache.folder(cut == std::string::npos ? "" : path.substr(0, cut));
    if (folder == nullptr) continue;
    const std::string_view name =
        cut == std::string::npos ? std::string_view(path) : std::string_view(path).substr(cut + 1);
    if (const DirEntry* entry = by_short_name(*folder, name, false)) {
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
