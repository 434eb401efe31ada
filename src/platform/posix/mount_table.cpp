#include "platform/posix/mount_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#ifdef __linux__
#include <sys/sysmacros.h>
#endif

namespace quorbel {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// The table writes a space, a tab, a line break and a backslash of a path as
// "\" and three octal digits.
std::string unescaped(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) &&
        is_octal(field[i + 3])) {
      text.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                       (field[i + 3] - '0')));
      i += 3;
    } else {
      text.push_back(field[i]);
    }
  }
  return text;
}

// Whether path is the mount point or lies below it.
bool lies_under(std::string_view path, std::string_view mount_point) {
  if (mount_point == "/") return !path.empty() && path.front() == '/';
  return path.substr(0, mount_point.size()) == mount_point &&
         (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue":
// optional fields stand before the "-"; type, source and options after it.
std::optional<MountEntry> parse_line(std::string_view line) {
  const std::vector<std::string_view> fields = split(line, ' ');
  if (fields.size() < 5) return std::nullopt;
  for (std::size_t i = 6; i + 2 < fields.size(); ++i) {
    if (fields[i] != "-") continue;
    MountEntry entry;
    entry.root = unescaped(fields[3]);
    entry.mount_point = unescaped(fields[4]);
    entry.type = unescaped(fields[i + 1]);
    entry.source = unescaped(fields[i + 2]);
    if (i + 3 < fields.size()) entry.options = std::string(fields[i + 3]);
    return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MountEntry> mount_of_device(std::string_view mountinfo, unsigned major, unsigned minor,
                                          std::string_view path) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  std::optional<MountEntry> first, holding;
  for (const std::string_view line : split(mountinfo, '\n')) {
    const std::vector<std::string_view> fields = split(line, ' ');
    if (fields.size() < 3 || fields[2] != device) continue;
    std::optional<MountEntry> entry = parse_line(line);
    if (!entry) continue;
    if (!path.empty() && lies_under(path, entry->mount_point) &&
        (!holding || entry->mount_point.size() >= holding->mount_point.size()))
      holding = entry;
    if (!first) first = std::move(entry);
  }
  return holding ? holding : first;
}

std::vector<std::string_view> option_list(std::string_view options) { return split(options, ','); }

#ifdef __linux__

std::optional<MountEntry> mount_of(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return std::nullopt;
  std::ifstream in("/proc/self/mountinfo");
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The folder's own path, to tell apart several mounts of one device.
  std::string path;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = ::readlink(link, buffer.data(), buffer.size() - 1);
  if (length > 0) path.assign(buffer.data(), static_cast<std::size_t>(length));
  return mount_of_device(text, major(info.st_dev), minor(info.st_dev), path);
}

#else

std::optional<MountEntry> mount_of(int) { return std::nullopt; }

#endif

}  // namespace quorbel
