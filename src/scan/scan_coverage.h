// Which 8.3 paths a scan can speak for. A line of the old list is gone only
// when the scan looked where its image would be and did not find it: an image
// outside the folder scanned, below it when sub-folders were not entered, or
// at or below an image or folder that is there but could not be read, was
// never looked at, and its line stays as it is.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

// Why the scan cannot speak for an 8.3 path.
enum class NotLookedAt {
  no,              // it looked there
  outside,         // outside the folder scanned, or below it unentered
  unread,          // at or below an image or folder that could not be read
  name_not_known,  // where an image or folder is there under an 8.3 name that is not known
};

class ScanCoverage {
 public:
  // The folder scanned, as its 8.3 path from the program folder (upper case,
  // "\" between components; empty for the program folder itself).
  void set_scanned_folder(std::string_view short_prefix, bool subfolders);
  // An image or folder that is there under this 8.3 path (upper case) but
  // was not looked at.
  void add_unseen(std::string_view short_path);
  // A folder (its 8.3 path) that holds images, or sub-folders to enter, that
  // are there under an 8.3 name the scan could not tell; named: the 8.3 names
  // of its entries that it could. A path just below the folder (an image)
  // or deeper (in a sub-folder) under another name may be one of them.
  void add_unknown_names(std::string_view folder, bool images, bool folders,
                         std::vector<std::string> named);

  // Whether the image of that 8.3 path lies where the scan looked.
  bool inside_scanned_folder(std::string_view short_path) const;
  // Whether the scan would have found the image of that 8.3 path: inside the
  // folder scanned, neither it nor a folder above it unseen, and no folder
  // above it holding names the scan could not tell.
  bool looked_at(std::string_view short_path) const {
    return why_not(short_path) == NotLookedAt::no;
  }
  NotLookedAt why_not(std::string_view short_path) const;

 private:
  struct UnknownNames {
    bool images = false;
    bool folders = false;
    std::set<std::string, std::less<>> named;
  };

  std::string folder_;
  bool subfolders_ = true;
  std::set<std::string, std::less<>> unseen_;
  std::map<std::string, UnknownNames, std::less<>> unknown_names_;
};

}  // namespace quorbel
