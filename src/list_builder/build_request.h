// The options of one run and the figures it reports.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "common/status.h"

namespace quorbel {

class DatNames;

// The longest paths a request takes, in bytes: a front end refuses a longer
// one (cut, it would name another folder).
inline constexpr std::size_t MAX_PROGRAM_DIR_BYTES = 1023;
inline constexpr std::size_t MAX_SCAN_SUBPATH_BYTES = 511;

// What a run does; by default a run scans every folder below the one it
// is given, takes only images with the signature, lists each under its 8.3
// initial too, keeps the old list's names and updates the favourites, and
// writes.
struct BuildOptions {
  bool opt_subfolders = true;         // the scan goes into the folders below
  bool opt_check_signature = true;    // only images with the "AB" signature
  bool opt_short_initial = true;      // a second line under the 8.3 initial
  bool opt_update_list = true;        // the old list's names are kept
  bool opt_update_favourites = true;  // "VRAX.FAV" points at the same ROMs
  bool opt_preview = false;           // everything but the writes
  // New images (not kept from the old list) get their tidy name, keeping the
  // tag classes of tidy_keep_tags (KEEP_*).
  bool opt_tidy_names = false;
  unsigned tidy_keep_tags = 0;
};

// The options, the two paths and the questions of one run.
struct BuildRequest : BuildOptions {
  std::string program_dir;   // the program folder, no trailing separator
  std::string scan_subpath;  // relative to program_dir; "\" or "/" between parts
  // Asked after the merge and before anything is written, when the run would
  // remove every line of an old list that has at least one (the names typed
  // into it would be lost): the number of those lines in, true to go on. When
  // it answers false nothing is written. Null: the run goes on. A preview
  // never asks; it logs where a real run would ask when this is set.
  std::function<bool(int old_lines)> confirm_removing_every_line;
  // Asked in the same place when the run would remove lines of an old list
  // while the file system left images or folders without an 8.3 name (their
  // lines may be among those removed): the lines it would remove and the
  // images and folders left out in, true to go on. Null: the run goes on.
  std::function<bool(int removed_lines, int unnamed_entries)> confirm_removing_beside_unnamed;
  // Asked in the same place when a file that holds the names typed into the
  // list cannot be read (the old list, or the ".bak" that keeps one): its
  // path and why in, true to write anyway (the old list then goes to
  // ".bak"). When it answers false nothing is written. Null: the run goes on.
  std::function<bool(const std::string& file, const std::string& why)>
      confirm_losing_unreadable_names;
  // The roms of the run's DAT files, in their order: an image that the run
  // adds to the list and that a rom matches by size and content is named
  // after that rom's game. Null or empty: by its file name.
  const DatNames* dat_names = nullptr;
};

struct BuildReport {
  int roms_found = 0;
  int list_entries = 0;
  int new_count = 0;
  int removed_count = 0;
  int kept_count = 0;
  // Lines that followed their image to another 8.3 path (neither new, nor
  // removed, nor kept).
  int followed_count = 0;
  int rejected_count = 0;
  int fav_kept = 0;
  int fav_removed = 0;
  bool list_written = false;
  bool fav_written = false;
  int warning_count = 0;
  // Lines of the old list kept as they were, their images not looked at:
  // outside the folder scanned, or there but not readable.
  int unchecked_count = 0;
  // New images named after a game of the run's DAT files; dat_files tells
  // whether the run had any, so that the closing lines say the count.
  int dat_named = 0;
  bool dat_files = false;
  // Why the favourites were not written when the list was (the run itself
  // is done); ok otherwise.
  Status fav_status{};
  // A preview's: the refusal that would end the same run for real, where a
  // question would be asked; ok otherwise.
  Status real_run_stop{};
};

}  // namespace quorbel
