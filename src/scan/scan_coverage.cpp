#include "scan/scan_coverage.h"

namespace quorbel {

void ScanCoverage::set_scanned_folder(std::string_view short_prefix, bool subfolders) {
  folder_ = short_prefix;
  subfolders_ = subfolders;
}

void ScanCoverage::add_unseen(std::string_view short_path) { unseen_.emplace(short_path); }

bool ScanCoverage::inside_scanned_folder(std::string_view short_path) const {
  // A line of a damaged list may have no path: it names no image anywhere.
  if (short_path.empty()) return true;
  std::string_view rest = short_path;
  if (!folder_.empty()) {
    if (rest.size() <= folder_.size() || !rest.starts_with(folder_) || rest[folder_.size()] != '\\')
      return false;
    rest.remove_prefix(folder_.size() + 1);
  }
  return !rest.empty() && (subfolders_ || rest.find('\\') == std::string_view::npos);
}

bool ScanCoverage::looked_at(std::string_view short_path) const {
  if (!inside_scanned_folder(short_path)) return false;
  if (unseen_.empty()) return true;
  if (unseen_.contains(folder_)) return false;
  // The path itself and each folder above it, below the folder scanned.
  for (std::size_t end = folder_.size(); end != std::string_view::npos;
       end = short_path.find('\\', end + 1)) {
    if (end > folder_.size() && unseen_.contains(short_path.substr(0, end))) return false;
  }
  return !unseen_.contains(short_path);
}

}  // namespace quorbel
