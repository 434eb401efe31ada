#include "cli/list_file_view.h"

#include "formats/byte_fields.h"
#include "formats/romlist_format.h"

namespace quorbel {

bool view_list_file(std::span<const std::uint8_t> data, ListFileView& view) {
  view = ListFileView{};
  view.file_size = data.size();
  ListFileHeader header;
  view.result = decode_list_header(data, header);
  if (view.result.sub_fault() == SubFault::not_a_list_file) return false;
  view.has_fixed_part = true;
  view.line_count = header.line_count;
  view.counted_lines = header.counted_lines;
  view.fixed_size = header.fixed_size();
  for (int s = 0; s < SECTION_COUNT; ++s) {
    view.sections[s].lines = header.section_lines[s];
    view.sections[s].name_bytes = header.section_name_bytes[s];
  }
  if (!view.result) return false;

  std::size_t names_end = 0;
  view.result = decode_list_lines(
      data, header,
      [&view](const ListFileLine& line) {
        ListLineView shown;
        shown.section = line.section;
        shown.position = line.position;
        shown.size_kib = line.size_kib;
        shown.path = read_text_field({line.path_field, ROMLIST_PATH_FIELD_SIZE}, 0,
                                     ROMLIST_PATH_FIELD_SIZE);
        shown.name = line.name;
        view.sections[line.section].name_bytes_found +=
            static_cast<unsigned>(line.name.size() + 1);
        view.lines.push_back(std::move(shown));
      },
      &names_end);
  if (!view.result) {
    view.unterminated_line = view.lines.size();
    return false;
  }
  view.trailing_bytes = data.size() - names_end;
  return true;
}

}  // namespace quorbel
