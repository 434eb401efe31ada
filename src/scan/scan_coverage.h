// Which 8.3 paths a scan can speak for. A line of the old list is gone only
// when the scan looked where its image would be and did not find it: an image
// outside the folder scanned, below it when sub-folders were not entered, or
// at or below an image or folder that is there but could not be read, was
// never looked at, and its line stays as it is.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace quorbel {

class ScanCoverage {
 public:
  // The folder scanned, as its 8.3 path from the program folder (upper case,
  // "\" between components; empty for the program folder itself).
  void set_scanned_folder(std::string_view short_prefix, bool subfolders);
  // An image or folder that is there under this 8.3 path (upper case) but
  // was not looked at.
  void add_unseen(std::string_view short_path);

  // Whether the image of that 8.3 path lies where the scan looked.
  bool inside_scanned_folder(std::string_view short_path) const;
  // Whether the scan would have found the image of that 8.3 path: inside the
  // folder scanned, and neither it nor a folder above it was unseen.
  bool looked_at(std::string_view short_path) const;

 private:
  std::string folder_;
  bool subfolders_ = true;
  std::set<std::string, std::less<>> unseen_;
};

}  // namespace quorbel
