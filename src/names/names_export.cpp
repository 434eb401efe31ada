#include "names/names_export.h"

#include <array>

#include "common/text_encoding.h"
#include "names/csv.h"
#include "names/spreadsheet_text.h"

namespace quorbel {

std::string names_csv(const RomTable& entries) {
  std::string out(UTF8_BYTE_ORDER_MARK);
  const std::array<std::string_view, 3> header = {NAMES_COLUMN_PATH, NAMES_COLUMN_SIZE,
                                                  NAMES_COLUMN_NAME};
  out += csv_record(header);
  for (const RomEntry& entry : entries.entries) {
    // Paths are ASCII or the ANSI code page's; read as Windows-1252 like the names.
    const std::string path =
        spreadsheet_safe_text(wide_to_utf8(cp1252_to_wide(short_path_of(entry))));
    const std::string size = std::to_string(entry.size_kib);
    const std::string name =
        spreadsheet_safe_text(wide_to_utf8(cp1252_to_wide(display_name_of(entry))));
    const std::array<CsvField, 3> row = {{{path, true}, {size, false}, {name, true}}};
    out += csv_record(row);
  }
  return out;
}

}  // namespace quorbel
