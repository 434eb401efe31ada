// The launcher's favourites file, VRAX.FAV, rebuilt against a new list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "common/alloc.h"
#include "formats/favourites_format.h"
#include "formats/rom_table.h"
#include "list_builder/list_order.h"

namespace quorbel {

// Old 8.3 paths whose favourites go elsewhere than to the line of their
// path: to the new path of the image that moved, or (empty) nowhere, for a
// path that another image took.
using FollowedPaths = std::unordered_map<std::string, std::string>;

// The new favourites file for the list made of table and items (in list
// order), or a null buffer when old_data is not a favourites file or holds
// neither a current ROM nor an entry. kept_out and removed_out are set to 0
// first, then to the favourites kept and dropped. followed, when given,
// sends the favourites of its paths where it says.
ByteBuffer rebuild_favourites(const std::uint8_t* old_data, std::size_t old_size,
                              const RomTable& table, std::span<const ListItem> items,
                              int* kept_out, int* removed_out,
                              const FollowedPaths* followed = nullptr);

}  // namespace quorbel
