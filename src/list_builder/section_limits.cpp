/*
 * Adds up the lines and name bytes of each section, then logs a warning for each total above its
 * limit. The two checks are independent, so one section can add two to the count returned.
 */
#include "list_builder/section_limits.h"

#include <cstdint>

#include "formats/romlist_format.h"

namespace quorbel {

int warn_at_section_limits(const RomTable& table, const std::vector<ListItem>& items,
                           const LogSink& sink) {
  std::uint32_t line_counts[SECTION_COUNT];
  std::uint32_t name_bytes[SECTION_COUNT];
  count_section_totals(table, items, line_counts, name_bytes);
  int warnings = 0;
  for (int s = 0; s < SECTION_COUNT; ++s) {
    // A section exactly at the limit is still within it: 255 lines pass, 256 warn. The name bytes
    // below follow the same rule.
    if (line_counts[s] > static_cast<std::uint32_t>(SECTION_ROM_LIMIT)) {
      ++warnings;
      log_printf(sink, {LogKind::warning}, "WARNING: section %c has %u ROMs (VRAX limit %d)",
                 SECTION_LETTERS[s], static_cast<unsigned>(line_counts[s]), SECTION_ROM_LIMIT);
    }
    if (name_bytes[s] > static_cast<std::uint32_t>(SECTION_NAME_BYTES_LIMIT)) {
      ++warnings;
      log_printf(sink, {LogKind::warning}, "WARNING: section %c names use %u bytes (VRAX limit %d)",
                 SECTION_LETTERS[s], static_cast<unsigned>(name_bytes[s]),
                 SECTION_NAME_BYTES_LIMIT);
    }
  }
  return warnings;
}

}  // namespace quorbel
