// One folder read with the 8.3 name of every entry, as the launcher sees it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace quorbel {

// An entry's names are made once, when it is listed; it is opened by `name`
// relative to its folder.
struct DirEntry {
  std::string name;          // the long name exactly as the file system gave it
  std::string long_name;     // the same in Windows-1252, "?" for what has no form there
  char short_name[16] = {};  // as stored on the volume; empty when the entry has no usable 8.3 name
  // The file system keeps an 8.3 name for the entry whose stored bytes cannot
  // be told exactly; short_name is empty then.
  bool short_name_inexact = false;
  bool is_directory = false;
  bool is_special = false;  // neither a plain file nor a folder
  std::uint64_t size = 0;
  std::int64_t modified = 0;   // a file's last change, as FoundEntry gives it
  OsError kind_error = 0;      // there, but what it is could not be told: why
  bool leads_outside = false;  // a link to what lies outside the card: not followed
};

// Entries in the order the file system returned them. Capacity grows to 64
// records, then doubles.
struct DirListing {
  std::vector<DirEntry> entries;
  std::size_t count() const { return entries.size(); }
  std::size_t capacity() const { return entries.capacity(); }
};

// The 8.3 name of an entry: the file system's alternate name (its bytes as
// stored on the volume, unchanged) when it has one, else the long name in
// capitals when it is a valid 8.3 name; or empty.
void make_short_name(std::string_view long_name, std::string_view alternate_name,
                     char (&short_name)[16]);

// As FileSystem::list_entries: when the folder cannot be opened, the listing
// is unchanged and the status says why; a listing cut short (was_listed)
// holds the entries read before the error.
Status list_folder(std::string_view folder, DirListing& listing, FileSystem& fs);
// The same for a folder already open.
Status list_folder(FolderHandle& handle, DirListing& listing);
// The first entry of the wanted kind that name names, ASCII case
// ignored, or nothing: its long name as the file system gave it, or its 8.3
// name as the ANSI code page reads. Never a lossy form of either, so two
// names that differ only where Windows-1252 has no form stay apart.
std::optional<std::size_t> find_dir_entry(const DirListing& listing, const char* name,
                                          bool want_directory);
// Releases every record; the listing can be filled again.
void free_listing(DirListing& listing);

}  // namespace quorbel
