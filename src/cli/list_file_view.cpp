#include "cli/list_file_view.h"

#include <algorithm>

#include "formats/byte_fields.h"
#include "formats/romlist_format.h"

namespace quorbel {

bool view_list_file(std::span<const std::uint8_t> data, ListFileView& view) {
  view = ListFileView{};
  view.file_size = data.size();
  if (data.size() < ROMLIST_FIXED_SIZE) return false;
  view.has_fixed_part = true;
  view.line_count = read_u16(data, ROMLIST_LINE_COUNT_AT);
  for (int s = 0; s < SECTION_COUNT; ++s) {
    view.sections[s].lines = read_u16(data, ROMLIST_SECTION_LINES_AT + 2 * s);
    view.sections[s].name_bytes = read_u32(data, ROMLIST_SECTION_NAME_BYTES_AT + 4 * s);
    view.counted_lines += view.sections[s].lines;
  }
  const std::size_t n = view.line_count;
  view.fixed_size = ROMLIST_FIXED_SIZE + ROMLIST_LINE_SIZE * n;
  // Without counts that add up, no line can be given its section.
  if (view.counted_lines != n || data.size() < view.fixed_size) return false;

  const std::size_t paths = ROMLIST_FIXED_SIZE + 2 * n;
  std::size_t cursor = view.fixed_size;
  int section = 0;
  unsigned position = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (position >= view.sections[section].lines) {
      ++section;
      position = 0;
    }
    const std::uint8_t* names_end = data.data() + data.size();
    const std::uint8_t* name = data.data() + cursor;
    const std::uint8_t* terminator = std::find(name, names_end, 0);
    if (terminator == names_end) {
      view.unterminated_line = i;
      return false;
    }
    ListLineView line;
    line.section = section;
    line.position = static_cast<int>(position++);
    line.size_kib = read_u16(data, ROMLIST_FIXED_SIZE + 2 * i);
    line.path = read_text_field(data, paths + ROMLIST_PATH_FIELD_SIZE * i, ROMLIST_PATH_FIELD_SIZE);
    line.name.assign(reinterpret_cast<const char*>(name), terminator - name);
    view.sections[section].name_bytes_found += static_cast<unsigned>(line.name.size() + 1);
    cursor += line.name.size() + 1;
    view.lines.push_back(std::move(line));
  }
  view.trailing_bytes = data.size() - cursor;
  return true;
}

}  // namespace quorbel
