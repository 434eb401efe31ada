#include "platform/posix/volume_short_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <mutex>

#include "common/text_encoding.h"
#include "platform/posix/folder_volume.h"
#include "platform/posix/fuse_server.h"
#include "platform/posix/mount_table.h"

#ifdef __linux__
#include <sys/sysmacros.h>
#endif
#ifdef __APPLE__
#include <sys/mount.h>
#include <sys/param.h>
#endif

namespace quorbel {

namespace {

// How long the reader of an image or device waits for each answer: a cold
// card answers well within it, a mount whose server stopped never does.
constexpr int SOURCE_ANSWER_MS = 5000;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

void add_key(std::unordered_map<std::string, int>& map, std::string key, int index) {
  const auto [at, added] = map.emplace(std::move(key), index);
  if (!added && at->second != index) at->second = -1;
}

// The components of path below prefix ("/" between them), or nothing when
// path does not lie there.
std::optional<std::vector<std::string>> components_below(const std::string& path,
                                                         const std::string& prefix) {
  std::string_view rest(path);
  if (prefix != "/") {
    if (rest.substr(0, prefix.size()) != prefix ||
        (rest.size() > prefix.size() && rest[prefix.size()] != '/'))
      return std::nullopt;
    rest.remove_prefix(prefix.size());
  }
  std::vector<std::string> parts;
  for (const std::string_view part : split_text(rest, '/'))
    if (!part.empty()) parts.emplace_back(part);
  return parts;
}

// Where a folder's volume is mounted and how its bytes are reached.
struct FolderMount {
  std::string mount_point;
  std::string root;        // the volume's folder that is mounted there
  bool known_fat = false;  // the driver is one for FAT, whatever it serves
  std::string source;      // the image or device, or the mount table's word for it (never opened)
  std::string opened_as;   // what opens that image or device; empty when it cannot be told
  Status failure;          // why it cannot
  std::function<bool()> still_there;  // whether opened_as still names the mount's image
};

#ifdef __linux__

std::optional<FolderMount> mount_of_folder(int folder_fd, VolumeSources& sources) {
  struct stat info;
  if (::fstat(folder_fd, &info) != 0) return std::nullopt;
  const unsigned device_major = major(info.st_dev), device_minor = minor(info.st_dev);
  const std::optional<MountEntry> mount =
      mount_of_device(read_mountinfo(), device_major, device_minor);
  if (!mount || mount->type.substr(0, 4) != "fuse") return std::nullopt;
  // A FUSE mount's source is whatever its server said: nothing is opened by
  // that name, only what the process that serves the mount holds open.
  FolderMount found{
      mount->mount_point, mount->root, volume_of_mount(*mount).fat, mount->source, {}, {}, {}};
  const std::optional<unsigned> owner = fuse_mount_owner(*mount);
  if (!owner) {
    found.failure =
        Status(Fault::unreadable, {}, 0, "the mount table does not say whose the mount is");
    return found;
  }
  Result<FuseImage> image = sources.fuse_image_of(device_major, device_minor, *owner);
  if (!image) {
    found.failure = image.status();
    return found;
  }
  found.source = image->path;
  found.opened_as = image->descriptor;
  found.still_there = [image = *image, device_major, device_minor] {
    return still_serves(image, device_major, device_minor);
  };
  return found;
}

std::string folder_path(int folder_fd) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(folder_fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n > 0 && static_cast<std::size_t>(n) < sizeof buffer
             ? std::string(buffer, static_cast<std::size_t>(n))
             : "";
}

#elif defined(__APPLE__)

// msdos mounts a device ("/dev/disk4s1"), and only the system mounts it; its
// raw twin ("/dev/rdisk4s1") reads without the system's cache, in the whole
// sectors this reader asks for.
std::optional<FolderMount> mount_of_folder(int folder_fd, VolumeSources&) {
  struct statfs info;
  if (::fstatfs(folder_fd, &info) != 0 || std::strcmp(info.f_fstypename, "msdos") != 0)
    return std::nullopt;
  FolderMount found{info.f_mntonname, "/", true, info.f_mntfromname, {}, {}, [] { return true; }};
  if (found.source.rfind("/dev/disk", 0) == 0) found.source.insert(5, "r");
  found.opened_as = found.source;
  return found;
}

std::string folder_path(int folder_fd) {
  char buffer[MAXPATHLEN];
  return ::fcntl(folder_fd, F_GETPATH, buffer) == 0 ? std::string(buffer) : "";
}

#else

std::optional<FolderMount> mount_of_folder(int, VolumeSources&) { return std::nullopt; }
std::string folder_path(int) { return {}; }

#endif

std::uint64_t device_of(int folder_fd) {
  struct stat info;
  return ::fstat(folder_fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_dev) : 0;
}

}  // namespace

ShownNames::ShownNames(const std::vector<FatFolderEntry>& entries)
    : entries_(entries), pages_{Charset::of_code_page(437), Charset::of_code_page(850)} {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int index = static_cast<int>(i);
    if (!entries[i].long_name.empty())
      add_key(by_long_name_, wide_to_utf8(entries[i].long_name), index);
    add_key(by_short_name_, entries[i].short_name, index);
  }
}

const FatFolderEntry* ShownNames::find(std::string_view shown) const {
  if (const auto at = by_long_name_.find(std::string(shown)); at != by_long_name_.end())
    return at->second < 0 ? nullptr : &entries_[static_cast<std::size_t>(at->second)];
  // A short name alone: as its bytes (fusefat shows them so), or as the
  // characters of a code page it may have been decoded with.
  int found = -1;
  const auto consider = [&](const std::optional<std::string>& key) {
    if (!key) return;
    const auto at = by_short_name_.find(*key);
    if (at == by_short_name_.end()) return;
    found = found == -1 || found == at->second ? at->second : -2;
  };
  consider(upper(shown));
  const std::u16string text = utf8_to_wide(shown);
  for (const Result<Charset>& page : pages_) {
    const auto characters = page ? page->encode(text) : std::nullopt;
    if (!characters) continue;
    std::string bytes;
    for (const std::string& character : *characters) bytes += character;
    to_upper_inplace(bytes.data());
    consider(bytes);
  }
  return found < 0 ? nullptr : &entries_[static_cast<std::size_t>(found)];
}

Result<std::shared_ptr<BoundedReader>> VolumeSources::reader(
    std::uint64_t device, const std::string& opened_as, const std::string& source,
    const std::function<bool()>& still_there) {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (const Source* known = find(device, opened_as, source)) return known->reader;
  Result<std::shared_ptr<BoundedReader>> reader = Status(Fault::unreadable);
  if (Result<std::unique_ptr<BoundedReader>> opened =
          BoundedReader::open(opened_as, SOURCE_ANSWER_MS);
      !opened)
    reader = opened.status();
  else if (!still_there())  // the process ended, and its number may be another's
    reader = Status(Fault::unreadable, {}, 0, "the process that serves the mount ended");
  else
    reader = std::shared_ptr<BoundedReader>(std::move(*opened));
  sources_.push_back({device, opened_as, source, reader, std::nullopt});
  return reader;
}

Result<FuseImage> VolumeSources::fuse_image_of(unsigned major, unsigned minor, unsigned owner) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const std::uint64_t device = (std::uint64_t{major} << 32) | minor;
  for (auto at = images_.begin(); at != images_.end(); ++at) {
    if (at->first != device) continue;
    if (still_serves(at->second, major, minor)) return at->second;
    images_.erase(at);
    break;
  }
  Result<FuseImage> image = fuse_image(major, minor, owner);
  if (image) images_.emplace_back(device, *image);
  return image;
}

VolumeSources::Source* VolumeSources::find(std::uint64_t device, const std::string& opened_as,
                                           const std::string& source) {
  for (Source& known : sources_)
    if (known.device == device && known.opened_as == opened_as && known.source == source)
      return &known;
  return nullptr;
}

Status VolumeSources::checked(std::uint64_t device, const std::string& opened_as,
                              const std::string& source, const std::function<Status()>& check) {
  const std::lock_guard<std::mutex> hold(mutex_);
  Source* known = find(device, opened_as, source);
  if (known == nullptr) return check();
  if (!known->verdict) known->verdict = check();
  return *known->verdict;
}

VolumeFolderLookup volume_folder_of(int folder_fd, VolumeSources& sources,
                                    const FolderLister& listed) {
  VolumeFolderLookup lookup;
  std::optional<FolderMount> mount = mount_of_folder(folder_fd, sources);
  if (!mount) return lookup;
  lookup.source = mount->source;
  // Only a driver known to be one for FAT says what it holds without a read.
  lookup.on_such_volume = mount->known_fat;
  if (mount->opened_as.empty()) {
    lookup.failure = std::move(mount->failure);
    return lookup;
  }
  const std::uint64_t device = device_of(folder_fd);
  Result<std::shared_ptr<BoundedReader>> reader =
      sources.reader(device, mount->opened_as, mount->source, mount->still_there);
  if (!reader) {
    lookup.failure = reader.status();
    return lookup;
  }
  std::optional<FatVolume> volume = FatVolume::open(*reader, (*reader)->length());
  if (!volume) {
    lookup.failure = Status(Fault::unreadable, {}, 0, "no FAT volume there");
    return lookup;
  }
  lookup.on_such_volume = true;
  const std::optional<std::vector<std::string>> below_mount =
      components_below(folder_path(folder_fd), mount->mount_point);
  const std::optional<std::vector<std::string>> root = components_below(mount->root, "/");
  auto folder = std::make_shared<VolumeFolder>();
  folder->volume = std::make_shared<FatVolume>(std::move(*volume));
  std::optional<std::vector<FatFolderEntry>> entries;
  if (below_mount && root) {
    entries = folder->volume->root();
    std::vector<std::string> path = *root;
    path.insert(path.end(), below_mount->begin(), below_mount->end());
    for (const std::string& part : path) {
      if (!entries) break;
      const FatFolderEntry* entry = ShownNames(*entries).find(part);
      entries = entry == nullptr ? std::nullopt : folder->volume->folder(*entry);
    }
  }
  if (!entries) {
    lookup.failure = Status(Fault::unreadable, {}, 0, "the folder is not found on it");
    return lookup;
  }
  lookup.failure = sources.checked(device, mount->opened_as, mount->source, [&] {
    const std::optional<std::vector<FoundEntry>> shown = listed();
    if (!shown)
      return Status(Fault::unreadable, {}, 0, "the mount's folder cannot be listed to check it");
    if (!shows_volume_folder(*entries, *shown))
      return Status(Fault::unreadable, {}, 0, "it holds other entries than the mount shows");
    return Status();
  });
  if (!lookup.failure) return lookup;
  folder->entries = std::move(*entries);
  lookup.folder = std::move(folder);
  return lookup;
}

std::shared_ptr<VolumeFolder> volume_subfolder(const VolumeFolder& parent, std::string_view shown) {
  const FatFolderEntry* entry = ShownNames(parent.entries).find(shown);
  if (entry == nullptr) return nullptr;
  std::optional<std::vector<FatFolderEntry>> entries = parent.volume->folder(*entry);
  if (!entries) return nullptr;
  auto folder = std::make_shared<VolumeFolder>();
  folder->volume = parent.volume;
  folder->entries = std::move(*entries);
  return folder;
}

bool shows_volume_folder(const std::vector<FatFolderEntry>& on_volume,
                         const std::vector<FoundEntry>& listed) {
  const ShownNames names(on_volume);
  std::vector<bool> shown(on_volume.size());
  for (const FoundEntry& entry : listed) {
    const FatFolderEntry* found = names.find(entry.long_name);
    // What the volume does not hold (fusefat shows the volume's label as a
    // file) is left without a name from it.
    if (found == nullptr) continue;
    const bool sized = !entry.is_directory && !entry.is_special && entry.kind_error == 0;
    if (found->is_directory != entry.is_directory || (sized && found->size != entry.size))
      return false;
    shown[static_cast<std::size_t>(found - on_volume.data())] = true;
  }
  return std::find(shown.begin(), shown.end(), false) == shown.end();
}

void add_volume_short_names(const VolumeFolder* folder, std::vector<FoundEntry>& entries,
                            std::size_t from) {
  if (folder == nullptr) {
    // On a FAT volume every entry has an 8.3 name; one that cannot be read
    // must not be guessed from the long name.
    for (std::size_t i = from; i < entries.size(); ++i) entries[i].alternate_name_inexact = true;
    return;
  }
  const ShownNames names(folder->entries);
  for (std::size_t i = from; i < entries.size(); ++i) {
    if (const FatFolderEntry* entry = names.find(entries[i].long_name))
      entries[i].alternate_name = entry->short_name;
    else
      entries[i].alternate_name_inexact = true;
  }
}

}  // namespace quorbel
