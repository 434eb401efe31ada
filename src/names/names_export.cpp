#include "names/names_export.h"

#include <array>
#include <charconv>

#include "common/text_encoding.h"
#include "names/csv.h"
#include "names/spreadsheet_text.h"

namespace quorbel {

std::string names_csv(const RomTable& entries, std::span<const LineFile> files,
                      std::span<const NameSource> sources) {
  std::string out(UTF8_BYTE_ORDER_MARK);
  // About what a row of short names takes: the text grows seldom.
  out.reserve(out.size() + 96 * (entries.count() + 1));
  const std::array<std::string_view, 5> header = {NAMES_COLUMN_PATH, NAMES_COLUMN_SIZE,
                                                  NAMES_COLUMN_NAME, NAMES_COLUMN_FILE,
                                                  NAMES_COLUMN_ORIGIN};
  out += csv_record(header);
  // Reused from row to row: once grown, a row allocates nothing.
  std::string path, name, file, origin;
  for (std::size_t i = 0; i < entries.count(); ++i) {
    const RomEntry& entry = entries.entries[i];
    // Paths are ASCII or the ANSI code page's; read as Windows-1252 like the names.
    cp1252_to_utf8(short_path_of(entry), path);
    make_spreadsheet_safe(path);
    char size[16];
    const char* const size_end = std::to_chars(size, size + sizeof size, entry.size_kib).ptr;
    const std::string_view size_text(size, static_cast<std::size_t>(size_end - size));
    cp1252_to_utf8(display_name_of(entry), name);
    make_spreadsheet_safe(name);
    file.clear();
    if (i < files.size() && files[i].found) {
      file = files[i].name;
      make_spreadsheet_safe(file);
    }
    origin.clear();
    if (i < sources.size()) {
      origin = origin_text(sources[i]);
      make_spreadsheet_safe(origin);
    }
    const std::array<CsvField, 5> row = {
        {{path, true}, {size_text, false}, {name, true}, {file, true}, {origin, true}}};
    append_csv_record(out, row);
  }
  return out;
}

}  // namespace quorbel
