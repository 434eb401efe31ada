// The launcher's favourites file, VRAX.FAV, rebuilt against a new list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "common/alloc.h"
#include "common/status.h"
#include "formats/favourites_format.h"
#include "formats/rom_table.h"
#include "list_builder/list_order.h"

namespace quorbel {

// The favourites of an old file against a new list: the new file's bytes,
// none when the old one holds neither a current ROM nor an entry (it is left
// as it is), and how many of its favourites were kept and dropped.
struct RebuiltFavourites {
  std::optional<ByteBuffer> bytes;
  int kept = 0;
  int removed = 0;
};

// Old 8.3 paths whose favourites go elsewhere than to the line of their
// path: to the new path of the image that moved, or (empty) nowhere, for a
// path that another image took.
using FollowedPaths = std::unordered_map<std::string, std::string>;

// The old file's favourites pointed at the list made of table and items (in
// list order), or Fault::damaged when old is not a favourites file.
// followed, when given, sends the favourites of its paths where it says.
Result<RebuiltFavourites> rebuild_favourites(std::span<const std::uint8_t> old,
                                             const RomTable& table, std::span<const ListItem> items,
                                             const FollowedPaths* followed = nullptr);

}  // namespace quorbel
