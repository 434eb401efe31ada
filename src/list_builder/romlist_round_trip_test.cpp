// Lists in the builder's order, written and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/romlist_format.h"
#include "list_builder/list_order.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::from_hex;

// Copies the bytes out into a vector of their own, so they outlive the local buffer.
Bytes encoded(const RomTable& table, const std::vector<ListItem>& items) {
  const ByteBuffer buffer = encode_rom_list(table, items);
  return {buffer.bytes().begin(), buffer.bytes().end()};
}

// Distinct upper-case paths of up to 31 bytes.
std::vector<std::string> random_paths(std::mt19937& random, int count) {
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-~!$\\\xC9\xD1";
  std::uniform_int_distribution<std::size_t> pick(0, chars.size() - 1);
  // With the four bytes of ".ROM" added below, 1 to 27 drawn bytes make paths of 5 to 31 bytes.
  std::uniform_int_distribution<int> length(1, 27);
  std::set<std::string> paths;
  std::vector<std::string> ordered;
  while (static_cast<int>(ordered.size()) < count) {
    std::string path;
    for (int k = length(random); k > 0; --k) path += chars[pick(random)];
    path += ".ROM";
    // A path drawn a second time fails the insert, and the loop draws again. The vector keeps the
    // order of drawing, which the set would lose by sorting.
    if (paths.insert(path).second) ordered.push_back(path);
  }
  return ordered;
}

// Names of 0 to 102 bytes from 0x01 to 0xFF; the first three hold every one
// of those bytes between them.
std::vector<std::string> random_names(std::mt19937& random, int count) {
  // These three are returned even for a smaller count; the caller whose count is 1 reads just the
  // first.
  std::vector<std::string> names(3);
  // Bytes 1 to 102 go to the first name, 103 to 204 to the second and 205 to 255 to the third, so
  // none passes 102 bytes.
  for (int b = 1; b < 256; ++b)
    names[static_cast<std::size_t>((b - 1) / 102)] += static_cast<char>(b);
  std::uniform_int_distribution<int> byte(1, 255);
  std::uniform_int_distribution<int> length(0, 102);
  while (static_cast<int>(names.size()) < count) {
    std::string name;
    for (int k = length(random); k > 0; --k) name += static_cast<char>(byte(random));
    names.push_back(name);
  }
  return names;
}

// One or two lines for each entry, in two different sections, sorted.
std::vector<ListItem> random_items(std::mt19937& random, const RomTable& table) {
  std::uniform_int_distribution<int> section(0, SECTION_COUNT - 1);
  std::bernoulli_distribution twice(0.5);
  std::vector<ListItem> items;
  for (std::size_t j = 0; j < table.count(); ++j) {
    const int first = section(random);
    items.push_back({first, static_cast<int>(j)});
    // The second section lies 1 to 26 steps after the first, modulo 27, so it cannot be the same
    // one: first 26 and a draw of 0 give 27 % 27 = 0.
    if (twice(random))
      items.push_back({(first + 1 + section(random) % 26) % 27, static_cast<int>(j)});
  }
  sort_list_items(table, items);
  return items;
}

// Reading back numbers the entries by their first line in the file, not by their place in the
// table, so both sides are compared through that order. A failed ASSERT leaves only this function;
// a caller's loop goes on to its next round.
void expect_round_trip(const RomTable& table, const std::vector<ListItem>& items) {
  const Bytes file = encoded(table, items);
  ASSERT_EQ(std::vector<std::uint8_t>(file.begin() + 56, file.begin() + 64),
            from_hex("2D 2D 2D 2D 2D 00 00 00"));
  RomTable back;
  std::vector<ListItem> lines;
  ASSERT_TRUE(read_rom_list(file.data(), file.size(), back, &lines));

  std::vector<int> first_lines;  // entries in the order of their first line
  std::vector<bool> seen(table.count(), false);
  // Lines for the entries 2, 0, 2, 1 give first_lines {2, 0, 1}.
  for (const ListItem& item : items) {
    if (seen[static_cast<std::size_t>(item.entry_index)]) continue;
    seen[static_cast<std::size_t>(item.entry_index)] = true;
    first_lines.push_back(item.entry_index);
  }
  ASSERT_EQ(back.count(), first_lines.size());
  for (std::size_t i = 0; i < back.count(); ++i) {
    const RomEntry& want = table.entries[static_cast<std::size_t>(first_lines[i])];
    const RomEntry& got = back.entries[i];
    ASSERT_STREQ(got.short_path, want.short_path) << "entry " << i;
    ASSERT_EQ(display_name_of(got), display_name_of(want)) << "entry " << i;
    ASSERT_EQ(got.size_kib, want.size_kib) << "entry " << i;
    ASSERT_EQ(got.scan_index, static_cast<int>(i));
  }
  // The lines read back are the items, in the entries' new numbering.
  std::vector<int> renumbered(table.count());
  // The inverse of first_lines: {2, 0, 1} gives renumbered {1, 2, 0}, so old entry 2 is entry 0 in
  // the file.
  for (std::size_t i = 0; i < first_lines.size(); ++i)
    renumbered[static_cast<std::size_t>(first_lines[i])] = static_cast<int>(i);
  ASSERT_EQ(lines.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    ASSERT_EQ(lines[i].section, items[i].section) << "line " << i;
    ASSERT_EQ(lines[i].entry_index, renumbered[static_cast<std::size_t>(items[i].entry_index)])
        << "line " << i;
  }
}

TEST(RomListRoundTrip, RandomTables) {
  // A fixed seed repeats the same draws on each run of one build. Paths, names, sizes and lines
  // share this generator, so an added draw changes all the later ones.
  std::mt19937 random(1013);
  std::uniform_int_distribution<int> size(0, 65535);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    // The counts run 1, 38, 75 and so on up to 704.
    const int count = round == 0 ? 1 : 1 + round * 37;
    const std::vector<std::string> paths = random_paths(random, count);
    const std::vector<std::string> names = random_names(random, count);
    RomTable table;
    for (int j = 0; j < count; ++j) {
      RomEntry entry = testing::make_entry(paths[static_cast<std::size_t>(j)],
                                           names[static_cast<std::size_t>(j)], size(random));
      entry.scan_index = j;
      push_rom_entry(table, entry);
    }
    expect_round_trip(table, random_items(random, table));
  }
}

TEST(RomListRoundTrip, LargestList) {
  // 32767 entries with two lines and one with one: 65535 lines.
  RomTable table;
  char path[32];
  for (int j = 0; j < 32768; ++j) {
    // 14 characters; the number j alone keeps the paths distinct, whatever the folder.
    std::snprintf(path, sizeof path, "G%02d\\R%05d.ROM", j % 97, j);
    // Sizes reach 65534, the largest j being 32767.
    RomEntry entry = testing::make_entry(path, "Game " + std::to_string(j), j * 2);
    entry.scan_index = j;
    push_rom_entry(table, entry);
  }
  std::vector<ListItem> items = build_list_items(table, ListedUnder::name_initial);
  // Entry 32767 gets no second line: 32768 + 32767 = 65535.
  for (int j = 0; j < 32767; ++j) items.push_back({18, j});
  sort_list_items(table, items);
  ASSERT_EQ(items.size(), static_cast<std::size_t>(MAX_LIST_LINES));
  expect_round_trip(table, items);
}

}  // namespace
}  // namespace quorbel
