/*
 * Finds a folder's entries by 8.3 name through a hash of name and kind. The index holds positions
 * in the listing, and a hit is confirmed against the entry itself, so two names with one hash are
 * not mixed up.
 */
#include "names/short_name_index.h"

#include <utility>

namespace quorbel {

namespace {

// The kind goes into the hash, so that a file and a folder of one name fall apart.
std::uint64_t hash_of(std::string_view name, bool directory) {
  return flat_hash(name, directory ? 1 : 2);
}

bool names(const DirEntry& entry, std::string_view name, bool directory) {
  return entry.is_directory == directory && std::string_view(entry.short_name) == name;
}

}  // namespace

// listing_ has to be declared before index_, which takes its size from the listing already moved
// in.
ShortNameIndex::ShortNameIndex(DirListing listing)
    : listing_(std::move(listing)), index_(listing_.count()) {
  for (std::size_t i = 0; i < listing_.count(); ++i) {
    const DirEntry& entry = listing_.entries[i];
    if (entry.short_name_inexact || entry.short_name[0] == '\0') continue;
    const std::string_view name(entry.short_name);
    // An entry already held under this name and kind keeps its place, so the first listed wins.
    index_.claim(hash_of(name, entry.is_directory), i, [&](std::size_t held) {
      return names(listing_.entries[held], name, entry.is_directory);
    });
  }
}

const DirEntry* ShortNameIndex::find(std::string_view name, bool directory) const {
  const std::optional<std::size_t> found =
      index_.find(hash_of(name, directory),
                  [&](std::size_t held) { return names(listing_.entries[held], name, directory); });
  // Points into listing_, so it is good only as long as the index is.
  return found ? &listing_.entries[*found] : nullptr;
}

}  // namespace quorbel
