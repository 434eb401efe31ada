#include "names/line_files.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "list_builder/list_order.h"
#include "names/short_name_index.h"
#include "scan/dir_listing.h"

namespace quorbel {

namespace {

// A folder on the way from the card to the files looked for; no listing
// where it is not there or cannot be read.
struct OpenFolder {
  std::string_view name;  // its 8.3 name as the list's paths give it
  FolderHandle* handle = nullptr;
  std::unique_ptr<FolderHandle> owned;  // null for the card, which the caller holds
  std::unique_ptr<ShortNameIndex> listed;
};

std::unique_ptr<ShortNameIndex> listed(FolderHandle& folder) {
  DirListing listing;
  if (!was_listed(list_folder(folder, listing))) return nullptr;
  return std::make_unique<ShortNameIndex>(std::move(listing));
}

OpenFolder entered(const OpenFolder& parent, std::string_view name) {
  OpenFolder folder{name, nullptr, nullptr, nullptr};
  const DirEntry* entry = parent.listed ? parent.listed->find(name, true) : nullptr;
  if (entry == nullptr) return folder;
  Result<std::unique_ptr<FolderHandle>> opened = parent.handle->open_folder(entry->name);
  if (!opened) return folder;
  folder.owned = std::move(*opened);
  folder.handle = folder.owned.get();
  folder.listed = listed(*folder.handle);
  return folder;
}

// The folder part of an 8.3 path ("" for the card's own files) and its name.
std::pair<std::string_view, std::string_view> split_path(std::string_view path) {
  const std::size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos) return {{}, path};
  return {path.substr(0, cut), path.substr(cut + 1)};
}

std::vector<std::string_view> parts_of(std::string_view folder) {
  std::vector<std::string_view> parts;
  if (folder.empty()) return parts;
  for (std::size_t start = 0;;) {
    const std::size_t cut = folder.find('\\', start);
    parts.push_back(folder.substr(start, cut - start));
    if (cut == std::string_view::npos) return parts;
    start = cut + 1;
  }
}

// Folders in the order of their parts ("\" before every character), so that
// the files of a folder and of the folders below it come together: each
// folder is opened and listed once, and only those on the way stay open.
bool walks_before(std::string_view a, std::string_view b) {
  const auto key = [](char c) { return c == '\\' ? 0 : static_cast<unsigned char>(c) + 1; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return key(x) < key(y); });
}

}  // namespace

std::vector<LineFile> find_line_files(FolderHandle& program_folder, const RomTable& entries,
                                      const LineFileVisit& visit) {
  std::vector<LineFile> files(entries.count());
  const auto place = [&](std::size_t i) { return split_path(short_path_of(entries.entries[i])); };
  std::vector<OpenFolder> way;
  way.push_back({{}, &program_folder, nullptr, listed(program_folder)});
  std::string_view walked;  // the folder at the way's end
  for (const int line : entries_by_folder(rank_folders(entries, walks_before))) {
    const auto i = static_cast<std::size_t>(line);
    const auto [folder, name] = place(i);
    // The files of one folder come together: the way changes only between them.
    if (folder != walked) {
      const std::vector<std::string_view> parts = parts_of(folder);
      std::size_t common = 0;
      while (common < parts.size() && common + 1 < way.size() &&
             way[common + 1].name == parts[common])
        ++common;
      way.erase(way.begin() + static_cast<std::ptrdiff_t>(common + 1), way.end());
      for (std::size_t k = common; k < parts.size(); ++k)
        way.push_back(entered(way.back(), parts[k]));
      walked = folder;
    }
    const OpenFolder& here = way.back();
    const DirEntry* entry = here.listed ? here.listed->find(name, false) : nullptr;
    if (entry == nullptr) continue;
    LineFile& file = files[i];
    file.found = true;
    file.long_name = entry->long_name;
    file.name = entry->name;
    file.size = entry->size;
    file.modified = entry->modified;
    if (visit) visit(i, file, *here.handle);
  }
  return files;
}

}  // namespace quorbel
