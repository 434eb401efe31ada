// Which image each line of the old list was made from, by the record of
// their files beside it: a line follows its image through a rename or a
// move, and gives nothing to another image that took its 8.3 name.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/log.h"
#include "formats/line_record_format.h"
#include "formats/rom_table.h"
#include "list_builder/favourites.h"
#include "formats/path_index.h"
#include "list_builder/program_files.h"
#include "scan/scan_coverage.h"

namespace quorbel {

// The record as it speaks for the old list: a line of it counts only where
// the list's line of its path has its name and size.
struct CheckedRecord {
  CheckedRecord() = default;
  CheckedRecord(CheckedRecord&&) = default;  // of_entry points into lines: never copied
  CheckedRecord(const CheckedRecord&) = delete;
  CheckedRecord& operator=(const CheckedRecord&) = delete;

  std::vector<LineRecordView> lines;            // as read, seen in the file's bytes
  std::vector<const LineRecordView*> of_entry;  // one per old entry; null: none agrees
  // One per line: the old entry of its path, agreeing or not; -1: none. The
  // record lists the scan's images in scan order, so that the matching finds
  // most images' old lines here rather than in the index.
  std::vector<int> old_of_line;
  int disagreeing = 0;  // lines of the record that speak for none
  // Why there are no lines: "not found", or the damage; empty when read.
  std::string unusable;
  bool found = false;

  // The file was read whole: lines holds every line of it.
  bool whole() const { return found && unusable.empty(); }
};

// The record file as read_launcher_files found it, against the old entries
// (old_index, their index); its lines see into the file's bytes.
CheckedRecord check_record(const RomTable& old_entries, const PathIndex& old_index,
                           const LauncherFile& record_file);

// What became of one image of the scan.
struct ImageMatch {
  int old_entry = -1;         // the old line it continues; -1: a new image
  bool moved = false;         // that line had another 8.3 path
  bool size_changed = false;  // its file, by its long name, is no longer of the recorded size
};

struct ImageMatches {
  std::vector<ImageMatch> of_image;  // one per entry of the table
  // Old lines whose 8.3 path another file took (its image, by index).
  struct Replaced {
    int old_entry = 0;
    int image = 0;
  };
  std::vector<Replaced> replaced;
  // Old lines gone where the scan looked, whose file matches several new
  // images or shares them with other lines: followed by none.
  std::vector<int> not_told_apart;  // old entries
};

// The rule, for the scan's table (with its files) against the old entries:
// - same 8.3 path, and the record gives the same long name (A to Z in
//   either case) or none: the same image (size_changed when its size is not
//   the recorded one);
// - same 8.3 path, another long name: another image, new, and the old line
//   goes (replaced);
// - an old line gone where the scan looked (coverage), and among the new
//   images exactly one of its recorded size and time (or, of several, one
//   of its long name that no other gone line of that size and time has):
//   its image, moved.
ImageMatches match_images(const RomTable& table, const RomTable& old_entries,
                          const PathIndex& old_index, const CheckedRecord& record,
                          const ScanCoverage& coverage);

// Where the name of each image of the table comes from in this run.
struct ImageNames {
  std::vector<NameSource> sources;  // one per entry of the table
  // The run gives it a name of its own (its file's, its tidy one, a DAT's):
  // a new image, or a line whose name the record says was made from its
  // file when the run tidies names or a DAT names the image. The others keep
  // the old line's name.
  std::vector<bool> named_by_run;
};

// The table's content_named say which images a DAT named; with tidy, the
// images that the run names are tidied, keeping the classes of keep.
// Without a record's line, a name kept is typed, or from the file name when
// it is still the file's own display name.
ImageNames image_names(const RomTable& table, const RomTable& old_entries,
                       const ImageMatches& matches, const CheckedRecord& record, bool tidy,
                       unsigned keep);

// Where the favourites of the old paths that changed hands go.
FollowedPaths followed_paths(const ImageMatches& matches, const RomTable& table,
                             const RomTable& old_entries);

// The lines that say what the rule did, and, once, what kept the record from
// speaking for the list: a damaged or foreign one, lines that another
// program changed, or a missing one where lines went while new images came
// (renames it could have followed).
void log_matches(const ImageMatches& matches, const RomTable& table, const RomTable& old_entries,
                 const CheckedRecord& record, bool lines_went_and_came, const LogSink& sink);

}  // namespace quorbel
