#include "platform/posix/volume_short_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/text_encoding.h"
#include "platform/posix/mount_table.h"

#ifdef __linux__
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif
#ifdef __APPLE__
#include <sys/mount.h>
#include <sys/param.h>
#endif

namespace quorbel {

namespace {

constexpr long FUSE_SUPER_MAGIC = 0x65735546;

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

void add_key(std::unordered_map<std::string, int>& map, std::string key, int index) {
  const auto [at, added] = map.emplace(std::move(key), index);
  if (!added && at->second != index) at->second = -1;
}

// Where a folder's file system is mounted from, as far as the system says.
struct FolderMount {
  std::string mount_point;
  std::string root;        // the volume's folder that is mounted there
  std::string source;      // the device or image, or the driver's word for it
  bool known_fat = false;  // the driver is one for FAT, whatever its source
  OsError error = 0;       // why the source could not be found, when it could not
};

// Whether path is what argument names, taken as it is or, when relative, as
// seen from some folder: "card.img" and "./img/card.img" name
// "/home/me/img/card.img".
bool argument_names(std::string_view argument, std::string_view path) {
  while (argument.substr(0, 2) == "./") argument.remove_prefix(2);
  if (argument.empty()) return false;
  if (argument[0] == '/') return argument == path;
  return path.size() > argument.size() && path.substr(path.size() - argument.size()) == argument &&
         path[path.size() - argument.size() - 1] == '/';
}

bool names_file_or_device(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode));
}

// The components of path below prefix ("/" between them), or nothing when
// path does not lie there.
std::optional<std::vector<std::string>> components_below(const std::string& path, const std::string& prefix) {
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

#ifdef __linux__

std::string link_target(const std::string& link) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n > 0 && static_cast<std::size_t>(n) < sizeof buffer
             ? std::string(buffer, static_cast<std::size_t>(n))
             : "";
}

// The files and devices a process holds open; error says why they cannot be
// told (another user's process).
std::vector<std::string> open_files_of(const std::string& process, OsError& error) {
  std::vector<std::string> files;
  std::unique_ptr<DIR, int (*)(DIR*)> fds(::opendir((process + "/fd").c_str()), ::closedir);
  if (!fds) {
    error = errno;
    return files;
  }
  while (const dirent* found = ::readdir(fds.get())) {
    if (found->d_name[0] == '.') continue;
    const std::string target = link_target(process + "/fd/" + found->d_name);
    if (!target.empty() && target[0] == '/' && names_file_or_device(target)) files.push_back(target);
  }
  return files;
}

// The image of a FUSE driver whose mount table entry does not name it (as
// fusefat's does not): found through the process that serves the mount.
// Empty when not found; error then says why, where a process that may be the
// driver could not be looked into.
std::string image_of_fuse_driver(const std::string& mount_point, OsError& error) {
  const std::string leaf = mount_point.substr(mount_point.find_last_of('/') + 1);
  std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
  if (!proc) return {};
  while (const dirent* found = ::readdir(proc.get())) {
    if (found->d_name[0] < '1' || found->d_name[0] > '9') continue;
    const std::string process = std::string("/proc/") + found->d_name;
    std::ifstream in(process + "/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (leaf.empty() || line.find(leaf) == std::string::npos) continue;
    std::vector<std::string> arguments;
    for (const std::string_view argument : split_text(line, '\0')) arguments.emplace_back(argument);
    OsError unreadable = 0;
    const std::vector<std::string> files = open_files_of(process, unreadable);
    if (unreadable != 0 &&
        std::any_of(arguments.begin() + 1, arguments.end(),
                    [&](const std::string& argument) { return argument_names(argument, mount_point); }))
      error = unreadable;
    if (std::string image = image_of_fuse_command(arguments, mount_point, files); !image.empty())
      return image;
  }
  return {};
}

std::optional<FolderMount> mount_of_folder(int folder_fd) {
  struct stat info;
  if (::fstat(folder_fd, &info) != 0) return std::nullopt;
  const std::optional<MountEntry> mount =
      mount_of_device(read_mountinfo(), major(info.st_dev), minor(info.st_dev));
  if (!mount || mount->type.substr(0, 4) != "fuse") return std::nullopt;
  FolderMount found{mount->mount_point, mount->root, mount->source, mount->type == "fuse.fusefat"};
  // Only fusefat's driver is looked for: other drivers' words name no FAT image.
  if (found.known_fat && (found.source.empty() || found.source[0] != '/')) {
    if (std::string image = image_of_fuse_driver(found.mount_point, found.error); !image.empty())
      found.source = image;
  }
  return found;
}

std::string folder_path(int folder_fd) { return link_target("/proc/self/fd/" + std::to_string(folder_fd)); }

#elif defined(__APPLE__)

// msdos mounts a device ("/dev/disk4s1"); its raw twin ("/dev/rdisk4s1")
// reads without the system's cache, in the whole sectors this reader asks for.
std::optional<FolderMount> mount_of_folder(int folder_fd) {
  struct statfs info;
  if (::fstatfs(folder_fd, &info) != 0 || std::strcmp(info.f_fstypename, "msdos") != 0) return std::nullopt;
  FolderMount found{info.f_mntonname, "/", info.f_mntfromname, true};
  if (found.source.rfind("/dev/disk", 0) == 0) found.source.insert(5, "r");
  return found;
}

std::string folder_path(int folder_fd) {
  char buffer[MAXPATHLEN];
  return ::fcntl(folder_fd, F_GETPATH, buffer) == 0 ? std::string(buffer) : "";
}

#else

std::optional<FolderMount> mount_of_folder(int) { return std::nullopt; }
std::string folder_path(int) { return {}; }

#endif

}  // namespace

ShownNames::ShownNames(const std::vector<FatFolderEntry>& entries)
    : entries_(entries), pages_{Charset::of_code_page(437), Charset::of_code_page(850)} {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int index = static_cast<int>(i);
    if (!entries[i].long_name.empty()) add_key(by_long_name_, wide_to_utf8(entries[i].long_name), index);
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
  for (const std::optional<Charset>& page : pages_) {
    const auto characters = page ? page->encode(text) : std::nullopt;
    if (!characters) continue;
    std::string bytes;
    for (const std::string& character : *characters) bytes += character;
    to_upper_inplace(bytes.data());
    consider(bytes);
  }
  return found < 0 ? nullptr : &entries_[static_cast<std::size_t>(found)];
}

std::string image_of_fuse_command(const std::vector<std::string>& arguments, const std::string& mount_point,
                                  const std::vector<std::string>& open_files) {
  for (std::size_t at = arguments.size(); at-- > 1;) {
    if (!argument_names(arguments[at], mount_point)) continue;
    for (std::size_t before = at; before-- > 1;)
      for (const std::string& file : open_files)
        if (argument_names(arguments[before], file)) return file;
  }
  return {};
}

bool may_hide_short_names(int folder_fd) {
#ifdef __linux__
  struct statfs info;
  return ::fstatfs(folder_fd, &info) == 0 && info.f_type == FUSE_SUPER_MAGIC;
#elif defined(__APPLE__)
  struct statfs info;
  return ::fstatfs(folder_fd, &info) == 0 && std::strcmp(info.f_fstypename, "msdos") == 0;
#else
  (void)folder_fd;
  return false;
#endif
}

VolumeFolderLookup volume_folder_of(int folder_fd) {
  VolumeFolderLookup lookup;
  const std::optional<FolderMount> mount = mount_of_folder(folder_fd);
  if (!mount) return lookup;
  lookup.source = mount->source;
  const int device =
      mount->error != 0 ? -1 : ::open(mount->source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (device < 0) {
    // Only a driver known to be one for FAT says what it holds without a read.
    lookup.on_such_volume = mount->known_fat;
    lookup.error = mount->error != 0 ? mount->error : errno;
    return lookup;
  }
  const off_t size = ::lseek(device, 0, SEEK_END);
  ::close(device);
  Result<std::unique_ptr<ReadHandle>> opened = os_file_system().open_shared_read(utf8_to_wide(mount->source));
  lookup.error = opened.status().os_error();
  std::optional<FatVolume> volume = FatVolume::open(opened ? std::move(*opened) : nullptr, size);
  if (!volume) {
    lookup.on_such_volume = mount->known_fat;
    return lookup;
  }
  lookup.on_such_volume = true;
  const std::optional<std::vector<std::string>> below_mount =
      components_below(folder_path(folder_fd), mount->mount_point);
  const std::optional<std::vector<std::string>> root = components_below(mount->root, "/");
  if (!below_mount || !root) return lookup;
  auto folder = std::make_shared<VolumeFolder>();
  folder->volume = std::make_shared<FatVolume>(std::move(*volume));
  std::optional<std::vector<FatFolderEntry>> entries = folder->volume->root();
  std::vector<std::string> path = *root;
  path.insert(path.end(), below_mount->begin(), below_mount->end());
  for (const std::string& part : path) {
    if (!entries) return lookup;
    const FatFolderEntry* entry = ShownNames(*entries).find(part);
    if (entry == nullptr) return lookup;
    entries = folder->volume->folder(*entry);
  }
  if (!entries) return lookup;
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

void add_volume_short_names(const VolumeFolder* folder, std::vector<FoundEntry>& entries, std::size_t from) {
  if (folder == nullptr) {
    // On a FAT volume every entry has an 8.3 name; one that cannot be read
    // must not be guessed from the long name.
    for (std::size_t i = from; i < entries.size(); ++i) entries[i].alternate_name_inexact = true;
    return;
  }
  const ShownNames names(folder->entries);
  for (std::size_t i = from; i < entries.size(); ++i) {
    if (const FatFolderEntry* entry = names.find(wide_to_utf8(entries[i].long_name)))
      entries[i].alternate_name = entry->short_name;
    else
      entries[i].alternate_name_inexact = true;
  }
}

}  // namespace quorbel
