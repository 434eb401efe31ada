// A folder's listing by the 8.3 names of its entries, for the names commands'
// lookups of a list's paths: a probe or two per name, no allocation per entry.
#pragma once

#include <string_view>

#include "common/flat_index.h"
#include "scan/dir_listing.h"

namespace quorbel {

// The index keeps the listing. A long name is no match, since the list holds
// none; entries without a usable 8.3 name are left out; of two entries of
// one kind and 8.3 name, the first listed is found.
class ShortNameIndex {
 public:
  explicit ShortNameIndex(DirListing listing);

  // The entry of that kind whose 8.3 name is exactly `name`, or null.
  const DirEntry* find(std::string_view name, bool directory) const;

 private:
  DirListing listing_;
  FlatIndex index_;
};

}  // namespace quorbel
