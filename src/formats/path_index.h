// A table's entries by 8.3 path, for the lookups that a run makes once per
// image: the merge with the old list, the favourites, a names file's rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/flat_index.h"
#include "formats/rom_table.h"

namespace quorbel {

// The indexes of a table's entries by their path fields' hash: a lookup
// costs a probe or two and reads an entry only where its path's hash agrees.
// The table must outlive the index; entries may be appended, never changed.
class PathIndex {
 public:
  // Every entry of the table; of equal paths, the first.
  explicit PathIndex(const RomTable& table);
  // None of them yet, with room for `count` entries.
  PathIndex(const RomTable& table, std::size_t count);
  // What `built` holds, for its table's entries moved into `table`.
  PathIndex(const RomTable& table, PathIndex&& built);

  // For the entry about to be appended at index `next`, with this path field
  // (zero after the path): the index of an earlier entry of the same path,
  // or `next`, which the index now holds.
  std::size_t claim(const char (&path)[sizeof(RomEntry::short_path)], std::size_t next);
  // The index of the entry whose short_path is `path`, or nothing.
  std::optional<std::size_t> find(std::string_view path) const;

 private:
  bool holds(std::size_t entry, std::string_view path) const;

  const RomTable& table_;
  FlatIndex index_;
};

}  // namespace quorbel
