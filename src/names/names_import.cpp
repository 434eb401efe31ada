#include "names/names_import.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

#include "common/excerpt.h"
#include "common/text_encoding.h"
#include "formats/path_index.h"
#include "list_builder/list_order.h"
#include "names/csv.h"
#include "names/name_check.h"
#include "names/name_origins.h"
#include "names/names_export.h"
#include "names/launcher_list.h"
#include "names/spreadsheet_text.h"

namespace quorbel {

namespace {

struct Columns {
  std::size_t path = 0;
  std::size_t name = 0;
  // Checked against the card where the header has them.
  std::optional<std::size_t> size;
  std::optional<std::size_t> file;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The columns that the header names, in any order among others.
std::optional<Columns> find_columns(const CsvRecord& header) {
  std::optional<std::size_t> path, name, size, file;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string_view title = trimmed(header.fields[i]);
    if (!path && equals_ignoring_ascii_case(title, NAMES_COLUMN_PATH)) path = i;
    if (!name && equals_ignoring_ascii_case(title, NAMES_COLUMN_NAME)) name = i;
    if (!size && equals_ignoring_ascii_case(title, NAMES_COLUMN_SIZE)) size = i;
    if (!file && equals_ignoring_ascii_case(title, NAMES_COLUMN_FILE)) file = i;
  }
  if (!path || !name) return std::nullopt;
  return Columns{*path, *name, size, file};
}

bool is_blank(const CsvRecord& record) {
  for (const std::string& field : record.fields)
    if (!field.empty()) return false;
  return true;
}

// The encoding of a text that is plainly not UTF-8 (spreadsheet programs save
// "Unicode text" as UTF-16), or null.
const char* foreign_encoding(std::string_view text) {
  const auto byte = [&text](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0x100u;
  };
  if (byte(0) == 0xFF && byte(1) == 0xFE) {
    return byte(2) == 0 && byte(3) == 0 ? "UTF-32 (little-endian)" : "UTF-16 (little-endian)";
  }
  if (byte(0) == 0xFE && byte(1) == 0xFF) return "UTF-16 (big-endian)";
  if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF)
    return "UTF-32 (big-endian)";
  // Without a mark: a first character of ASCII with a zero byte beside it.
  if (byte(0) != 0 && byte(0) < 0x80 && byte(1) == 0) return "UTF-16 (little-endian)";
  if (byte(0) == 0 && byte(1) != 0 && byte(1) < 0x80) return "UTF-16 (big-endian)";
  return nullptr;
}

// The list's spelling of a path given in the CSV: Windows-1252, upper case.
std::string list_path_of(std::string_view utf8) {
  // A character that Windows-1252 lacks becomes '?', which Windows file names cannot hold, so such
  // a row ends up among the unknown ones.
  std::string path = wide_to_cp1252(utf8_to_wide(utf8), '?');
  to_upper_inplace(path.data());
  return path;
}

// What the rows say of one entry.
struct EntryRow {
  int line = 0;          // of the first row of the entry; 0 when none
  std::string as_given;  // that row's name field
  bool changed = false;
  std::string new_name;  // Windows-1252, when changed
};

// A field of an optional column as the spreadsheet gave it; empty where the
// header or the row lacks it.
std::string optional_field(const CsvRecord& record, std::optional<std::size_t> column) {
  if (!column || *column >= record.fields.size()) return {};
  return text_from_spreadsheet(record.fields[*column]);
}

class RowMatcher {
 public:
  // from_spreadsheet: the rows come from a file that a spreadsheet program
  // may have changed behind the user's back, not from what the user typed.
  RowMatcher(const RomTable& entries, std::span<const LineFile> files, NamesImportReport& report,
             bool from_spreadsheet = true)
      : entries_(entries),
        files_(files),
        index_(entries),
        rows_(entries.count()),
        report_(report),
        from_spreadsheet_(from_spreadsheet) {}

  void take(const CsvRecord& record, const Columns& columns) {
    if (is_blank(record)) return;
    const std::size_t wanted = std::max(columns.path, columns.name);
    if (record.fields.size() <= wanted) {
      error(record.line, "no " + std::string(NAMES_COLUMN_NAME) + " column in this row");
      return;
    }
    const int changed = take(record.line, text_from_spreadsheet(record.fields[columns.path]),
                             text_from_spreadsheet(record.fields[columns.name]));
    if (changed >= 0) check_file(record, columns, static_cast<std::size_t>(changed));
  }

  // One row's path and name (UTF-8) on that line; the entry whose name it
  // changes, or -1.
  int take(int line, const std::string& path, const std::string& name) {
    if (path.empty()) {
      error(line, "a name without a path");
      return -1;
    }
    const std::optional<std::size_t> found = index_.find(list_path_of(path));
    if (!found) {
      report_.unknown.push_back({line, excerpt(path)});
      return -1;
    }
    EntryRow& row = rows_[*found];
    if (row.line != 0) {
      if (name != row.as_given)
        error(line, path + " has another name on line " + std::to_string(row.line));
      return -1;
    }
    row.line = line;
    row.as_given = name;
    NameCheck checked = check_name(name);
    const RomEntry& entry = entries_.entries[*found];
    if (converts(checked) && checked.name == display_name_of(entry)) {
      ++report_.unchanged;
      return -1;
    }
    if (checked.problem != NameProblem::none) {
      error(line, name_problem_text(checked, name, path));
      return -1;
    }
    row.changed = true;
    row.new_name = std::move(checked.name);
    ++report_.changed;
    const std::string old_name = cp1252_to_utf8(display_name_of(entry));
    if (const char* looks_like = from_spreadsheet_ ? spreadsheet_change(old_name, name) : nullptr)
      report_.spreadsheet_changes.push_back(
          {line, {cp1252_to_utf8(short_path_of(entry)), old_name, name}, looks_like});
    return static_cast<int>(*found);
  }

  // Sets the changed names, in table order, when no row is in error and the
  // changes are to be taken.
  void apply(RomTable& entries, bool take_changes) {
    for (std::size_t e = 0; e < rows_.size(); ++e) {
      if (!rows_[e].changed) continue;
      RomEntry& entry = entries.entries[e];
      report_.changes.push_back({cp1252_to_utf8(short_path_of(entry)),
                                 cp1252_to_utf8(display_name_of(entry)), rows_[e].as_given});
      if (!report_.errors.empty() || !take_changes) continue;
      set_display_name(entry, rows_[e].new_name);
    }
  }

 private:
  void error(int line, std::string text) { report_.errors.push_back({line, std::move(text)}); }

  // A name written for one image must not land on another that took its
  // 8.3 path: the row's size and file against the card's file, where the
  // row gives them and the file is there. A file whose long name changed
  // only its capitals keeps its 8.3 name on FAT: the same file.
  void check_file(const CsvRecord& record, const Columns& columns, std::size_t e) {
    if (e >= files_.size() || !files_[e].found) return;
    const LineFile& file = files_[e];
    StaleRow stale{record.line,
                   cp1252_to_utf8(short_path_of(entries_.entries[e])),
                   std::string(trimmed(optional_field(record, columns.size))),
                   optional_field(record, columns.file),
                   listed_size_kib(file.size),
                   file.name};
    const bool size_differs =
        !stale.row_size.empty() && stale.row_size != std::to_string(stale.card_size_kib);
    const bool file_differs =
        !stale.row_file.empty() && !equals_ignoring_ascii_case(stale.row_file, stale.card_file);
    if (size_differs || file_differs) report_.stale_rows.push_back(std::move(stale));
  }

  const RomTable& entries_;
  const std::span<const LineFile> files_;
  const PathIndex index_;
  std::vector<EntryRow> rows_;
  NamesImportReport& report_;
  const bool from_spreadsheet_;
};

// A real import takes no change it doubts without --yes.
Status doubtful_refusal() { return Status(Fault::refused, {}, 0, {}, SubFault::doubtful_changes); }

// Matches the given names against the list's entries (their files beside
// them) and sets them, filling report; accept_doubtful_changes: changes that
// look like a spreadsheet's or meet another file are taken. sources, one per
// entry, say where a name it sets came from; left as they are, typed.
using NamesApply = std::function<void(RomTable& entries, std::span<const LineFile> files,
                                      NamesImportReport& report, bool accept_doubtful_changes,
                                      std::span<NameSource> sources)>;

// The whole import, whatever gives the names: the list read (locked), the
// names matched and set, the list laid out again and written.
Status import_into_list(std::string_view program_dir, const NamesApply& apply,
                        const NamesImportOptions& options, const LogSink& sink,
                        NamesImportReport& report, FileSystem& fs) {
  report = NamesImportReport{};
  const ListWriting writing{sink, options.preview, options.force};
  Result<LauncherList> read = read_launcher_list(program_dir, fs, &writing, &report.list);
  if (!read) return unread_list_result(read.status(), report.list);
  LauncherList& list = *read;
  report.list_read = true;
  // Read before the names change them.
  const std::optional<bool> listed = lists_short_initial_lines(list);
  const std::vector<LineFile> files = find_line_files(*list.folder, list.entries);
  // Read before the names change them: the record speaks for the names as they were.
  EntryOrigins origins = entry_origins(list.entries, files, RecordIndex(list.record));
  const RomTable before = list.entries;
  std::vector<NameSource> given(list.entries.count());
  // A preview shows what the changes would do, even those a real import refuses.
  apply(list.entries, files, report, options.accept_doubtful_changes || options.preview, given);
  report.list.list_entries = static_cast<int>(list.lines.size());
  if (!report.errors.empty()) return Status(Fault::bad_input);
  const bool refused = (!report.spreadsheet_changes.empty() || !report.stale_rows.empty()) &&
                       !options.accept_doubtful_changes;
  if (refused && !options.preview) return doubtful_refusal();
  // Nothing to change: the files and their backups stay as they are.
  if (report.changed == 0) return {};

  report.short_initial = options.short_initial.value_or(listed.value_or(true));
  report.layout = options.short_initial ? LayoutSource::option
                  : listed              ? LayoutSource::list
                                        : LayoutSource::run_default;
  report.layout_guessed =
      report.layout == LayoutSource::run_default &&
      build_list_items(list.entries, ListedUnder::both_initials).size() != list.entries.count();
  for (std::size_t i = 0; i < before.count(); ++i)
    if (display_name_of(before.entries[i]) != display_name_of(list.entries.entries[i]))
      origins.sources[i] = std::move(given[i]);
  std::vector<LineRecord> record = record_lines(list.entries, files, origins);
  Status published = publish_launcher_list(program_dir, list, report.short_initial, writing,
                                           report.list, std::move(record));
  if (published && refused && report.list.real_run_stop.ok())
    report.list.real_run_stop = doubtful_refusal();
  return published;
}

}  // namespace

std::string names_file_size_problem(std::int64_t size) {
  if (size <= MAX_NAMES_FILE_BYTES) return {};
  return std::to_string(size) + " bytes, more than the " + std::to_string(MAX_NAMES_FILE_BYTES) +
         " (" + std::to_string(MAX_NAMES_FILE_BYTES >> 20) + " MiB) that a names file may have";
}

void apply_names_csv(std::string_view csv, RomTable& entries, NamesImportReport& report,
                     bool accept_doubtful_changes, std::span<const LineFile> files) {
  if (const std::string too_big = names_file_size_problem(static_cast<std::int64_t>(csv.size()));
      !too_big.empty()) {
    report.errors.push_back({1, too_big});
    return;
  }
  if (const char* encoding = foreign_encoding(csv)) {
    report.errors.push_back(
        {1, std::string("the file is ") + encoding + ", not UTF-8: save it as CSV UTF-8"});
    return;
  }
  // The separator is the one that finds the columns in the header, unless a
  // "sep=" line names it.
  CsvLayout layout = csv_layout_of(csv);
  const bool named = layout.first_line > 1;
  std::optional<Columns> columns;
  for (const char separator : {',', ';', '\t'}) {
    if (!named) layout.separator = separator;
    for_each_csv_record(csv, layout, [&columns](const CsvRecord& header) {
      columns = find_columns(header);
      return false;
    });
    if (columns || named) break;
  }
  if (!columns) {
    report.errors.push_back(
        {layout.first_line,
         "missing header: the first line must name the columns path,size_kib,name "
         "(separated by commas, semicolons or tabs)"});
    return;
  }
  RowMatcher matcher(entries, files, report);
  bool header = true;
  const CsvError error = for_each_csv_record(csv, layout, [&](const CsvRecord& record) {
    if (!header) matcher.take(record, *columns);
    header = false;
    return true;
  });
  if (!error.text.empty()) report.errors.push_back({error.line, error.text});
  matcher.apply(entries, (report.spreadsheet_changes.empty() && report.stale_rows.empty()) ||
                             accept_doubtful_changes);
}

Status import_names(std::string_view program_dir, std::string_view csv,
                    const NamesImportOptions& options, const LogSink& sink,
                    NamesImportReport& report, FileSystem& fs) {
  // The names a spreadsheet gives are the user's.
  const NamesApply apply = [csv](RomTable& entries, std::span<const LineFile> files,
                                 NamesImportReport& r, bool accept, std::span<NameSource>) {
    apply_names_csv(csv, entries, r, accept, files);
  };
  return import_into_list(program_dir, apply, options, sink, report, fs);
}

Status import_typed_names(std::string_view program_dir, std::span<const TypedName> names,
                          const NamesImportOptions& options, const LogSink& sink,
                          NamesImportReport& report, FileSystem& fs) {
  const NamesApply apply = [names](RomTable& entries, std::span<const LineFile> files,
                                   NamesImportReport& r, bool, std::span<NameSource> sources) {
    RowMatcher matcher(entries, files, r, false);
    int line = 0;
    for (const TypedName& name : names) {
      const int changed = matcher.take(++line, name.path, name.name);
      if (changed >= 0) sources[static_cast<std::size_t>(changed)] = name.source;
    }
    matcher.apply(entries, true);
  };
  return import_into_list(program_dir, apply, options, sink, report, fs);
}

}  // namespace quorbel
