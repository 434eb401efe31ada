/*
 * Opens the input bytes as a FAT volume through a handle that logs its reads, walks the folder
 * tree down from the root and returns the first broken property as text, or an empty string. A
 * folder's entries are tested before its subfolders are opened. The log is judged last, even for
 * bytes that do not open as a volume.
 */
#include <string>
#include <vector>

#include "checks.h"
#include "platform/fat_volume.h"
#include "support/bytes_read_handle.h"

namespace quorbel::fuzz {

namespace {

// Folders looked into, at most, and how deep: a damaged volume may hold a
// folder that holds itself.
constexpr int MAX_FOLDERS = 64;
constexpr int MAX_DEPTH = 8;

std::string check_entries(const std::vector<FatFolderEntry>& entries) {
  for (const auto& entry : entries) {
    // A short name is at most 8 characters, a dot and 3 more: 12.
    if (entry.short_name.empty() || entry.short_name.size() > 12)
      return "a short name of " + std::to_string(entry.short_name.size()) + " bytes";
    if (entry.long_name.size() > 20 * 13) return "a long name of more than 20 entries";
    if ((entry.case_flags & ~(FAT_BASE_LOWER | FAT_EXTENSION_LOWER)) != 0)
      return "case flags beyond the two";
  }
  return {};
}

std::string walk(FatVolume& volume, const std::vector<FatFolderEntry>& entries, int depth,
                 int& folders) {
  if (std::string broken = check_entries(entries); !broken.empty()) return broken;
  for (const auto& entry : entries) {
    // The count is shared by the whole walk, so the limit of 64 holds for the tree and not per
    // folder. Entries at depth 8 are still tested, but their folders are not opened.
    if (!entry.is_directory || depth == MAX_DEPTH || ++folders > MAX_FOLDERS) continue;
    if (const auto inside = volume.folder(entry))
      if (std::string broken = walk(volume, *inside, depth + 1, folders); !broken.empty())
        return broken;
  }
  return {};
}

}  // namespace

std::string check_fat_volume(std::span<const std::uint8_t> data) {
  testing::ReadLog log;
  auto volume = FatVolume::open(std::make_unique<testing::BytesReadHandle>(
                                    std::vector<std::uint8_t>(data.begin(), data.end()), &log),
                                static_cast<std::int64_t>(data.size()));
  std::string broken;
  int folders = 0;
  if (volume) {
    if (const auto root = volume->root()) broken = walk(*volume, *root, 0, folders);
  }
  if (broken.empty() && log.outside) broken = "a read outside the image";
  // Each folder reads its clusters once: no more than the whole image each.
  std::uint64_t asked = 0;
  for (const auto& read : log.reads) asked += static_cast<std::uint64_t>(read.length);
  // For a 1024-byte image with one subfolder, up to 3 * 1536 = 4608 bytes may be asked for.
  if (broken.empty() && asked > (static_cast<std::uint64_t>(folders) + 2) * (data.size() + 512))
    broken = "read " + std::to_string(asked) + " bytes of a " + std::to_string(data.size()) +
             "-byte image";
  return broken;
}

}  // namespace quorbel::fuzz
