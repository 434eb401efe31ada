#include "names/list_scan_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "formats/romlist_format.h"
#include "list_builder/list_order.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::table_of;

ByteBuffer laid_out(const RomTable& table, bool short_initial) {
  std::vector<ListItem> items = build_list_items(table, listed_under(short_initial));
  sort_list_items(table, items);
  return encode_rom_list(table, items);
}

// The list read back, its scan order restored and laid out again.
std::vector<std::uint8_t> relaid(const ByteBuffer& file, bool short_initial,
                                 RomTable* entries_out = nullptr) {
  RomTable entries;
  std::vector<ListItem> lines;
  EXPECT_TRUE(read_rom_list(file.data(), file.size(), entries, &lines));
  restore_scan_order(entries, lines);
  const ByteBuffer again = laid_out(entries, short_initial);
  if (entries_out) *entries_out = entries;
  return {again.bytes().begin(), again.bytes().end()};
}

std::vector<std::uint8_t> bytes_of(const ByteBuffer& b) {
  return {b.bytes().begin(), b.bytes().end()};
}

TEST(RestoreScanOrder, SecondLinesDoNotReorderTheirSection) {
  // Read back, 1942 comes first (its "#" line), yet in "Z" the scan put
  // Zork's line before it; numbering by first line would swap them there.
  const RomTable table = table_of({{"ROMS\\ADVENT.ROM", "Zork", 16},
                                   {"ROMS\\ZAXXON.ROM", "1942", 16},
                                   {"ROMS\\ZOO.ROM", "Zoo", 8}});
  const ByteBuffer file = laid_out(table, 1);
  RomTable entries;
  EXPECT_EQ(relaid(file, 1, &entries), bytes_of(file));
  // Entries by first line: 1942, Zork, Zoo; the scan order that keeps "Z".
  ASSERT_EQ(entries.count(), 3u);
  EXPECT_STREQ(entries.entries[0].short_path, "ROMS\\ZAXXON.ROM");
  std::vector<int> order;
  for (const RomEntry& e : entries.entries) order.push_back(e.scan_index);
  EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));
}

TEST(RestoreScanOrder, AnyListABuildRunWritesIsLaidOutAgainToTheByte) {
  std::mt19937 random(1616);
  const std::vector<std::string> folders = {"", "ROMS\\", "ROMS\\SUB\\", "GAMES\\", "ROMS\\A_B\\"};
  const std::string initials = "ABGKZ19(\xC9";
  std::uniform_int_distribution<std::size_t> folder(0, folders.size() - 1);
  std::uniform_int_distribution<std::size_t> initial(0, initials.size() - 1);
  for (int round = 0; round < 200; ++round) {
    RomTable table;
    const int count = 1 + round % 40;
    for (int j = 0; j < count; ++j) {
      RomEntry e = testing::make_entry(
          folders[folder(random)] + initials[initial(random)] + std::to_string(j) + ".ROM",
          std::string(1, initials[initial(random)]) + "ame " + std::to_string(j), j + 1);
      e.scan_index = j;
      push_rom_entry(table, e);
    }
    // The scan order is not the path order.
    std::shuffle(table.entries.begin(), table.entries.end(), random);
    for (std::size_t j = 0; j < table.count(); ++j)
      table.entries[j].scan_index = static_cast<int>(j);
    for (const bool short_initial : {false, true}) {
      const ByteBuffer file = laid_out(table, short_initial);
      ASSERT_EQ(relaid(file, short_initial), bytes_of(file)) << "round " << round;
    }
  }
}

TEST(RestoreScanOrder, ContradictoryLinesStillGiveEveryEntryOneRank) {
  // B before A in section 1, A before B in section 2: a list no build run writes.
  const RomTable listed = table_of({{"B.ROM", "b", 1}, {"A.ROM", "a", 1}, {"C.ROM", "c", 1}});
  RomTable entries = listed;
  const std::vector<ListItem> lines = {{1, 0}, {1, 1}, {2, 1}, {2, 0}, {2, 2}};
  restore_scan_order(entries, lines);
  std::vector<int> ranks;
  for (const RomEntry& e : entries.entries) ranks.push_back(e.scan_index);
  EXPECT_EQ(ranks, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace quorbel
