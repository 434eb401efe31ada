// The launcher's limits per section, warned at whenever the list's lines are
// made: the list is still written with every line.
#pragma once

#include <vector>

#include "common/log.h"
#include "formats/rom_table.h"
#include "list_builder/list_order.h"

namespace quorbel {

inline constexpr int SECTION_ROM_LIMIT = 255;
inline constexpr int SECTION_NAME_BYTES_LIMIT = 10240;

// Logs a "WARNING:" line for each limit that a section passes, in section
// order, the line count before the name bytes; returns how many.
int warn_at_section_limits(const RomTable& table, const std::vector<ListItem>& items,
                           const LogSink& sink);

}  // namespace quorbel
