// The options of one run and the figures it reports.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorbel {

class DatNames;

struct BuildRequest {
  char program_dir[1024] = {};  // UTF-8; the launcher's folder, no trailing separator
  char scan_subpath[512] = {};  // UTF-8, relative to program_dir; "\" or "/" between parts
  // In the order of the window's check boxes; non-zero means set.
  int opt_subfolders = 0;
  int opt_check_signature = 0;
  int opt_short_initial = 0;
  int opt_update_list = 0;
  int opt_update_favourites = 0;
  int opt_preview = 0;
  // Beyond the window's six boxes: new images (not kept from the old list)
  // get their tidy name, keeping the tag classes of tidy_keep_tags (KEEP_*).
  int opt_tidy_names = 0;
  unsigned tidy_keep_tags = 0;
  // Asked after the merge and before anything is written, when the run would
  // remove every line of an old list that has at least one (the names typed
  // into it would be lost): the number of those lines in, true to go on. When
  // it answers false nothing is written. Null: the run goes on. A preview
  // never asks; it logs where a real run would ask when this is set.
  std::function<bool(int old_lines)> confirm_removing_every_line;
  // Asked in the same place when the run would remove lines of an old list
  // while the file system left images without an 8.3 name (their lines may
  // be among those removed): the lines it would remove and the images left
  // out in, true to go on. Null: the run goes on.
  std::function<bool(int removed_lines, int unnamed_images)> confirm_removing_beside_unnamed;
  // Asked in the same place when a file that holds the names typed into the
  // list cannot be read (the old list, or the ".bak" that keeps one): its
  // path and why (UTF-8) in, true to write anyway (the old list then goes to
  // ".bak"). When it answers false nothing is written. Null: the run goes on.
  std::function<bool(const std::string& file, const std::string& why)> confirm_losing_unreadable_names;
  // The roms of the run's DAT files, in their order: an image that the run
  // adds to the list and that a rom matches by size and content is named
  // after that rom's game. Null or empty: by its file name, as always.
  const DatNames* dat_names = nullptr;
};

// The window's defaults: every option set but Preview; no paths yet.
inline BuildRequest default_build_request() {
  BuildRequest request;
  request.opt_subfolders = 1;
  request.opt_check_signature = 1;
  request.opt_short_initial = 1;
  request.opt_update_list = 1;
  request.opt_update_favourites = 1;
  return request;
}

struct BuildReport {
  int roms_found = 0;
  int list_entries = 0;
  int new_count = 0;
  int removed_count = 0;
  int kept_count = 0;
  int rejected_count = 0;
  int fav_kept = 0;
  int fav_removed = 0;
  int list_written = 0;
  int fav_written = 0;
  int warning_count = 0;
  // Lines of the old list kept as they were, their images not looked at:
  // outside the folder scanned, or there but not readable.
  int unchecked_count = 0;
};

// A text field of the request up to its NUL, or the whole field when the
// caller left it unterminated.
template <std::size_t N>
std::string_view request_text(const char (&field)[N]) {
  return {field, static_cast<std::size_t>(std::find(field, field + N, '\0') - field)};
}

// Results of build_rom_list.
inline constexpr int BUILD_OK = 0;
inline constexpr int BUILD_FOLDER_NOT_FOUND = -1;
inline constexpr int BUILD_CANCELLED = -2;
inline constexpr int BUILD_TOO_MANY_ENTRIES = -3;
inline constexpr int BUILD_WRITE_FAILED = -4;
inline constexpr int BUILD_OLD_LIST_KEPT = -5;  // a confirm_* question was answered no
inline constexpr int BUILD_CARD_BUSY = -6;      // another run held the card for the whole wait

}  // namespace quorbel
