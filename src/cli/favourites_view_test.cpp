/*
 * Checks the favourites decoder on files built in memory. One file is laid out by hand and
 * compared with the shared test encoder, so the later tests can build their input with that
 * encoder. They then alter single bytes, the announced count or the length to reach the limits of
 * fields, entries and header.
 */
#include "cli/favourites_view.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace quorbel {
namespace {

using testing::favourites_file_bytes;

TEST(FavouritesView, ReadsHeaderAndEntriesAtTheirOffsets) {
  // A 48-byte header and one entry of 106 bytes: the name field starts at 37 in the entry and
  // takes the remaining 69.
  std::vector<std::uint8_t> bytes(48 + 106, 0);
  std::memcpy(bytes.data(), "VRXF", 4);
  bytes[5] = 1;
  bytes[6] = 7;   // current ROM in G
  bytes[7] = 3;   // at position 3
  std::memcpy(bytes.data() + 10, "ROMS\\GALAGA.ROM", 15);
  std::memcpy(bytes.data() + 48, "ROMS\\ZAP.ROM", 12);
  bytes[48 + 32] = 0x20;  // 32 KiB, little-endian
  bytes[48 + 33] = 0x01;  // + 256 * 1
  bytes[48 + 35] = 26;
  bytes[48 + 36] = 255;
  std::memcpy(bytes.data() + 48 + 37, "Zap", 3);
  ASSERT_EQ(bytes, favourites_file_bytes(7, 3, "ROMS\\GALAGA.ROM",
                                         {{"ROMS\\ZAP.ROM", 288, 26, 255, "Zap"}}))
      << "the test encoder must agree with the layout";

  FavouritesFileView view;
  ASSERT_TRUE(view_favourites_file(bytes, view));
  EXPECT_EQ(view.entry_count, 1);
  EXPECT_EQ(view.current_section, 7);
  EXPECT_EQ(view.current_position, 3);
  EXPECT_EQ(view.current_path, "ROMS\\GALAGA.ROM");
  ASSERT_EQ(view.entries.size(), 1u);
  EXPECT_EQ(view.entries[0].path, "ROMS\\ZAP.ROM");
  EXPECT_EQ(view.entries[0].size_kib, 288u);
  EXPECT_EQ(view.entries[0].section, 26);
  EXPECT_EQ(view.entries[0].position, 255);
  EXPECT_EQ(view.entries[0].name, "Zap");
}

TEST(FavouritesView, FullFieldsStopAtTheirEnd) {
  auto bytes = favourites_file_bytes(NO_CURRENT_ROM, 0, "", {{"", 1, 1, 0, ""}});
  // Neither field keeps a zero byte, so only the field size can end the text. The name covers
  // bytes 85 to 153, the last of the file, and a longer read would leave the buffer.
  std::memset(bytes.data() + 48, 'P', 32);
  std::memset(bytes.data() + 48 + 37, 'N', 69);
  FavouritesFileView view;
  ASSERT_TRUE(view_favourites_file(bytes, view));
  EXPECT_EQ(view.current_section, NO_CURRENT_ROM);
  EXPECT_EQ(view.entries[0].path, std::string(32, 'P'));
  EXPECT_EQ(view.entries[0].name, std::string(69, 'N'));
}

TEST(FavouritesView, KeepsOnlyTheWholeEntriesThatTheCountAnnounces) {
  const std::vector<testing::SampleFavourite> three = {
      {"A.ROM", 1, 1, 0, "A"}, {"B.ROM", 1, 2, 0, "B"}, {"C.ROM", 1, 3, 0, "C"}};
  // The smaller of the count and the whole entries present wins. With {10, 50, 3} the header
  // announces ten, but the 50 extra bytes are less than one entry, so three remain; with {2, 0, 2}
  // the third entry is present but not announced.
  struct Case {
    int count;
    std::size_t extra_bytes;
    std::size_t expected;
  } cases[] = {{3, 0, 3}, {2, 0, 2}, {10, 50, 3}, {0, 0, 0}};
  for (const Case& c : cases) {
    auto bytes = favourites_file_bytes(NO_CURRENT_ROM, 0, "", three, c.count);
    bytes.resize(bytes.size() + c.extra_bytes, 0);
    FavouritesFileView view;
    ASSERT_TRUE(view_favourites_file(bytes, view)) << c.count;
    EXPECT_EQ(view.entry_count, c.count);
    EXPECT_EQ(view.entries.size(), c.expected) << c.count;
  }
}

TEST(FavouritesView, RefusesShortAndForeignFiles) {
  auto bytes = favourites_file_bytes(NO_CURRENT_ROM, 0, "", {});
  FavouritesFileView view;
  // One byte less than the header is refused, while the signature check alone needs just four
  // bytes.
  EXPECT_FALSE(view_favourites_file(std::span(bytes).first(47), view));
  EXPECT_TRUE(is_favourites_file(std::span(bytes).first(4)));
  // The length is still sufficient, so this refusal comes from the signature.
  bytes[3] = 'Y';
  EXPECT_FALSE(is_favourites_file(bytes));
  EXPECT_FALSE(view_favourites_file(bytes, view));
}

}  // namespace
}  // namespace quorbel
