/*
 * Checks the path index against a plain front-to-back search of the same table, so the expected
 * answer is the lowest entry index whose path matches byte for byte. Small tables cover no entry
 * and a single one. The last test claims paths over a table that is still growing, where each
 * claim comes before the append it decides.
 */
#include "formats/path_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/test_roms.h"

namespace quorbel {
namespace {

// The first entry whose short_path is key, one by one.
std::optional<std::size_t> first_with_path(const RomTable& table, std::string_view key) {
  for (std::size_t j = 0; j < table.count(); ++j)
    if (short_path_of(table.entries[j]) == key) return j;
  return std::nullopt;
}

TEST(PathIndex, FindsTheFirstEntryOfEveryPathAndNothingElse) {
  std::mt19937 random(5);
  RomTable table = testing::random_table(random, 2000);
  // One path begins another here, and bytes above 0x7F are negative where char is signed; either
  // could upset an ordering or a comparison.
  for (const char* path : {"A.ROM", "A.ROMX", "\xC9T.ROM", "\xFF"})
    push_rom_entry(table, testing::make_entry(path, "x", 1));
  push_rom_entry(table, RomEntry{});
  // All 32 bytes of the field, no zero after them.
  std::memcpy(table.entries.back().short_path, "ABCDEFGHIJKLMNOPQRSTUVWXYZ\\12345", 32);
  // Bytes after a path's zero are no part of it.
  push_rom_entry(table, testing::make_entry("TAIL.ROM", "x", 1));
  // TAIL.ROM takes bytes 0 to 7 and its zero is byte 8, so junk from byte 9 on leaves the path as
  // it was.
  std::memcpy(table.entries.back().short_path + 9, "JUNK", 4);
  const PathIndex index(table);

  std::vector<std::string> keys = {"",
                                   "A",
                                   "A.RO",
                                   "A.ROMXY",
                                   "a.rom",
                                   "\x7F",
                                   "\xC9",
                                   std::string("A.ROM\0B", 7),
                                   "TAIL.ROM",
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ\\12345",
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ\\123456"};
  for (const RomEntry& entry : table.entries) keys.emplace_back(short_path_of(entry));
  int found = 0;
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(index.find(key), first_with_path(table, key));
    found += index.find(key).has_value();
  }
  // Every entry's own path gives a hit, count() in all; the listed TAIL.ROM and 32-byte path add
  // two more, hence strictly greater.
  EXPECT_GT(found, static_cast<int>(table.count()));
  EXPECT_EQ(index.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ\\12345"), table.count() - 2);
  EXPECT_EQ(index.find("TAIL.ROM"), table.count() - 1);
}

TEST(PathIndex, SmallTables) {
  const RomTable empty;
  EXPECT_EQ(PathIndex(empty).find("A.ROM"), std::nullopt);
  EXPECT_EQ(PathIndex(empty).find(""), std::nullopt);
  const RomTable one = testing::table_of({{"B.ROM", "x", 1}});
  const PathIndex index(one);
  EXPECT_EQ(index.find("B.ROM"), 0u);
  EXPECT_EQ(index.find("A.ROM"), std::nullopt);
  EXPECT_EQ(index.find("C.ROM"), std::nullopt);
}

// The list reader claims each line's path before it appends the entry.
TEST(PathIndex, ClaimGivesTheEarlierEntryOfAPath) {
  RomTable table;
  PathIndex index(table, 3);
  const auto claim = [&](const char* path) {
    char field[sizeof(RomEntry::short_path)] = {};
    std::strcpy(field, path);
    const std::size_t next = table.count();
    const std::size_t held = index.claim(field, next);
    // Getting next back means the path is new, and its entry must take exactly that index before
    // another claim is made.
    if (held == next) push_rom_entry(table, testing::make_entry(path, "x", 1));
    return held;
  };
  EXPECT_EQ(claim("A.ROM"), 0u);
  EXPECT_EQ(claim("B.ROM"), 1u);
  EXPECT_EQ(claim("A.ROM"), 0u);
  EXPECT_EQ(claim("C.ROM"), 2u);
  EXPECT_EQ(claim("B.ROM"), 1u);
  EXPECT_EQ(table.count(), 3u);
  EXPECT_EQ(index.find("C.ROM"), 2u);
}

}  // namespace
}  // namespace quorbel
