// Where the names of a list came from, as the record beside it says: which
// names the names commands may remake, the export's origin column, and the
// record they write back with the list.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/line_record_format.h"
#include "formats/rom_table.h"
#include "common/flat_index.h"
#include "names/line_files.h"

namespace quorbel {

// The record's lines by their 8.3 paths; of two lines of one path, the first.
// The record must outlive the index.
class RecordIndex {
 public:
  explicit RecordIndex(std::span<const LineRecord> record);
  // The line of the entry's path when its display name and size agree with
  // the entry's; null where none does (no record, a list that another tool
  // edited).
  const LineRecord* line_of(const RomEntry& entry) const;
  // The source of an entry's name: its line's; without one, what the name
  // says by itself: from the file name while it is still its file's own
  // name, else typed.
  NameSource source_of(const RomEntry& entry, const LineFile& file) const;
  // The same where the entry's line_of is known.
  static NameSource source_with(const LineRecord* line, const RomEntry& entry,
                                const LineFile& file);

 private:
  std::span<const LineRecord> record_;
  FlatIndex index_;
};

// A name that names tidy remakes without --all: one made from the file's
// name or tidied from it, never one typed or given by a DAT.
inline bool is_made_from_file(const NameSource& source) {
  return source.origin == NameOrigin::file_name || source.origin == NameOrigin::tidy;
}

// The export's origin column: "typed", "file", "tidy", "tidy:" and the
// classes kept ("tidy:region,version"), "dat:" and the DAT's file name
// (empty where the record names none).
std::string origin_text(const NameSource& source);

// Where a names command stands before it changes names: each entry's
// source and its line of the record (RecordIndex::line_of, null for none).
struct EntryOrigins {
  std::vector<NameSource> sources;
  std::vector<const LineRecord*> lines;
};
EntryOrigins entry_origins(const RomTable& entries, std::span<const LineFile> files,
                           const RecordIndex& recorded);

// One per entry, in table order: entry_origins' sources.
std::vector<NameSource> name_sources(const RomTable& entries, std::span<const LineFile> files,
                                     std::span<const LineRecord> record);

// The record written with the list, one line per entry with its name now
// and its source in origins: its file as the card holds it where the
// list's size is still the file's; else (a file gone, or changed since the
// run that listed it) the line the record had for it; none where it had
// none.
std::vector<LineRecord> record_lines(const RomTable& entries, std::span<const LineFile> files,
                                     const EntryOrigins& origins);

}  // namespace quorbel
