/*
 * Checks the indexes and capacity steps of push_rom_entry on both sides of 256 records.
 */
#include "formats/rom_table.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(RomTable, GrowsTo256RecordsThenDoublesAndKeepsEveryRecord) {
  RomTable table;
  RomEntry entry;
  entry.display_name[0] = 'x';
  EXPECT_EQ(push_rom_entry(table, entry), 0);
  EXPECT_EQ(table.capacity(), 256u);
  for (int i = 1; i < 256; ++i) {
    entry.scan_index = i;
    ASSERT_EQ(push_rom_entry(table, entry), i);
  }
  EXPECT_EQ(table.capacity(), 256u);
  // The 257th record forces the growth; the loop afterwards reads every scan_index back to show
  // that none was lost.
  entry.scan_index = 256;
  EXPECT_EQ(push_rom_entry(table, entry), 256);
  EXPECT_EQ(table.capacity(), 512u);
  for (int i = 0; i <= 256; ++i) ASSERT_EQ(table.entries[i].scan_index, i);
}

}  // namespace
}  // namespace quorbel
