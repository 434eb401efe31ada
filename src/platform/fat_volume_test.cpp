// The FAT directory reader on volumes laid out by hand: what no formatting
// tool makes (broken long names, chains that loop or leave the volume), and
// what it asks of the device. Volumes made by mkfs.fat and mtools are in
// posix/fat_volume_posix_test.cpp.
#include "platform/fat_volume.h"

#include <gtest/gtest.h>

#include "common/text_encoding.h"
#include "support/bytes_read_handle.h"
#include "support/fat_image.h"

namespace quorbel {
namespace {

using testing::BytesReadHandle;
using testing::FatEntryBytes;
using testing::FatImage;
using testing::ReadLog;

std::optional<FatVolume> open_image(const FatImage& image, ReadLog* log = nullptr) {
  return FatVolume::open(std::make_unique<BytesReadHandle>(image.bytes, log),
                         static_cast<std::int64_t>(image.bytes.size()));
}

// "long name|SHORT.NAM" for each entry, "/" after a folder's.
std::vector<std::string> lines(const std::vector<FatFolderEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    out.push_back(wide_to_utf8(e.long_name) + "|" + e.short_name + (e.is_directory ? "/" : ""));
  return out;
}

FatEntryBytes deleted(FatEntryBytes entry) {
  entry[0] = 0xE5;
  return entry;
}

TEST(FatVolume, NamesOfAFolderAsStored) {
  for (const bool fat32 : {false, true}) {
    SCOPED_TRACE(fat32 ? "FAT32" : "FAT12");
    FatImage image(fat32);
    const std::uint32_t root = fat32 ? FatImage::ROOT_CLUSTER : 0;
    std::size_t i = 0;
    image.put(root, i++, FatImage::short_entry("CARD       ", 0x08));  // the volume label
    // 40 characters: four long-name entries.
    i = image.put_all(root, i,
                      FatImage::named(u"A long name over four entries, 40 chars", "ALONGN~1ROM"));
    // Deleted: the file, and a long name whose short entry is gone.
    for (const auto& e : FatImage::named(u"Gone.rom", "GONE    ROM"))
      image.put(root, i++, deleted(e));
    image.put(root, i++, deleted(FatImage::long_entries(u"Orphan name.rom", 0)[0]));
    image.put(
        root, i++,
        FatImage::short_entry("GAME2   ROM", 0x20, 0, 3, FAT_BASE_LOWER | FAT_EXTENSION_LOWER));
    // 0x05 stands for a first byte 0xE5 (a letter in several code pages).
    image.put(root, i++, FatImage::short_entry("\x05TUDE   ROM"));
    i = image.put_all(root, i, FatImage::named(u"Caf\u00E9.rom", "CAF\x90    ROM"));
    i = image.put_all(root, i, FatImage::named(u"Sub Folder", "SUBFOL~1   ", 0x10, 5));
    image.put(root, i++, FatImage::short_entry("README     "));
    const auto entries = open_image(image)->root();
    ASSERT_TRUE(entries);
    EXPECT_EQ(lines(*entries), (std::vector<std::string>{
                                   "A long name over four entries, 40 chars|ALONGN~1.ROM",
                                   "|GAME2.ROM", "|\xE5TUDE.ROM", "Caf\xC3\xA9.rom|CAF\x90.ROM",
                                   "Sub Folder|SUBFOL~1/", "|README"}));
    EXPECT_EQ((*entries)[1].shown_short_name(), "game2.rom");
    EXPECT_EQ((*entries)[1].size, 3u);
    EXPECT_EQ((*entries)[4].first_cluster, 5u);
  }
}

// A long name counts only when its entries run down without a gap to the
// short entry and all carry that entry's checksum; otherwise the short name
// stands alone, as the drivers show it.
TEST(FatVolume, ABrokenLongNameLeavesTheShortName) {
  const FatEntryBytes game = FatImage::short_entry("MYGAME~1ROM");
  const std::uint8_t sum = fat_short_name_checksum(game.data());
  const auto three = FatImage::long_entries(u"My game with a long name.rom", sum);  // 28 units
  ASSERT_EQ(three.size(), 3u);
  auto with_order = [](FatEntryBytes e, std::uint8_t order) {
    e[0] = order;
    return e;
  };
  auto with_checksum = [](FatEntryBytes e, std::uint8_t checksum) {
    e[13] = checksum;
    return e;
  };
  const struct {
    const char* what;
    std::vector<FatEntryBytes> entries;
    const char* long_name;
  } cases[] = {
      {"whole", {three[0], three[1], three[2], game}, "My game with a long name.rom"},
      {"checksum of another name",
       FatImage::long_entries(u"Other.rom", static_cast<std::uint8_t>(sum + 1)), ""},
      {"one entry's checksum differs",
       {three[0], with_checksum(three[1], sum + 1), three[2], game},
       ""},
      {"an entry missing", {three[0], three[2], game}, ""},
      {"the last entry missing", {three[1], three[2], game}, ""},
      {"two entries swapped", {three[0], three[2], three[1], game}, ""},
      {"a deleted entry between", {three[0], three[1], deleted(three[2]), game}, ""},
      {"order 0", {with_order(three[0], 0x40), game}, ""},
      // The run ended with its first part; an entry of order 0 (a byte that
      // is neither the end of the folder nor a last part) is none of it.
      {"order 0 after the run's first part",
       {three[0], three[1], three[2], with_order(three[2], 0x20), game},
       ""},
      {"order over 20", {with_order(three[0], 0x40 | 21), game}, ""},
      // A new run starts over: the last one is whole.
      {"a broken run, then a whole one",
       {three[1], three[0], three[1], three[2], game},
       "My game with a long name.rom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FatImage image;
    std::vector<FatEntryBytes> entries = c.entries;
    if (entries.back() != game) entries.push_back(game);
    image.put_all(0, 0, entries);
    const auto read = open_image(image)->root();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(wide_to_utf8((*read)[0].long_name), c.long_name);
    EXPECT_EQ((*read)[0].short_name, "MYGAME~1.ROM");
  }
}

// A folder whose chain loops, leaves the volume, or runs into a free or bad
// cluster is refused, not read in part; damage past the end-of-folder marker
// does not matter.
TEST(FatVolume, ADamagedChainIsRefused) {
  const struct {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;  // cluster -> next
    std::uint32_t first;
    bool readable;
  } cases[] = {
      {"two clusters", {{10, 11}, {11, FatImage::END}}, 10, true},
      {"a loop onto itself", {{10, 10}}, 10, false},
      {"a loop of three", {{10, 20}, {20, 30}, {30, 10}}, 10, false},
      {"past the last cluster", {{10, 66}}, 10, false},
      {"into a free cluster", {{10, 0}}, 10, false},
      {"into cluster 1", {{10, 1}}, 10, false},
      {"into a bad cluster", {{10, 0xFF7}}, 10, false},
      {"starting at cluster 0", {}, 0, false},
      {"starting past the volume", {}, 4000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FatImage image;
    image.put_all(0, 0, FatImage::named(u"Folder", "FOLDER     ", 0x10, c.first));
    for (const auto& [from, to] : c.links) image.link(from, to);
    // Every cluster full of entries, so that only the chain's end can stop the reading.
    for (std::uint32_t cluster = 10; cluster <= 30; ++cluster)
      for (std::size_t i = 0; i < 16; ++i)
        image.put(cluster, i, FatImage::short_entry("FILE    ROM"));
    ReadLog log;
    auto volume = open_image(image, &log);
    const auto root = volume->root();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->size(), 1u);
    const auto inside = volume->folder((*root)[0]);
    EXPECT_EQ(inside.has_value(), c.readable);
    if (inside) {
      EXPECT_EQ(inside->size(), 32u);
    }
    EXPECT_FALSE(log.outside);
  }

  // The end-of-folder marker in the first cluster: what the FAT says after it
  // is never looked at.
  FatImage image;
  image.put_all(0, 0, FatImage::named(u"Folder", "FOLDER     ", 0x10, 10));
  image.put(10, 0, FatImage::short_entry("FILE    ROM"));
  image.link(10, 0);
  auto volume = open_image(image);
  const auto inside = volume->folder(volume->root()->at(0));
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->size(), 1u);
}

TEST(FatVolume, NoVolumeFromABadBootSector) {
  const struct {
    const char* what;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"sector size 0", 11, {0, 0}},           {"sector size 100", 11, {100, 0}},
      {"sector size 8192", 11, {0, 0x20}},     {"three sectors a cluster", 13, {3}},
      {"no reserved sector", 14, {0, 0}},      {"no FAT", 16, {0}},
      {"no root folder on FAT12", 17, {0, 0}}, {"FATs larger than the volume", 22, {0xFF, 0x7F}},
      {"total sectors 0", 19, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FatImage image;
    std::copy(c.bytes.begin(), c.bytes.end(),
              image.bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
    EXPECT_FALSE(open_image(image));
  }
  // A FAT too small for the clusters; a FAT32 root outside the volume.
  FatImage small_fat(false, 400);
  EXPECT_FALSE(open_image(small_fat));
  FatImage fat32(true);
  put_u32(fat32.bytes.data() + 44, 70);
  EXPECT_FALSE(open_image(fat32));
  // Fewer bytes than a boot sector.
  EXPECT_FALSE(
      FatVolume::open(std::make_unique<BytesReadHandle>(std::vector<std::uint8_t>(100)), 100));
  EXPECT_TRUE(open_image(FatImage()));
}

// A volume whose boot sector claims more than the image holds: what lies
// past the image is never asked for.
TEST(FatVolume, NoReadPastTheImage) {
  FatImage image;
  image.put_all(0, 0, FatImage::named(u"Folder", "FOLDER     ", 0x10, 60));
  image.link(60, 61);
  image.link(61, FatImage::END);
  for (std::uint32_t cluster : {60u, 61u})
    for (std::size_t i = 0; i < 16; ++i)
      image.put(cluster, i, FatImage::short_entry("FILE    ROM"));
  image.bytes.resize(image.bytes.size() - FatImage::SECTOR * 5);  // clusters 61 to 65 cut off
  ReadLog log;
  auto volume = open_image(image, &log);
  ASSERT_TRUE(volume);
  EXPECT_FALSE(volume->folder(volume->root()->at(0)));
  EXPECT_FALSE(log.outside);
}

// Cold cards pay for every request: a folder's clusters are read once each,
// those that follow each other on the volume in one request, and nothing
// after the end-of-folder marker; each FAT sector is read once.
TEST(FatVolume, ReadsEachClusterOnceInRuns) {
  FatImage image(true);
  image.put_all(FatImage::ROOT_CLUSTER, 0, FatImage::named(u"Fragmented", "FRAGME~1   ", 0x10, 10));
  // 10, 11, 12, then 30, 31, then 20, then 40 where the folder ends, then 50.
  image.chain({10, 11, 12, 30, 31, 20, 40, 50});
  for (std::uint32_t cluster : {10u, 11u, 12u, 30u, 31u, 20u})
    for (std::size_t i = 0; i < 16; ++i)
      image.put(cluster, i, FatImage::short_entry("FILE    ROM"));
  image.put(40, 0, FatImage::short_entry("LAST    ROM"));
  ReadLog log;
  auto volume = open_image(image, &log);
  const auto root = volume->root();
  ASSERT_TRUE(root);
  log.reads.clear();
  const auto inside = volume->folder(root->at(0));
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->size(), 6u * 16 + 1);
  const auto cluster_at = [](std::uint32_t c) {
    return static_cast<std::int64_t>(2 + (c - 2)) * 512;
  };
  EXPECT_EQ(log.reads, (std::vector<ReadLog::Read>{
                           {cluster_at(10), 3 * 512},
                           {cluster_at(30), 2 * 512},
                           {cluster_at(20), 512},
                           {cluster_at(40), 512},
                       }));
}

}  // namespace
}  // namespace quorbel
