// The 8.3 names of a folder on a FAT volume whose system shows only its long
// names (a FUSE FAT driver on Linux, msdos on macOS), read from the image or
// device itself: on Linux the one that the process serving the FUSE mount
// holds open, on macOS the mount's device. Each answer of the reader is
// waited for a bounded time, and a folder's names are taken only when the
// volume holds the entries that the mount lists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/fat_volume.h"
#include "platform/file_system.h"
#include "platform/posix/bounded_reader.h"
#include "platform/posix/dos_code_page.h"
#include "platform/posix/fuse_server.h"

namespace quorbel {

// Finds a folder's entries by the names the system shows for them: the long
// name, or where there is none the short name in either case, as its bytes
// or as the code page's characters.
class ShownNames {
 public:
  explicit ShownNames(const std::vector<FatFolderEntry>& entries);
  // The entry of that name, or null when none or more than one.
  const FatFolderEntry* find(std::string_view shown) const;

 private:
  const std::vector<FatFolderEntry>& entries_;
  std::unordered_map<std::string, int> by_long_name_;  // -1: more than one
  std::unordered_map<std::string, int> by_short_name_;
  Result<Charset> pages_[2];  // the code pages a short name may be shown in
};

// One folder of such a volume, read once; its sub-folders share the volume.
struct VolumeFolder {
  std::shared_ptr<FatVolume> volume;
  std::vector<FatFolderEntry> entries;
};

// Whether a folder lies on such a volume, and what reading it gave.
struct VolumeFolderLookup {
  bool on_such_volume = false;
  std::shared_ptr<VolumeFolder> folder;  // null when it could not be read
  std::string source;                    // the device or image, or the mount table's word for it
  Status failure;                        // why it could not be read, when it could not
};

// The images and devices looked up so far, each found and opened once: one
// that does not answer costs a run one wait, not one for each folder.
class VolumeSources {
 public:
  // The image of the FUSE mount of device major:minor owned by owner, as
  // fuse_image finds it; once found, taken again while its process still
  // serves the mount from it.
  Result<FuseImage> fuse_image_of(unsigned major, unsigned minor, unsigned owner);
  // The reader of what opened_as opens, the source of the folder's volume
  // on device; still_there tells, once it is open, whether opened_as still
  // named the mount's own image.
  Result<std::shared_ptr<BoundedReader>> reader(std::uint64_t device, const std::string& opened_as,
                                                const std::string& source,
                                                const std::function<bool()>& still_there);
  // Whether that source holds what its mount lists: check's verdict, asked
  // once, at the first folder looked up (before the run writes anything, so
  // that no write the driver has yet to store tells them apart).
  Status checked(std::uint64_t device, const std::string& opened_as, const std::string& source,
                 const std::function<Status()>& check);

 private:
  struct Source {
    std::uint64_t device;
    std::string opened_as;
    std::string source;
    Result<std::shared_ptr<BoundedReader>> reader;
    std::optional<Status> verdict;
  };
  Source* find(std::uint64_t device, const std::string& opened_as, const std::string& source);
  std::mutex mutex_;
  std::vector<Source> sources_;
  std::vector<std::pair<std::uint64_t, FuseImage>> images_;  // by device: major, then minor
};

// The open folder's entries as its system lists them, or nothing.
using FolderLister = std::function<std::optional<std::vector<FoundEntry>>()>;

// The volume under the open folder and the folder's entries on it; the
// first folder of a volume is checked against its listing.
VolumeFolderLookup volume_folder_of(int folder_fd, VolumeSources& sources,
                                    const FolderLister& listed);

// The sub-folder of that shown name, read from the same volume; null when
// it is no folder there or cannot be read.
std::shared_ptr<VolumeFolder> volume_subfolder(const VolumeFolder& parent, std::string_view shown);

// Whether the listed entries are the folder's on the volume: each that the
// volume holds is of its kind and size there, and the volume holds none
// that is not listed.
bool shows_volume_folder(const std::vector<FatFolderEntry>& on_volume,
                         const std::vector<FoundEntry>& listed);

// The 8.3 names of listed entries from the folder's entries on the volume;
// an entry not found there gets an 8.3 name that cannot be told.
void add_volume_short_names(const VolumeFolder* folder, std::vector<FoundEntry>& entries,
                            std::size_t from);

}  // namespace quorbel
