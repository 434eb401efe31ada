#include "names/names_export.h"

#include <array>

#include "common/text_encoding.h"
#include "names/csv.h"
#include "names/spreadsheet_text.h"

namespace quorbel {

std::string names_csv(const RomTable& entries, std::span<const LineFile> files,
                      std::span<const NameSource> sources) {
  std::string out(UTF8_BYTE_ORDER_MARK);
  const std::array<std::string_view, 5> header = {NAMES_COLUMN_PATH, NAMES_COLUMN_SIZE,
                                                  NAMES_COLUMN_NAME, NAMES_COLUMN_FILE,
                                                  NAMES_COLUMN_ORIGIN};
  out += csv_record(header);
  for (std::size_t i = 0; i < entries.count(); ++i) {
    const RomEntry& entry = entries.entries[i];
    // Paths are ASCII or the ANSI code page's; read as Windows-1252 like the names.
    const std::string path =
        spreadsheet_safe_text(cp1252_to_utf8(short_path_of(entry)));
    const std::string size = std::to_string(entry.size_kib);
    const std::string name =
        spreadsheet_safe_text(cp1252_to_utf8(display_name_of(entry)));
    const std::string file = i < files.size() && files[i].found
                                 ? spreadsheet_safe_text(wide_to_utf8(files[i].wide_name))
                                 : std::string();
    const std::string origin =
        i < sources.size() ? spreadsheet_safe_text(origin_text(sources[i])) : std::string();
    const std::array<CsvField, 5> row = {
        {{path, true}, {size, false}, {name, true}, {file, true}, {origin, true}}};
    out += csv_record(row);
  }
  return out;
}

}  // namespace quorbel
