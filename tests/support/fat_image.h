// A small FAT volume laid out by hand, byte by byte: for what no formatting
// tool makes (a broken checksum, a chain that loops or leaves the volume).
// 512-byte sectors, one sector a cluster, one FAT; FAT12 with a root folder
// of 16 entries, or FAT32 with its root folder in cluster 2.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/little_endian.h"
#include "platform/fat_volume.h"

namespace quorbel::testing {

using FatEntryBytes = std::array<std::uint8_t, 32>;

class FatImage {
 public:
  static constexpr std::uint32_t SECTOR = 512;
  static constexpr std::uint32_t ROOT_CLUSTER = 2;  // FAT32
  static constexpr std::uint32_t END = 0x0FFFFFFF;  // end of chain, cut to the FAT's width

  explicit FatImage(bool fat32 = false, std::uint32_t clusters = 64) : fat32_(fat32) {
    const std::uint32_t root_sectors = fat32 ? 0 : 1;
    const std::uint32_t total = 1 + 1 + root_sectors + clusters;
    bytes.assign(std::size_t{total} * SECTOR, 0);
    std::uint8_t* boot = bytes.data();
    boot[0] = 0xEB;
    boot[1] = 0x3C;
    boot[2] = 0x90;
    std::memcpy(boot + 3, "MSWIN4.1", 8);
    put_u16(boot + 11, SECTOR);
    boot[13] = 1;           // sectors a cluster
    put_u16(boot + 14, 1);  // reserved sectors
    boot[16] = 1;           // FATs
    put_u16(boot + 17, fat32 ? 0 : 16);
    put_u16(boot + 19, static_cast<std::uint16_t>(total));
    boot[21] = 0xF8;
    if (fat32) {
      put_u32(boot + 36, 1);
      put_u32(boot + 44, ROOT_CLUSTER);
    } else {
      put_u16(boot + 22, 1);
    }
    boot[510] = 0x55;
    boot[511] = 0xAA;
    link(0, 0xFF8);
    link(1, END);
    if (fat32) link(ROOT_CLUSTER, END);
  }

  // The FAT's entry for cluster.
  void link(std::uint32_t cluster, std::uint32_t value) {
    std::uint8_t* fat = bytes.data() + SECTOR;
    if (fat32_) {
      put_u32(fat + cluster * 4, value & 0x0FFFFFFF);
      return;
    }
    std::uint8_t* at = fat + cluster + cluster / 2;
    const std::uint32_t pair = get_u16(at);
    value &= 0x0FFF;
    put_u16(at, (cluster & 1) != 0 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | value);
  }
  // The clusters linked in this order, the last one ending the chain.
  void chain(std::initializer_list<std::uint32_t> clusters) {
    const std::uint32_t* c = clusters.begin();
    for (; c + 1 < clusters.end(); ++c) link(*c, *(c + 1));
    link(*c, END);
  }

  // Entry `index` of the root folder (cluster 0) or of a cluster.
  void put(std::uint32_t cluster, std::size_t index, const FatEntryBytes& entry) {
    std::memcpy(slot(cluster, index), entry.data(), entry.size());
  }
  // Entries one after the other from `index` on; the next free index.
  std::size_t put_all(std::uint32_t cluster, std::size_t index,
                      const std::vector<FatEntryBytes>& entries) {
    for (const auto& entry : entries) put(cluster, index++, entry);
    return index;
  }
  std::uint8_t* slot(std::uint32_t cluster, std::size_t index) {
    const std::size_t root = 2 * SECTOR;
    if (cluster == 0 && !fat32_) return bytes.data() + root + index * 32;
    const std::size_t data = root + (fat32_ ? 0 : SECTOR);
    return bytes.data() + data + std::size_t{cluster - 2} * SECTOR + index * 32;
  }

  // A short entry: name11 is the 11 stored bytes, padded with blanks.
  static FatEntryBytes short_entry(std::string_view name11, std::uint8_t attributes = 0x20,
                                   std::uint32_t cluster = 0, std::uint32_t size = 0,
                                   std::uint8_t case_flags = 0) {
    FatEntryBytes e{};
    std::memcpy(e.data(), name11.data(), 11);
    e[11] = attributes;
    e[12] = case_flags;
    put_u16(e.data() + 20, cluster >> 16);
    put_u16(e.data() + 26, cluster & 0xFFFF);
    put_u32(e.data() + 28, size);
    return e;
  }

  // The long-name entries of name as they are stored, its last part first.
  static std::vector<FatEntryBytes> long_entries(std::u16string_view name, std::uint8_t checksum) {
    static constexpr int OFFSETS[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    const std::size_t count = (name.size() + 12) / 13;
    std::vector<FatEntryBytes> entries;
    for (std::size_t order = count; order >= 1; --order) {
      FatEntryBytes e{};
      e[0] = static_cast<std::uint8_t>(order | (order == count ? 0x40 : 0));
      e[11] = 0x0F;
      e[13] = checksum;
      for (std::size_t i = 0; i < 13; ++i) {
        const std::size_t at = (order - 1) * 13 + i;
        const std::uint32_t unit = at < name.size() ? name[at] : at == name.size() ? 0 : 0xFFFF;
        put_u16(e.data() + OFFSETS[i], unit);
      }
      entries.push_back(e);
    }
    return entries;
  }

  // A long name and its short entry, with the right checksum.
  static std::vector<FatEntryBytes> named(std::u16string_view name, std::string_view name11,
                                          std::uint8_t attributes = 0x20,
                                          std::uint32_t cluster = 0) {
    FatEntryBytes last = short_entry(name11, attributes, cluster);
    std::vector<FatEntryBytes> entries = long_entries(name, fat_short_name_checksum(last.data()));
    entries.push_back(last);
    return entries;
  }

  std::vector<std::uint8_t> bytes;

 private:
  bool fat32_;
};

}  // namespace quorbel::testing
