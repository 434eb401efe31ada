#include "platform/fat_volume.h"

#include <algorithm>
#include <unordered_set>

#include "common/little_endian.h"
#include "common/text_encoding.h"

namespace quorbel {

namespace {

constexpr std::size_t ENTRY_BYTES = 32;
constexpr std::size_t BOOT_SECTOR_BYTES = 512;
// A folder holds at most 65,536 entries; a longer chain is a damaged one.
constexpr std::uint64_t MAX_FOLDER_BYTES = 65536 * ENTRY_BYTES;
// Clusters that follow each other on the card are asked for in one request
// of at most this many bytes: a cold card pays for every request.
constexpr std::uint64_t MAX_REQUEST_BYTES = 256 * 1024;
// Cluster counts at which FAT12 gives way to FAT16, as the volume's own
// drivers decide it.
constexpr std::uint32_t MAX_FAT12_CLUSTERS = 4084;
constexpr std::uint32_t MAX_LONG_NAME_ENTRIES = 20;
constexpr std::size_t UNITS_PER_LONG_ENTRY = 13;
// Where the 13 UTF-16 units of a long-name entry lie in it.
constexpr std::uint8_t LONG_NAME_UNIT_OFFSETS[UNITS_PER_LONG_ENTRY] = {1,  3,  5,  7,  9,  14, 16,
                                                                       18, 20, 22, 24, 28, 30};
constexpr std::uint8_t ATTRIBUTE_VOLUME_LABEL = 0x08;
constexpr std::uint8_t ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint8_t ATTRIBUTES_LONG_NAME = 0x0F;
constexpr std::uint8_t LAST_LONG_ENTRY = 0x40;
constexpr std::uint8_t DELETED = 0xE5;
constexpr std::uint8_t STANDS_FOR_DELETED_BYTE = 0x05;

bool is_power_of_two(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The entries of one folder, taken up in the order they are stored: the
// long-name entries before a short entry give its long name when they run
// down from their last to their first without a gap and all carry the short
// name's checksum. A broken run is dropped, and the short name stands alone.
class EntryParser {
 public:
  explicit EntryParser(bool fat32) : fat32_(fat32) {}

  // False once the end-of-folder marker has been seen.
  bool take(const std::uint8_t* entry) {
    const std::uint8_t first = entry[0];
    const std::uint8_t attributes = entry[11];
    if (first == 0) return false;
    if (first == DELETED) {
      // A deleted entry ends the run, so long-name entries before it cannot attach to a later
      // file.
      expected_ = NONE;
    } else if ((attributes & 0x3F) == ATTRIBUTES_LONG_NAME) {
      // This test has to precede the one for the label, since 0x0F includes the label bit 0x08 and
      // long-name entries would be skipped as labels.
      take_long(entry);
    } else if ((attributes & ATTRIBUTE_VOLUME_LABEL) != 0 || first == '.') {
      expected_ = NONE;  // the label, "." and ".."
    } else {
      take_short(entry);
    }
    return true;
  }

  std::vector<FatFolderEntry> entries;

 private:
  static constexpr int NONE = -1;

  void take_long(const std::uint8_t* entry) {
    const int order = entry[0] & 0x1F;
    if ((entry[0] & LAST_LONG_ENTRY) != 0) {
      if (order == 0 || order > static_cast<int>(MAX_LONG_NAME_ENTRIES)) {
        expected_ = NONE;
        return;
      }
      units_.assign(static_cast<std::size_t>(order) * UNITS_PER_LONG_ENTRY, 0xFFFF);
      checksum_ = entry[13];
    } else if (expected_ <= 0 || order != expected_ || entry[13] != checksum_) {
      // None is awaited, or the run ended with its first part (an order of
      // 0 would stand before the name).
      expected_ = NONE;
      return;
    }
    const std::size_t at = static_cast<std::size_t>(order - 1) * UNITS_PER_LONG_ENTRY;
    for (std::size_t i = 0; i < UNITS_PER_LONG_ENTRY; ++i)
      units_[at + i] = static_cast<char16_t>(get_u16(entry + LONG_NAME_UNIT_OFFSETS[i]));
    expected_ = order - 1;
  }

  void take_short(const std::uint8_t* entry) {
    FatFolderEntry found;
    const auto padded = [&](std::size_t from, std::size_t length) {
      std::string part(reinterpret_cast<const char*>(entry + from), length);
      // For a part that is all spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the
      // whole part is erased.
      part.erase(part.find_last_not_of(' ') + 1);
      return part;
    };
    std::string base = padded(0, 8);
    const std::string extension = padded(8, 3);
    // A first byte of 0xE5 would mark the entry as deleted, so a name that really begins with it
    // is stored with 0x05.
    if (!base.empty() && static_cast<std::uint8_t>(base[0]) == STANDS_FOR_DELETED_BYTE)
      base[0] = static_cast<char>(DELETED);
    // This must be worked out before expected_ is reset. The checksum is taken over the stored
    // bytes, where a leading 0x05 is still 0x05.
    const bool whole_long_name = expected_ == 0 && checksum_ == fat_short_name_checksum(entry);
    expected_ = NONE;
    if (base.empty()) return;  // no name a file could have
    found.short_name = extension.empty() ? base : base + "." + extension;
    found.case_flags = entry[12] & (FAT_BASE_LOWER | FAT_EXTENSION_LOWER);
    if (whole_long_name) {
      // A name that fills its last entry exactly has no terminating zero, and then all units
      // belong to it.
      const auto end = std::find(units_.begin(), units_.end(), u'\0');
      found.long_name.assign(units_.begin(), end);
    }
    found.is_directory = (entry[11] & ATTRIBUTE_DIRECTORY) != 0;
    // The upper half of the cluster number is taken only on FAT32; on the smaller types the bytes
    // at 20 do not belong to it.
    found.first_cluster = get_u16(entry + 26) | (fat32_ ? get_u16(entry + 20) << 16 : 0);
    found.size = get_u32(entry + 28);
    entries.push_back(std::move(found));
  }

  bool fat32_;
  int expected_ = NONE;  // the order of the long-name entry due next; 0 once whole
  std::uint8_t checksum_ = 0;
  std::u16string units_;
};

}  // namespace

// Each step rotates the sum right by one bit and adds the next byte, modulo 256. After "A" the sum
// is 0x41; rotated it is 0xA0, and adding "B" (0x42) gives 0xE2.
std::uint8_t fat_short_name_checksum(const std::uint8_t* stored_name) {
  std::uint8_t sum = 0;
  for (int i = 0; i < 11; ++i)
    sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + stored_name[i]);
  return sum;
}

std::string FatFolderEntry::shown_short_name() const {
  std::string shown = short_name;
  const std::size_t dot = shown.find('.');
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Without a dot the whole name is the base. With only the extension flag set, "README.TXT" is
    // shown as "README.txt".
    const bool in_base = dot == std::string::npos || i < dot;
    if ((case_flags & (in_base ? FAT_BASE_LOWER : FAT_EXTENSION_LOWER)) != 0)
      shown[i] = ascii_lower(shown[i]);
  }
  return shown;
}

std::optional<FatVolume> FatVolume::open(std::shared_ptr<ReadHandle> device, std::int64_t size) {
  if (!device || (size >= 0 && size < static_cast<std::int64_t>(BOOT_SECTOR_BYTES)))
    return std::nullopt;
  std::uint8_t boot[BOOT_SECTOR_BYTES];
  if (const Result<int> got = device->read_at(0, boot, sizeof boot);
      !got || *got != static_cast<int>(sizeof boot))
    return std::nullopt;
  const std::uint32_t sector_bytes = get_u16(boot + 11);
  const std::uint32_t cluster_sectors = boot[13];
  const std::uint32_t reserved_sectors = get_u16(boot + 14);
  const std::uint32_t fat_count = boot[16];
  const std::uint32_t root_entries = get_u16(boot + 17);
  const std::uint32_t total_sectors =
      get_u16(boot + 19) != 0 ? get_u16(boot + 19) : get_u32(boot + 32);
  const bool fat32 = get_u16(boot + 22) == 0;
  const std::uint32_t fat_sectors = fat32 ? get_u32(boot + 36) : get_u16(boot + 22);
  if (sector_bytes < 512 || sector_bytes > 4096 || !is_power_of_two(sector_bytes) ||
      !is_power_of_two(cluster_sectors) || reserved_sectors == 0 || fat_count == 0 ||
      fat_sectors == 0 || (fat32 && root_entries != 0) || (!fat32 && root_entries == 0))
    return std::nullopt;

  FatVolume volume;
  volume.sector_bytes_ = sector_bytes;
  volume.cluster_bytes_ = sector_bytes * cluster_sectors;
  volume.root_bytes_ = root_entries * static_cast<std::uint32_t>(ENTRY_BYTES);
  const std::uint64_t root_sectors = (volume.root_bytes_ + sector_bytes - 1) / sector_bytes;
  const std::uint64_t data_sector =
      reserved_sectors + std::uint64_t{fat_count} * fat_sectors + root_sectors;
  if (data_sector >= total_sectors) return std::nullopt;
  const std::uint64_t clusters = (total_sectors - data_sector) / cluster_sectors;
  if (clusters == 0) return std::nullopt;
  volume.cluster_count_ = static_cast<std::uint32_t>(clusters);
  volume.type_ = fat32                                         ? FatType::fat32
                 : volume.cluster_count_ <= MAX_FAT12_CLUSTERS ? FatType::fat12
                                                               : FatType::fat16;
  volume.fat_offset_ = std::uint64_t{reserved_sectors} * sector_bytes;
  volume.fat_bytes_ = std::uint64_t{fat_sectors} * sector_bytes;
  volume.root_offset_ = volume.fat_offset_ + fat_count * volume.fat_bytes_;
  volume.data_offset_ = data_sector * sector_bytes;
  // The FAT must have an entry for every cluster, as the drivers require.
  if (volume.fat_bytes_ * 8 / volume.entry_bits() < clusters + 2) return std::nullopt;
  if (fat32) {
    volume.root_cluster_ = get_u32(boot + 44) & 0x0FFFFFFF;
    if (!volume.is_data_cluster(volume.root_cluster_)) return std::nullopt;
  }
  const std::uint64_t end = std::uint64_t{total_sectors} * sector_bytes;
  volume.end_ = size >= 0 ? std::min(end, static_cast<std::uint64_t>(size)) : end;
  if (volume.data_offset_ > volume.end_) return std::nullopt;
  volume.device_ = std::move(device);
  return volume;
}

bool FatVolume::read(std::uint64_t offset, std::uint8_t* out, std::size_t length) {
  if (offset > end_ || length > end_ - offset) return false;
  const Result<int> got =
      device_->read_at(static_cast<std::int64_t>(offset), out, static_cast<int>(length));
  return got && *got == static_cast<int>(length);
}

std::optional<std::uint32_t> FatVolume::next_cluster(std::uint32_t cluster) {
  const std::uint64_t bit = std::uint64_t{cluster} * entry_bits();
  const std::uint64_t first_byte = bit / 8;
  const std::size_t width = type_ == FatType::fat32 ? 4 : 2;
  if (first_byte + width > fat_bytes_) return std::nullopt;
  std::uint8_t bytes[4] = {};
  for (std::size_t i = 0; i < width; ++i) {
    // A FAT12 entry may straddle two sectors.
    const std::uint64_t at = first_byte + i;
    const std::uint64_t sector = at / sector_bytes_;
    auto found = fat_sectors_.find(sector);
    if (found == fat_sectors_.end()) {
      std::vector<std::uint8_t> block(sector_bytes_);
      if (!read(fat_offset_ + sector * sector_bytes_, block.data(), block.size()))
        return std::nullopt;
      found = fat_sectors_.emplace(sector, std::move(block)).first;
    }
    bytes[i] = found->second[at % sector_bytes_];
  }
  switch (type_) {
    case FatType::fat12: {
      const std::uint32_t pair = get_u16(bytes);
      return (cluster & 1) != 0 ? pair >> 4 : pair & 0x0FFF;
    }
    case FatType::fat16:
      return get_u16(bytes);
    case FatType::fat32:
      return get_u32(bytes) & 0x0FFFFFFF;
  }
  return std::nullopt;
}

std::optional<std::vector<FatFolderEntry>> FatVolume::root() {
  if (type_ == FatType::fat32) return chain(root_cluster_);
  std::vector<std::uint8_t> bytes(root_bytes_);
  if (!read(root_offset_, bytes.data(), bytes.size())) return std::nullopt;
  EntryParser parser(false);
  for (std::size_t at = 0; at + ENTRY_BYTES <= bytes.size() && parser.take(&bytes[at]);
       at += ENTRY_BYTES) {
  }
  return std::move(parser.entries);
}

std::optional<std::vector<FatFolderEntry>> FatVolume::folder(const FatFolderEntry& entry) {
  if (!entry.is_directory) return std::nullopt;
  return chain(entry.first_cluster);
}

// The folder's clusters are read run by run, each cluster once, until the
// end-of-folder marker; the chain is followed only as far as that.
std::optional<std::vector<FatFolderEntry>> FatVolume::chain(std::uint32_t first_cluster) {
  const std::uint32_t end_of_chain = type_ == FatType::fat12   ? 0xFF8
                                     : type_ == FatType::fat16 ? 0xFFF8
                                                               : 0x0FFFFFF8;
  if (!is_data_cluster(first_cluster)) return std::nullopt;
  EntryParser parser(type_ == FatType::fat32);
  std::unordered_set<std::uint32_t> seen;
  std::vector<std::uint8_t> run;
  std::uint32_t cluster = first_cluster;
  for (;;) {
    // The run: clusters that follow each other on the volume.
    const std::uint32_t start = cluster;
    std::uint32_t length = 0;
    bool last_run = false;
    bool broken = false;
    for (;;) {
      if (!seen.insert(cluster).second || seen.size() * cluster_bytes_ > MAX_FOLDER_BYTES)
        return std::nullopt;
      ++length;
      const std::optional<std::uint32_t> next = next_cluster(cluster);
      if (next && *next >= end_of_chain) {
        last_run = true;
      } else if (!next || !is_data_cluster(*next)) {
        // Damage after the end-of-folder marker does not matter.
        last_run = broken = true;
      } else if (*next == cluster + 1 &&
                 std::uint64_t{length + 1} * cluster_bytes_ <= MAX_REQUEST_BYTES) {
        cluster = *next;
        continue;
      } else {
        cluster = *next;
      }
      break;
    }
    run.resize(std::size_t{length} * cluster_bytes_);
    if (!read(data_offset_ + std::uint64_t{start - 2} * cluster_bytes_, run.data(), run.size()))
      return std::nullopt;
    for (std::size_t at = 0; at < run.size(); at += ENTRY_BYTES)
      if (!parser.take(&run[at])) return std::move(parser.entries);
    if (broken) return std::nullopt;
    if (last_run) return std::move(parser.entries);
  }
}

}  // namespace quorbel
