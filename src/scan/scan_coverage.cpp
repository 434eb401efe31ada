/*
 * Answers whether a scan's result holds for an 8.3 path by walking the path's components from the
 * scanned folder down. At each step it consults two records: paths left unseen, and folders with
 * names that could not be told. The setters fill these before the queries; matching is by exact
 * bytes.
 */
#include "scan/scan_coverage.h"

namespace quorbel {

void ScanCoverage::set_scanned_folder(std::string_view short_prefix, bool subfolders) {
  folder_ = short_prefix;
  subfolders_ = subfolders;
}

void ScanCoverage::add_unseen(std::string_view short_path) { unseen_.emplace(short_path); }

void ScanCoverage::add_unknown_names(std::string_view folder, bool images, bool folders,
                                     std::vector<std::string> named) {
  UnknownNames& unknown = unknown_names_[std::string(folder)];
  // Repeated calls for one folder merge: a flag once set stays set, and names accumulate.
  unknown.images = unknown.images || images;
  unknown.folders = unknown.folders || folders;
  for (std::string& name : named) unknown.named.insert(std::move(name));
}

bool ScanCoverage::inside_scanned_folder(std::string_view short_path) const {
  // A line of a damaged list may have no path: it names no image anywhere.
  if (short_path.empty()) return true;
  std::string_view rest = short_path;
  if (!folder_.empty()) {
    // The size test comes first, so the index stays in range; the separator test keeps
    // "ROMSX\GAME.ROM" out of "ROMS".
    if (rest.size() <= folder_.size() || !rest.starts_with(folder_) || rest[folder_.size()] != '\\')
      return false;
    rest.remove_prefix(folder_.size() + 1);
  }
  return !rest.empty() && (subfolders_ || rest.find('\\') == std::string_view::npos);
}

NotLookedAt ScanCoverage::why_not(std::string_view short_path) const {
  if (!inside_scanned_folder(short_path)) return NotLookedAt::outside;
  // An empty path must leave here: with a folder set, substr below would start past its end and
  // throw.
  if (short_path.empty() || (unseen_.empty() && unknown_names_.empty())) return NotLookedAt::no;
  // The loop tests only paths below the scanned folder, so the folder itself is looked up here.
  if (unseen_.contains(folder_)) return NotLookedAt::unread;
  // Each folder from the one scanned down to the path's own, with the
  // component below it.
  std::string_view folder = folder_;
  std::size_t start = folder_.empty() ? 0 : folder_.size() + 1;
  for (;;) {
    const std::size_t end = short_path.find('\\', start);
    const bool deeper = end != std::string_view::npos;
    const std::string_view name =
        short_path.substr(start, deeper ? end - start : std::string_view::npos);
    // For "ROMS\SUB\K.ROM", SUB is tested against the folders flag of ROMS, then K.ROM against the
    // images flag of "ROMS\SUB".
    if (const auto unknown = unknown_names_.find(folder);
        unknown != unknown_names_.end() &&
        (deeper ? unknown->second.folders : unknown->second.images) &&
        !unknown->second.named.contains(name))
      return NotLookedAt::name_not_known;
    const std::string_view below = short_path.substr(0, deeper ? end : short_path.size());
    if (unseen_.contains(below)) return NotLookedAt::unread;
    if (!deeper) return NotLookedAt::no;
    folder = below;
    start = end + 1;
  }
}

}  // namespace quorbel
