/*
 * Decodes the bytes of a list file in two passes: the header, for the counts that the file claims,
 * then the lines, which a callback copies into the view while it adds up the name bytes really
 * found. A failure of either pass goes through damage, which keeps the decoder's sub-fault and
 * puts the numbers at hand into words.
 */
#include "cli/list_file_view.h"

#include <string>

#include "cli/console_text.h"
#include "formats/byte_fields.h"
#include "formats/romlist_format.h"

namespace quorbel {

namespace {

// The decoder's failure with words that say what is wrong with these bytes.
Status damage(const Status& decoded, std::span<const std::uint8_t> data,
              const ListFileHeader& header, std::size_t lines_read) {
  const std::string size = std::to_string(data.size());
  std::string what;
  switch (decoded.sub_fault()) {
    case SubFault::not_a_list_file:
      what = size + " bytes, fewer than the " + std::to_string(ROMLIST_FIXED_SIZE) +
             " of its fixed part";
      break;
    case SubFault::counts_do_not_add_up:
      what = "its section line counts add up to " + std::to_string(header.counted_lines) +
             ", its line count is " + std::to_string(header.line_count);
      break;
    case SubFault::list_cut_short:
      what = "its " + counted(header.line_count, "line needs", "lines need") + " at least " +
             std::to_string(header.fixed_size()) + " bytes, the file has " + size;
      break;
    case SubFault::name_without_end:
      what = "the name of line " + std::to_string(lines_read + 1) + " of " +
             std::to_string(header.line_count) + " has no terminating zero byte";
      break;
    default:
      break;
  }
  return Status(Fault::damaged, {}, 0,
                what.empty() ? "damaged romList.lch" : "damaged romList.lch: " + what,
                decoded.sub_fault());
}

}  // namespace

Result<ListFileView> view_list_file(std::span<const std::uint8_t> data) {
  ListFileHeader header;
  if (Status decoded = decode_list_header(data, header); !decoded)
    return damage(decoded, data, header, 0);
  ListFileView view;
  view.line_count = header.line_count;
  for (int s = 0; s < SECTION_COUNT; ++s) {
    // The header's claims are kept beside what is found, so that a wrong name total can be shown
    // instead of refused.
    view.sections[s].lines = header.section_lines[s];
    view.sections[s].name_bytes = header.section_name_bytes[s];
  }

  std::size_t names_end = 0;
  const Status decoded = decode_list_lines(
      data, header,
      [&view](const ListFileLine& line) {
        ListLineView shown;
        shown.section = line.section;
        shown.position = line.position;
        shown.size_kib = line.size_kib;
        // A path may fill its field and have no zero byte; the field's size then ends it.
        shown.path =
            read_text_field({line.path_field, ROMLIST_PATH_FIELD_SIZE}, 0, ROMLIST_PATH_FIELD_SIZE);
        shown.name = line.name;
        // The 1 is the terminator, which the header's total counts too: "Zap" takes 4 bytes.
        view.sections[line.section].name_bytes_found += static_cast<unsigned>(line.name.size() + 1);
        view.lines.push_back(std::move(shown));
      },
      &names_end);
  if (!decoded) return damage(decoded, data, header, view.lines.size());
  view.trailing_bytes = data.size() - names_end;
  return view;
}

}  // namespace quorbel
