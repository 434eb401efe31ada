/*
 * Decides where each entry's name came from and builds the record to write back with the list.
 * RecordIndex looks an entry up by path and accepts the line it finds if name and size agree;
 * without such a line the name is compared with the file's own. entry_origins collects the source
 * and the line per entry, and record_lines later uses both. Since the match depends on the display
 * name, origins have to be taken before names change: a renamed entry would no longer find its
 * line.
 */
#include "names/name_origins.h"

#include <utility>

#include "common/text_encoding.h"
#include "list_builder/tidy_name_rule.h"
#include "scan/display_name.h"

namespace quorbel {

namespace {

// As --keep-tags names them, in the order the column gives them.
constexpr std::pair<unsigned, std::string_view> KEEP_NAMES[] = {
    {KEEP_REGION, "region"}, {KEEP_LANGUAGE, "language"}, {KEEP_VERSION, "version"}};

}  // namespace

RecordIndex::RecordIndex(std::span<const LineRecord> record)
    : record_(record), index_(record.size()) {
  for (std::size_t i = 0; i < record.size(); ++i) {
    const std::string_view path = record[i].path;
    // The index holds positions, not paths, so the callback compares the paths themselves: equal
    // hashes alone do not make two lines one.
    index_.claim(flat_hash(path), i, [&](std::size_t held) { return record[held].path == path; });
  }
}

const LineRecord* RecordIndex::line_of(const RomEntry& entry) const {
  if (record_.empty()) return nullptr;
  const std::string_view path = short_path_of(entry);
  const std::optional<std::size_t> found =
      index_.find(flat_hash(path), [&](std::size_t held) { return record_[held].path == path; });
  if (!found || !record_agrees(record_[*found].view(), entry)) return nullptr;
  return &record_[*found];
}

NameSource RecordIndex::source_of(const RomEntry& entry, const LineFile& file) const {
  return source_with(line_of(entry), entry, file);
}

NameSource RecordIndex::source_with(const LineRecord* line, const RomEntry& entry,
                                    const LineFile& file) {
  // Qualified because the member source_of hides the free function here.
  if (line != nullptr) return quorbel::source_of(line->view());
  if (file.found && display_name_of(entry) == file_display_name(file.long_name))
    return {NameOrigin::file_name, 0, {}};
  return {};
}

EntryOrigins entry_origins(const RomTable& entries, std::span<const LineFile> files,
                           const RecordIndex& recorded) {
  EntryOrigins origins;
  origins.sources.reserve(entries.count());
  origins.lines.reserve(entries.count());
  const LineFile none;
  for (std::size_t i = 0; i < entries.count(); ++i) {
    const RomEntry& entry = entries.entries[i];
    const LineRecord* line = recorded.line_of(entry);
    origins.sources.push_back(
        RecordIndex::source_with(line, entry, i < files.size() ? files[i] : none));
    // Points into the caller's record, which must therefore outlive the origins.
    origins.lines.push_back(line);
  }
  return origins;
}

std::string origin_text(const NameSource& source) {
  switch (source.origin) {
    case NameOrigin::typed:
      return "typed";
    case NameOrigin::file_name:
      return "file";
    case NameOrigin::tidy: {
      // The text has size 4 while nothing follows "tidy", so the first class gets a colon and
      // later ones a comma: region and version give "tidy:region,version".
      std::string text = "tidy";
      for (const auto& [bit, name] : KEEP_NAMES)
        if (source.keep_tags & bit) text.append(text.size() == 4 ? ":" : ",").append(name);
      return text;
    }
    case NameOrigin::dat:
      return "dat:" + source.dat;
  }
  return "typed";
}

std::vector<NameSource> name_sources(const RomTable& entries, std::span<const LineFile> files,
                                     std::span<const LineRecord> record) {
  return entry_origins(entries, files, RecordIndex(record)).sources;
}

std::vector<LineRecord> record_lines(const RomTable& entries, std::span<const LineFile> files,
                                     const EntryOrigins& origins) {
  std::vector<LineRecord> lines;
  // Entries beyond the end of files get no line; origins must hold a source and a line for every
  // entry reached.
  for (std::size_t i = 0; i < entries.count() && i < files.size(); ++i) {
    const RomEntry& entry = entries.entries[i];
    const LineFile& file = files[i];
    const NameSource& source = origins.sources[i];
    // A record's line agrees with its list line: a file whose size is no
    // longer the line's waits for the next run to be recorded again.
    if (file.found && listed_size_kib(file.size) == entry.size_kib) {
      const ImageFile image{file.name, file.size, file.modified};
      lines.push_back(owned(line_record_of(entry, image, source)));
    } else if (const LineRecord* line = origins.lines[i]) {
      // Keeps the recorded file's name, size and time but takes the entry's present name and
      // source, so a rename is recorded even while the file is gone.
      const ImageFile image{line->long_name, line->size, line->modified};
      lines.push_back(owned(line_record_of(entry, image, source)));
    }
  }
  return lines;
}

}  // namespace quorbel
