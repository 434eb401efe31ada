/*
 * Finds a device's mount in mountinfo text and takes the owner from a FUSE mount's options. The
 * text is cut into lines, and lines into fields, by split_text, whose views point into the text
 * and must not outlive it; the entry returned holds strings of its own. No state is shared between
 * calls.
 */
#include "platform/posix/mount_table.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace quorbel {

namespace {

// mountinfo writes a space, tab, newline and backslash of a field as "\" and
// three octal digits.
std::string unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash without three octal digits after it is kept as it stands. "\040" gives 0 * 64 +
    // 4 * 8 + 0 = 32, a space.
    if (field[i] == '\\' && i + 3 < field.size() &&
        field.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string_view> split_text(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::optional<MountEntry> mount_of_device(std::string_view mountinfo, unsigned major,
                                          unsigned minor) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  for (const std::string_view line : split_text(mountinfo, '\n')) {
    // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
    const std::vector<std::string_view> fields = split_text(line, ' ');
    if (fields.size() < 5 || fields[2] != device) continue;
    // The number of optional fields varies, so the "-" is searched for; the bound keeps the three
    // fields after it in range. A line without it is passed over.
    for (std::size_t i = 5; i + 3 < fields.size(); ++i)
      if (fields[i] == "-")
        return MountEntry{unescaped(fields[3]), unescaped(fields[4]), std::string(fields[i + 1]),
                          unescaped(fields[i + 2]), std::string(fields[i + 3])};
  }
  return std::nullopt;
}

std::optional<unsigned> fuse_mount_owner(const MountEntry& mount) {
  constexpr std::string_view KEY = "user_id=";
  for (const std::string_view option : split_text(mount.options, ',')) {
    if (option.substr(0, KEY.size()) != KEY) continue;
    unsigned owner = 0;
    const std::string_view digits = option.substr(KEY.size());
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), owner);
    // from_chars stops quietly at the first non-digit, so "10x" is caught only by comparing end; a
    // number too large for unsigned sets error.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
      return std::nullopt;
    return owner;
  }
  return std::nullopt;
}

std::string read_mountinfo() {
  std::ifstream in("/proc/self/mountinfo");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace quorbel
