/*
 * Shows a launcher's list or favourites file as text or as one JSON object. The bytes are read
 * whole, their beginning decides the kind, and a decoded view then goes to the text or the JSON
 * writer of that kind. What cannot be shown travels back as a problem string in place of the text,
 * and show_launcher_file alone turns it into output and an exit code. Text for the terminal has
 * its control bytes made visible, while JSON takes the plain UTF-8 conversion.
 */
#include "cli/show_command.h"

#include <array>
#include <cstdarg>
#include <cstring>
#include <optional>

#include "cli/console_text.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/list_file_view.h"
#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "formats/favourites_format.h"
#include "formats/romlist_format.h"
#include "list_builder/merge_and_write.h"
#include "platform/whole_file.h"

namespace quorbel {

namespace {

std::string format(const char* pattern, ...) QUORBEL_PRINTF(1, 2);
// The result is bounded by the 256 bytes of the buffer, terminator included. Use it for numbers
// and short labels; paths, names and file labels are joined as std::string around it, as their
// length is not known here.
std::string format(const char* pattern, ...) {
  char buffer[256];
  va_list args;
  va_start(args, pattern);
  vformat_bounded(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

// Section numbers in a favourites file come from its bytes and may lie outside SECTION_LETTERS, so
// this check stands before the lookup.
std::optional<char> section_letter(int section) {
  if (section < 0 || section >= SECTION_COUNT) return std::nullopt;
  return SECTION_LETTERS[section];
}

// A number without a letter stays visible: 300 gives "?300".
std::string section_label(int section) {
  if (std::optional<char> letter = section_letter(section)) return std::string(1, *letter);
  return format("?%d", section);
}

// One line of either file: position, size, path and name. What the file
// holds reaches the terminal without a control byte in it.
std::string entry_line(std::string_view lead, int position, unsigned size_kib,
                       const std::string& path, const std::string& name) {
  // Padded to the longest 8.3 path, in columns: an accented letter is two
  // bytes of UTF-8.
  std::string path_text = cp1252_to_visible_utf8(path);
  // A path of 12 columns gets 19 spaces. A longer one is kept whole and moves its name to the
  // right; the test also keeps the unsigned subtraction from wrapping.
  if (const std::size_t columns = columns_of(path_text); columns < 31)
    path_text.append(31 - columns, ' ');
  return std::string(lead) + format("%5d %6u KiB  ", position, size_kib) + path_text + "  " +
         cp1252_to_visible_utf8(name) + "\n";
}

// The section must be from 0 to SECTION_COUNT - 1, as nothing is checked here: list_json loops
// over that range and add_place_json asks section_letter first. The length 1 is needed because a
// single letter within the array has no terminator of its own.
void add_section_json(JsonWriter& json, int section) {
  json.field("section", std::string_view(&SECTION_LETTERS[section], 1));
}

void add_entry_json(JsonWriter& json, int position, unsigned size_kib, const std::string& path,
                    const std::string& name) {
  json.field("position", position)
      .field("size_kib", size_kib)
      .field("path", cp1252_to_utf8(path))
      .field("name", cp1252_to_utf8(name));
}

// The object of either file begins as every object of the program does, then
// gives the file's name and kind.
JsonWriter& begin_file_json(JsonWriter& json, std::string_view label, std::string_view kind) {
  // The object is left open for the caller to add to and end. It already says EXIT_DONE, so it may
  // be begun only once the file has been decoded.
  return begin_result_object(json, EXIT_DONE, {}).field("file", label).field("kind", kind);
}

// The object for a file that cannot be shown.
std::string failure_json(std::string_view label, const std::string& error) {
  JsonWriter json;
  // There is no "kind" here, since the file may not have been read or recognised at all.
  begin_result_object(json, EXIT_NOT_FOUND, error).field("file", label);
  return json.end_object().text() + "\n";
}

// "Section B: empty", or "Sections B, C, D: empty" for several.
std::string empty_sections_line(const std::string& letters) {
  // Needs at least one letter, which list_text checks before the call.
  if (letters.size() == 1) return "Section " + letters + ": empty\n";
  std::string line = "Sections ";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    if (i != 0) line += ", ";
    line += letters[i];
  }
  return line + ": empty\n";
}

// The lines of each section; they stand grouped by section in the file.
std::array<std::span<const ListLineView>, SECTION_COUNT> lines_by_section(
    const ListFileView& view) {
  // The spans point into view.lines and are valid only as long as the view is. One pass is enough
  // because of the grouping: lines of sections 0, 0, 2 give spans of 2, 0 and 1 lines. With the
  // order 0, 2, 1 the last line would land in no span, since section 1 has been passed by then.
  std::array<std::span<const ListLineView>, SECTION_COUNT> sections;
  std::span<const ListLineView> rest = view.lines;
  for (int s = 0; s < SECTION_COUNT; ++s) {
    std::size_t count = 0;
    while (count < rest.size() && rest[count].section == s) ++count;
    sections[s] = rest.first(count);
    rest = rest.subspan(count);
  }
  return sections;
}

std::string list_text(const ListFileView& view, std::string_view label, bool all_sections) {
  std::string heading =
      std::string(label) + ": list file, " + counted(view.line_count, "line", "lines");
  // Bytes after the last name do not make the file unreadable; they are just mentioned in the
  // heading.
  if (view.trailing_bytes != 0)
    heading += ", " + counted(view.trailing_bytes, "byte", "bytes") + " after the last name";
  std::string text;
  add_line(text, heading);
  const auto lines = lines_by_section(view);
  std::string empty_letters;
  for (int s = 0; s < SECTION_COUNT; ++s) {
    const ListSectionView& section = view.sections[s];
    // All three must agree before a section counts as empty. One with name bytes but no lines, or
    // the reverse, is still shown, so that the contradiction can be seen.
    const bool empty = section.lines == 0 && section.name_bytes == 0 && lines[s].empty();
    if (empty && !all_sections) {
      empty_letters += SECTION_LETTERS[s];
      continue;
    }
    // A section exactly at a limit is not marked; one more line or byte brings "(too many)".
    text +=
        format("Section %c: %u/%d lines%s, %u/%d name bytes%s", SECTION_LETTERS[s], section.lines,
               SECTION_ROM_LIMIT, section.lines > SECTION_ROM_LIMIT ? " (too many)" : "",
               section.name_bytes, SECTION_NAME_BYTES_LIMIT,
               section.name_bytes > SECTION_NAME_BYTES_LIMIT ? " (too many)" : "");
    // The two figures are shown together only when they differ, that is when the section's stated
    // name bytes do not match what its names take up.
    if (section.name_bytes != section.name_bytes_found)
      text += format(" (the names take %u)", section.name_bytes_found);
    text += "\n";
    for (const ListLineView& line : lines[s])
      text += entry_line("  ", line.position, line.size_kib, line.path, line.name);
  }
  // Empty sections are gathered into a single line after the shown ones, wherever they stand in
  // the file.
  if (!empty_letters.empty()) text += empty_sections_line(empty_letters);
  return text;
}

std::string list_json(const ListFileView& view, std::string_view label) {
  JsonWriter json;
  begin_file_json(json, label, "romList.lch")
      .field("line_count", view.line_count)
      .field("line_limit", SECTION_ROM_LIMIT)
      .field("name_bytes_limit", SECTION_NAME_BYTES_LIMIT)
      .field("trailing_bytes", view.trailing_bytes)
      .key("sections")
      .begin_array();
  const auto lines = lines_by_section(view);
  // Every section gets its object, an empty one with an empty "entries" array, so a script can
  // count on a fixed number of them. The all_sections choice affects only the text.
  for (int s = 0; s < SECTION_COUNT; ++s) {
    const ListSectionView& section = view.sections[s];
    json.begin_object();
    add_section_json(json, s);
    json.field("lines", section.lines)
        .field("name_bytes", section.name_bytes)
        .field("name_bytes_found", section.name_bytes_found)
        .field("over_line_limit", section.lines > SECTION_ROM_LIMIT)
        .field("over_name_bytes_limit", section.name_bytes > SECTION_NAME_BYTES_LIMIT)
        .key("entries")
        .begin_array();
    for (const ListLineView& line : lines[s]) {
      json.begin_object();
      add_entry_json(json, line.position, line.size_kib, line.path, line.name);
      json.end_object();
    }
    json.end_array().end_object();
  }
  json.end_array().end_object();
  return json.text() + "\n";
}

FileDescription describe_list(std::span<const std::uint8_t> data, std::string_view label,
                              ShowStyle style) {
  const Result<ListFileView> view = view_list_file(data);
  // The decoder's own detail becomes the problem, and the text stays empty.
  if (!view) return {{}, view.status().detail()};
  return {style.json ? list_json(*view, label) : list_text(*view, label, style.all_sections), {}};
}

std::string favourites_text(const FavouritesFile& view, std::string_view label) {
  std::string text;
  add_line(text, std::string(label) + ": favourites file, " +
                     counted(view.entry_count, "entry", "entries"));
  // The marker is tested before the section is given a label, because it stands for no ROM and not
  // for a place; position and path are then not shown.
  if (view.current_section == FAV_NO_CURRENT_ROM)
    text += "Current ROM: none\n";
  else
    text += format("Current ROM: section %s, position %d: ",
                   section_label(view.current_section).c_str(), view.current_position) +
            cp1252_to_visible_utf8(view.current_path) + "\n";
  // The label is padded to three columns, so "A" and "?12" line up; "?300" pushes its row one
  // column to the right.
  for (const Favourite& entry : view.entries)
    text += entry_line(format("  %-3s ", section_label(entry.section).c_str()), entry.position,
                       entry.size_kib, entry.path, entry.name);
  return text;
}

// "section_index" keeps the number as the file has it, so an entry whose "section" is null can
// still be told from others.
void add_place_json(JsonWriter& json, int section, int position) {
  if (section_letter(section))
    add_section_json(json, section);
  else
    json.key("section").null();
  json.field("section_index", section).field("position", position);
}

std::string favourites_json(const FavouritesFile& view, std::string_view label) {
  JsonWriter json;
  begin_file_json(json, label, "VRAX.FAV").field("entry_count", view.entry_count).key("current");
  // "current" is null when there is no current ROM, and otherwise an object with its place and
  // path.
  if (view.current_section == FAV_NO_CURRENT_ROM) {
    json.null();
  } else {
    json.begin_object();
    add_place_json(json, view.current_section, view.current_position);
    json.field("path", cp1252_to_utf8(view.current_path)).end_object();
  }
  json.key("entries").begin_array();
  for (const Favourite& entry : view.entries) {
    json.begin_object();
    add_place_json(json, entry.section, entry.position);
    json.field("size_kib", entry.size_kib)
        .field("path", cp1252_to_utf8(entry.path))
        .field("name", cp1252_to_utf8(entry.name))
        .end_object();
  }
  json.end_array().end_object();
  return json.text() + "\n";
}

FileDescription describe_favourites(std::span<const std::uint8_t> data, std::string_view label,
                                    bool json) {
  const Result<FavouritesFile> decoded = decode_favourites_file(data);
  // A failed decoding is told as a file shorter than its header, with both sizes.
  if (!decoded)
    return {{},
            format("damaged VRAX.FAV: %d bytes, fewer than the %d of its header",
                   static_cast<int>(data.size()), static_cast<int>(FAV_HEADER_SIZE))};
  const FavouritesFile& view = *decoded;
  // Decoding can succeed with fewer entries than the header states, so the count is compared here.
  // A header with 5 over 3 entries gives "its header announces 5 entries, the file holds 3", and
  // none of the entries are shown.
  if (view.entries.size() < static_cast<std::size_t>(view.entry_count))
    return {{},
            "damaged VRAX.FAV: its header announces " +
                counted(view.entry_count, "entry", "entries") +
                format(", the file holds %d", static_cast<int>(view.entries.size()))};
  return {json ? favourites_json(view, label) : favourites_text(view, label), {}};
}

}  // namespace

FileDescription describe_launcher_file(std::span<const std::uint8_t> data, std::string_view label,
                                       ShowStyle style) {
  // Tested first, so that an empty file gets its own message and not the one about an unknown
  // beginning.
  if (data.empty()) return {{}, "the file is empty (0 bytes)"};
  // The content decides, not the file's name, so a renamed copy is shown too. Only the JSON choice
  // is passed on, as favourites have no empty sections to list.
  if (is_favourites_file(data)) return describe_favourites(data, label, style.json);
  if (is_rom_list_file(data)) return describe_list(data, label, style);
  return {{},
          "neither a romList.lch nor a VRAX.FAV file: it begins with neither the list "
          "header nor \"VRXF\""};
}

int show_launcher_file(const std::string& path, ShowStyle style, std::FILE* out, std::FILE* err,
                       FileSystem& fs) {
  const std::string& label = path;
  // The absolute path is used just for reading; messages and output name the file as the caller
  // gave it.
  const Result<ByteBuffer> data = read_whole_file(make_absolute(path), fs);
  std::string error;
  FileDescription description;
  if (!data) {
    error = with_os_reason(label + ": cannot read the file", data.status().os_error());
  } else {
    description = describe_launcher_file(data->bytes(), label, style);
    // A file that was read but not understood ends like one that could not be read: the same form
    // of message and the same exit code.
    if (!description.problem.empty()) error = label + ": " + description.problem;
  }
  if (!error.empty()) {
    write_error(err, error);
    // With JSON the failure goes to both streams, so a script that reads only out still receives
    // an object.
    if (style.json) write_text(out, failure_json(label, error));
    return EXIT_NOT_FOUND;
  }
  write_text(out, description.text);
  return EXIT_DONE;
}

}  // namespace quorbel
