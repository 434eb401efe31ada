/*
 * Checks view_list_file on bytes placed by hand, on files of the test encoder list_file and on the
 * output of encode_rom_list. The offsets written to directly follow one layout: a fixed part of
 * 228 bytes, with the section line counts from 66 and the section name totals from 120, then 34
 * bytes for each line, then the names. Damage is made by changing or cutting a good file, so that
 * one rule at a time is broken.
 */
#include "cli/list_file_view.h"

#include <gtest/gtest.h>

#include "formats/romlist_format.h"
#include "list_builder/list_order.h"
#include "support/launcher_files.h"

namespace quorbel {
namespace {

using testing::list_file;
using testing::to_bytes;

// One line ROMS\ZAP.ROM, "Zap", 32 KiB in section Z, placed by hand.
std::vector<std::uint8_t> zap_list() {
  // 228 bytes of fixed part, 34 for the one line and 4 for its name. All start as zero, so the
  // code below sets just the bytes that differ.
  std::vector<std::uint8_t> bytes(266, 0);
  std::memcpy(bytes.data(), ROMLIST_HEADER_TEXT, 56);
  std::memset(bytes.data() + 56, 0x2D, 5);
  // The line count, low byte first.
  bytes[64] = 1;
  // The line counts take two bytes per section from 66, so section 26 has its own at 66 + 2 * 26 =
  // 118.
  bytes[118] = 1;
  // The name totals take four bytes per section from 120, which gives 120 + 4 * 26 = 224. The
  // value 4 is "Zap" with its zero byte.
  bytes[224] = 4;
  // The line starts here with its size in two bytes; the path field follows at 230.
  bytes[228] = 32;
  // Twelve characters without a terminator: the zero bytes already in the field end the path.
  std::memcpy(bytes.data() + 230, "ROMS\\ZAP.ROM", 12);
  // Four bytes, as the literal's own zero byte is the terminator that the decoder looks for.
  std::memcpy(bytes.data() + 262, "Zap", 4);
  return bytes;
}

TEST(ListFileView, ReadsTheGoldenOneLineFile) {
  const std::vector<std::uint8_t> bytes = zap_list();
  ASSERT_EQ(bytes, to_bytes(list_file({{26, "ROMS\\ZAP.ROM", 32, "Zap"}})))
      << "the test encoder must agree with the layout";
  const Result<ListFileView> read = view_list_file(bytes);
  ASSERT_TRUE(read);
  const ListFileView& view = *read;
  EXPECT_EQ(view.line_count, 1u);
  EXPECT_EQ(view.sections[26].lines, 1u);
  EXPECT_EQ(view.sections[26].name_bytes, 4u);
  EXPECT_EQ(view.sections[26].name_bytes_found, 4u);
  EXPECT_EQ(view.trailing_bytes, 0u);
  ASSERT_EQ(view.lines.size(), 1u);
  EXPECT_EQ(view.lines[0].section, 26);
  EXPECT_EQ(view.lines[0].position, 0);
  EXPECT_EQ(view.lines[0].size_kib, 32u);
  EXPECT_EQ(view.lines[0].path, "ROMS\\ZAP.ROM");
  EXPECT_EQ(view.lines[0].name, "Zap");
}

TEST(ListFileView, GivesEachLineItsSectionAndPosition) {
  // Section counts 0, 2, 0, 1: lines 0 and 1 in A, line 2 in C.
  const auto bytes = to_bytes(list_file(
      {{1, "A1.ROM", 8, "Alpha"}, {1, "A2.ROM", 16, "Arrow"}, {3, "C.ROM", 65535, "C\xE9sar"}}));
  const Result<ListFileView> read = view_list_file(bytes);
  ASSERT_TRUE(read);
  const ListFileView& view = *read;
  ASSERT_EQ(view.lines.size(), 3u);
  const int expected[3][2] = {{1, 0}, {1, 1}, {3, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view.lines[i].section, expected[i][0]) << i;
    EXPECT_EQ(view.lines[i].position, expected[i][1]) << i;
  }
  // The largest size that two bytes hold, which a signed read would turn into -1.
  EXPECT_EQ(view.lines[2].size_kib, 65535u);
  EXPECT_EQ(view.lines[2].name, "C\xE9sar");
  // "Alpha" and "Arrow" take 5 + 1 bytes each.
  EXPECT_EQ(view.sections[1].name_bytes_found, 12u);
}

TEST(ListFileView, EmptyListIsTheFixedPartAlone) {
  const auto bytes = to_bytes(list_file({}));
  ASSERT_EQ(bytes.size(), 228u);
  const Result<ListFileView> read = view_list_file(bytes);
  ASSERT_TRUE(read);
  const ListFileView& view = *read;
  EXPECT_TRUE(view.lines.empty());
}

TEST(ListFileView, PathFieldWithoutZeroByteStopsAtTheField) {
  auto bytes = to_bytes(list_file({{1, "A.ROM", 1, "A"}}));
  // Overwrites the whole path field, 230 to 261. The name starts right behind it at 262, so a read
  // past the field would add the "A" to the path.
  std::memset(bytes.data() + 230, 'X', 32);
  const Result<ListFileView> read = view_list_file(bytes);
  ASSERT_TRUE(read);
  const ListFileView& view = *read;
  EXPECT_EQ(view.lines[0].path, std::string(32, 'X'));
  EXPECT_EQ(view.lines[0].name, "A");
}

TEST(ListFileView, NotesBytesAfterTheNamesAndWrongTotals) {
  auto bytes = to_bytes(list_file({{2, "B.ROM", 1, "Bee"}}));
  bytes[120 + 4 * 2] = 9;  // the header claims 9 name bytes for B
  bytes.push_back(0x77);
  // The read must succeed all the same: a wrong name total and extra bytes at the end are
  // reported, not taken for damage.
  const Result<ListFileView> read = view_list_file(bytes);
  ASSERT_TRUE(read);
  const ListFileView& view = *read;
  EXPECT_EQ(view.sections[2].name_bytes, 9u);
  EXPECT_EQ(view.sections[2].name_bytes_found, 4u);
  EXPECT_EQ(view.trailing_bytes, 1u);
}

TEST(ListFileView, DamagedFilesAreRefusedWithTheDecodersSubFault) {
  const auto good =
      to_bytes(list_file({{1, "A.ROM", 1, "A"}, {1, "B.ROM", 1, "B"}, {2, "C.ROM", 1, "C"}}));
  auto counts = good;
  counts[66 + 2 * 5] = 1;  // one more line in section E than the line count says
  auto unterminated = good;
  unterminated.back() = 'x';  // the last name runs off the end
  // Both cuts stop one byte short of a limit: 227 of the 228 fixed bytes, and 228 + 101 = 329 of
  // the 330 that three lines of 34 bytes need.
  const struct {
    std::vector<std::uint8_t> bytes;
    SubFault sub_fault;
    std::string words;
  } cases[] = {
      {{good.begin(), good.begin() + 227},
       SubFault::not_a_list_file,
       "227 bytes, fewer than the 228 of its fixed part"},
      {counts, SubFault::counts_do_not_add_up,
       "its section line counts add up to 4, its line count is 3"},
      {{good.begin(), good.begin() + 228 + 101},
       SubFault::list_cut_short,
       "its 3 lines need at least 330 bytes, the file has 329"},
      {unterminated, SubFault::name_without_end,
       "the name of line 3 of 3 has no terminating zero byte"},
  };
  for (const auto& c : cases) {
    const Result<ListFileView> read = view_list_file(c.bytes);
    ASSERT_FALSE(read) << c.words;
    EXPECT_EQ(read.status(),
              Status(Fault::damaged, {}, 0, "damaged romList.lch: " + c.words, c.sub_fault));
  }
}

// Every cut of a sound file is read without a step past its end (the
// sanitizer build checks the reads).
TEST(ListFileView, EveryTruncationIsReadSafely) {
  const auto good = to_bytes(list_file({{0, "ROMS\\1.ROM", 4, "1942"},
                                        {7, "ROMS\\G.ROM", 16, "Galaga"},
                                        {7, "ROMS\\SUB\\GX.ROM", 8, "Gx"}}));
  // The full size is left out, as it would be read. The longest cut lacks just the last name's
  // zero byte and must still fail.
  for (std::size_t size = 0; size < good.size(); ++size) {
    // A copy of its own for each size, so that a read past the cut leaves the vector's memory; a
    // span over good would hide it.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + size);
    EXPECT_FALSE(view_list_file(cut)) << size;
  }
}

TEST(ListFileView, ReadsWhatTheBuilderEncodes) {
  RomTable table;
  const char* paths[] = {"ROMS\\GAME.ROM", "ROMS\\THE.ROM", "ZED.ROM"};
  const char* names[] = {"Galaga", "The Goonies", "zed"};
  for (int i = 0; i < 3; ++i) {
    RomEntry entry;
    std::strcpy(entry.short_path, paths[i]);
    std::strcpy(entry.display_name, names[i]);
    // Sizes 10, 20 and 30 differ, so a line paired with the wrong entry shows.
    entry.size_kib = 10 * (i + 1);
    entry.scan_index = i;
    push_rom_entry(table, entry);
  }
  std::vector<ListItem> items = build_list_items(table, ListedUnder::both_initials);
  sort_list_items(table, items);
  const ByteBuffer bytes = encode_rom_list(table, items);
  const Result<ListFileView> read = view_list_file(bytes.bytes());
  ASSERT_TRUE(read);
  const ListFileView& view = *read;
  // Lines are compared with the sorted items, not with the table, and each item leads to its entry
  // by index. This holds however often an entry is listed.
  ASSERT_EQ(view.lines.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RomEntry& entry = table.entries[items[i].entry_index];
    EXPECT_EQ(view.lines[i].section, items[i].section) << i;
    EXPECT_EQ(view.lines[i].path, entry.short_path) << i;
    EXPECT_EQ(view.lines[i].name, entry.display_name) << i;
    EXPECT_EQ(view.lines[i].size_kib, static_cast<unsigned>(entry.size_kib)) << i;
  }
  // The totals that the encoder wrote must equal those counted from the names, also in sections
  // without lines, where both are 0.
  for (int s = 0; s < SECTION_COUNT; ++s)
    EXPECT_EQ(view.sections[s].name_bytes, view.sections[s].name_bytes_found) << s;
}

}  // namespace
}  // namespace quorbel
