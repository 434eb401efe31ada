// What the names editor shows and holds: every line of the card's list, the
// names typed and the names proposed for its ROMs, and the rows that the
// filter lets through in the order of one column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/list_item.h"
#include "formats/rom_table.h"
#include "names/line_files.h"
#include "names/name_check.h"
#include "names/name_origins.h"
#include "names/names_import.h"
#include "platform/file_system.h"

namespace quorbel {

class DatNames;

// The columns in the order shown. The name comes first in the list view,
// where only the first column is edited in place, and is shown fifth.
enum NamesColumn : int {
  COLUMN_NAME = 0,
  COLUMN_SECTION = 1,
  COLUMN_PATH = 2,
  COLUMN_LONG_NAME = 3,
  COLUMN_SIZE = 4,
  COLUMN_PROPOSED = 5,
  NAMES_COLUMN_COUNT = 6,
};

// The filter's and the sort's form of a text: the letters of Windows-1252 in
// lower case without their accents, everything else as it is.
std::u16string folded_text(std::u16string_view text);

class NamesTable {
 public:
  // sources: where each entry's name came from (name_sources).
  NamesTable(const RomTable& entries, std::span<const ListItem> lines,
             std::span<const LineFile> files, std::span<const NameSource> sources);

  std::size_t line_count() const { return lines_.size(); }
  // The rows shown, through the filter, in the sort's order.
  std::size_t shown_count() const { return shown_.size(); }
  std::u16string text(std::size_t row, NamesColumn column) const;
  // The name typed for the row's ROM and not saved yet.
  bool is_typed(std::size_t row) const;
  // The row's name as it is edited in place: as the list or the user gave it.
  std::u16string name_to_edit(std::size_t row) const;

  // Shows the lines whose name, 8.3 path or long name holds the text,
  // letter case aside; an empty text shows them all.
  void set_filter(std::u16string_view text);
  // Sorts by the column, the other way round when it sorts by it already.
  void sort_by(NamesColumn column);
  void sort_as(NamesColumn column, bool descending);
  NamesColumn sort_column() const { return sort_column_; }
  bool descending() const { return descending_; }

  // The name typed for the row's ROM (all its lines), taken only when the
  // check finds no problem; the name the list holds takes the mark off.
  NameCheck type_name(std::size_t row, std::u16string_view name);
  std::size_t typed_count() const;
  // Every typed name, for the import: a proposal taken keeps its source, a
  // name typed in place (or over a proposal taken) is typed.
  std::vector<TypedName> typed_names() const;

  // The ROMs that proposals are for: those of the rows given, or with none
  // given, every one whose file is there and whose name is still made from
  // it (neither typed nor a DAT's, nor typed here since).
  std::vector<bool> proposal_targets(std::span<const std::size_t> rows) const;
  // Proposes for the targets the tidy names of their files with the classes
  // of keep (KEEP_*); the number proposed.
  std::size_t propose_tidy_names(const std::vector<bool>& targets, unsigned keep);
  // Proposes for the targets whose image a DAT knows by size and CRC32 the
  // DAT's title, read through card; progress(done, total) after each image
  // read: false stops, and then nothing is proposed. The number proposed.
  std::size_t propose_dat_titles(const std::vector<bool>& targets, const DatNames& dats,
                                 FolderHandle& program_folder,
                                 const std::function<bool(std::size_t, std::size_t)>& progress);
  std::size_t proposal_count() const;
  // The proposals of the rows given (all with none) become typed names;
  // the number taken.
  std::size_t accept_proposals(std::span<const std::size_t> rows);
  void discard_proposals();

 private:
  struct Entry {
    std::string path;       // Windows-1252
    std::string long_name;  // Windows-1252; empty when the file is gone
    std::u16string wide_long_name;
    bool found = false;
    bool made_from_file = false;  // the file name or its tidy name, as listed
    std::uint64_t file_size = 0;
    int size_kib = 0;
    std::string listed;                // the name the list holds
    std::optional<std::string> typed;  // Windows-1252
    NameSource typed_source;           // a proposal's, once taken
    std::optional<std::string> proposed;
    NameSource proposed_source;
    std::u16string folded_path;
    std::u16string folded_long_name;
    std::u16string folded_name;  // of the name shown
  };

  const Entry& entry_of(std::size_t row) const;
  const std::string& name_of(const Entry& entry) const {
    return entry.typed ? *entry.typed : entry.listed;
  }
  void set_typed(Entry& entry, const std::string& name, const NameSource& source = {});
  std::size_t propose(const std::vector<std::string>& names, const std::vector<NameSource>& sources,
                      const std::vector<bool>& targets);
  // Lays the rows out again: the lines in the sort's order, through the filter.
  void arrange();
  bool less(const ListItem& a, const ListItem& b) const;

  RomTable table_;  // as the list holds it: the images of DAT titles are found by it
  std::vector<Entry> entries_;
  std::vector<ListItem> lines_;
  std::vector<std::size_t> shown_;  // into lines_
  std::u16string filter_;           // folded
  NamesColumn sort_column_ = COLUMN_SECTION;
  bool descending_ = false;
};

}  // namespace quorbel
