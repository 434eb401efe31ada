// The directory structure of a FAT12, FAT16 or FAT32 volume, read straight
// from its bytes (a device or an image file), for systems that show the long
// names of a FAT card but not the 8.3 names it stores. Read only, and bounded
// on a damaged volume: no read outside it, no loop, a folder whose chain is
// broken is refused rather than read in part.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace quorbel {

enum class FatType { fat12, fat16, fat32 };

// The reserved byte of a short entry: the letters that a system shows in
// small letters when the entry has no long name.
inline constexpr std::uint8_t FAT_BASE_LOWER = 0x08;
inline constexpr std::uint8_t FAT_EXTENSION_LOWER = 0x10;

// One entry of a folder, as the volume stores it.
struct FatFolderEntry {
  // The 8.3 name as stored ("BASE.EXT", the padding gone, a leading 0x05
  // read as the 0xE5 it stands for), in the volume's DOS code page.
  std::string short_name;
  std::uint8_t case_flags = 0;
  // From the long-name entries before it when they are whole and their
  // checksum is the short name's; empty otherwise.
  std::u16string long_name;
  bool is_directory = false;
  std::uint32_t first_cluster = 0;
  std::uint32_t size = 0;

  // The short name as a system shows it where there is no long name: its
  // ASCII letters in small letters where the case flags say so.
  std::string shown_short_name() const;
};

class FatVolume {
 public:
  // The volume of these bytes (size: the device's, or -1 when unknown, and
  // then a read past its end is what stops the reader); nothing when its
  // first sector is no FAT boot sector of a sound geometry.
  // Volumes of one device may share it.
  static std::optional<FatVolume> open(std::shared_ptr<ReadHandle> device, std::int64_t size);

  FatType type() const { return type_; }

  // The entries of the root folder, and of the folder an entry names ("."
  // and "..", deleted entries and the volume label left out), in the order
  // they are stored; nothing when the folder cannot be read whole.
  std::optional<std::vector<FatFolderEntry>> root();
  std::optional<std::vector<FatFolderEntry>> folder(const FatFolderEntry& entry);

 private:
  FatVolume() = default;
  bool read(std::uint64_t offset, std::uint8_t* out, std::size_t length);
  // The FAT's entry for cluster, or nothing when it cannot be read.
  std::optional<std::uint32_t> next_cluster(std::uint32_t cluster);
  std::optional<std::vector<FatFolderEntry>> chain(std::uint32_t first_cluster);
  bool is_data_cluster(std::uint32_t cluster) const {
    return cluster >= 2 && cluster < cluster_count_ + 2;
  }
  // The width of an entry of the FAT.
  std::uint32_t entry_bits() const {
    return type_ == FatType::fat12 ? 12 : type_ == FatType::fat16 ? 16 : 32;
  }

  std::shared_ptr<ReadHandle> device_;
  FatType type_ = FatType::fat16;
  std::uint32_t sector_bytes_ = 0;
  std::uint32_t cluster_bytes_ = 0;
  std::uint32_t cluster_count_ = 0;
  std::uint64_t fat_offset_ = 0;
  std::uint64_t fat_bytes_ = 0;
  std::uint64_t root_offset_ = 0;  // FAT12 and FAT16: the fixed root folder
  std::uint32_t root_bytes_ = 0;
  std::uint32_t root_cluster_ = 0;  // FAT32
  std::uint64_t data_offset_ = 0;
  std::uint64_t end_ = 0;  // no read reaches past this byte
  // The FAT sectors read so far, each read once.
  std::map<std::uint64_t, std::vector<std::uint8_t>> fat_sectors_;
};

// The checksum of the 11 stored bytes of a short name that its long-name
// entries carry.
std::uint8_t fat_short_name_checksum(const std::uint8_t* stored_name);

}  // namespace quorbel
