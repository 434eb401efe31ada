/*
 * Pins the bytes of a favourites file in both directions: a 48-byte header, then entries of 106
 * bytes. The first decoding test builds its bytes by hand and holds favourites_file to them, so
 * the later tests can take that helper as their reference. The encoding tests compare a whole
 * output, look at cut fields by offset, and end with a round trip through encoder and decoder.
 */
#include "formats/favourites_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "support/launcher_files.h"

namespace quorbel {
namespace {

using testing::favourites_file;
using testing::to_bytes;

TEST(FavouritesDecode, ReadsHeaderAndEntriesAtTheirOffsets) {
  std::vector<std::uint8_t> bytes(48 + 106, 0);
  std::memcpy(bytes.data(), "VRXF", 4);
  bytes[5] = 1;
  bytes[6] = 7;  // current ROM in G
  bytes[7] = 3;  // at position 3
  std::memcpy(bytes.data() + 10, "ROMS\\GALAGA.ROM", 15);
  std::memcpy(bytes.data() + 48, "ROMS\\ZAP.ROM", 12);
  bytes[48 + 32] = 0x20;  // 32 KiB, little-endian
  bytes[48 + 33] = 0x01;  // + 256 * 1
  bytes[48 + 35] = 26;
  bytes[48 + 36] = 255;
  std::memcpy(bytes.data() + 48 + 37, "Zap", 3);
  ASSERT_EQ(bytes, to_bytes(favourites_file({7, 3, "ROMS\\GALAGA.ROM"},
                                            {{"ROMS\\ZAP.ROM", 288, 26, 255, "Zap"}}, 0)))
      << "the test encoder must agree with the layout";

  const Result<FavouritesFile> decoded = decode_favourites_file(bytes);
  ASSERT_TRUE(decoded);
  const FavouritesFile& view = *decoded;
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

// A path of 32 bytes or a name of 69 leaves no zero in its field, so the decoder must stop by
// length. The size of 1 puts a nonzero byte right after the path: searching on for a zero would
// give 33 characters. The name ends at 48 + 37 + 69 = 154, the buffer's end.
TEST(FavouritesDecode, FullFieldsStopAtTheirEnd) {
  auto bytes = to_bytes(favourites_file({FAV_NO_CURRENT_ROM, 0, ""}, {{"", 1, 1, 0, ""}}, 0));
  std::memset(bytes.data() + 48, 'P', 32);
  std::memset(bytes.data() + 48 + 37, 'N', 69);
  const Result<FavouritesFile> view = decode_favourites_file(bytes);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->current_section, FAV_NO_CURRENT_ROM);
  EXPECT_EQ(view->entries[0].path, std::string(32, 'P'));
  EXPECT_EQ(view->entries[0].name, std::string(69, 'N'));
}

TEST(FavouritesDecode, KeepsOnlyTheWholeEntriesThatTheCountAnnounces) {
  const std::vector<testing::Favourite> three = {
      {"A.ROM", 1, 1, 0, "A"}, {"B.ROM", 1, 2, 0, "B"}, {"C.ROM", 1, 3, 0, "C"}};
  // entry_count reports the announced number as it stands; entries holds no more than the file has
  // whole. With 10 announced and 50 bytes added, 48 + 3 * 106 + 50 = 416 bytes leave 368 after the
  // header, and 368 / 106 gives 3.
  struct Case {
    int count;
    std::size_t extra_bytes;
    std::size_t expected;
  } cases[] = {{3, 0, 3}, {2, 0, 2}, {10, 50, 3}, {0, 0, 0}};
  for (const Case& c : cases) {
    auto bytes = to_bytes(favourites_file({FAV_NO_CURRENT_ROM, 0, ""}, three, 0, c.count));
    bytes.resize(bytes.size() + c.extra_bytes, 0);
    const Result<FavouritesFile> view = decode_favourites_file(bytes);
    ASSERT_TRUE(view) << c.count;
    EXPECT_EQ(view->entry_count, c.count);
    EXPECT_EQ(view->entries.size(), c.expected) << c.count;
  }
}

TEST(FavouritesDecode, RefusesShortAndForeignFiles) {
  auto bytes = to_bytes(favourites_file({FAV_NO_CURRENT_ROM, 0, ""}, {}, 0));
  const Status damaged(Fault::damaged, {}, 0, "not a favourites file");
  // One byte short of a header with the magic intact, so only the length can refuse it.
  EXPECT_EQ(decode_favourites_file(std::span(bytes).first(47)).status(), damaged);
  EXPECT_TRUE(is_favourites_file(std::span(bytes).first(4)));
  // The buffer still has its full header, so this refusal comes from the magic alone.
  bytes[3] = 'Y';
  EXPECT_FALSE(is_favourites_file(bytes));
  EXPECT_EQ(decode_favourites_file(bytes).status(), damaged);
}

// The golden file of ReadsHeaderAndEntriesAtTheirOffsets, from its fields.
TEST(FavouritesEncode, WritesEveryFieldAtItsOffset) {
  // entry_count is not set, yet the file must say 1: the count written follows entries. The
  // nonzero byte4, byte8 and byte34 show that the encoder carries them through.
  FavouritesFile file;
  file.byte4 = 0x01;
  file.current_section = 7;
  file.current_position = 3;
  file.byte8 = 0x05;
  file.current_path = "ROMS\\GALAGA.ROM";
  file.entries = {{"ROMS\\ZAP.ROM", 288, 0x42, 26, 255, "Zap"}};
  const auto expected = to_bytes(favourites_file(
      {7, 3, "ROMS\\GALAGA.ROM", 0x05}, {{"ROMS\\ZAP.ROM", 288, 26, 255, "Zap", 0x42}}, 0x01));
  const ByteBuffer bytes = encode_favourites_file(file);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.bytes().begin(), bytes.bytes().end()), expected);
}

TEST(FavouritesEncode, CutsFieldsToTheirSize) {
  FavouritesFile file;
  file.current_section = 2;
  // Positions above 255 are held at 255, not wrapped: 300 would wrap to 44, and the entry's 256 to
  // 0.
  file.current_position = 300;
  file.current_path = std::string(40, 'C');
  file.entries = {{std::string(40, 'P'), 1, 0, 2, 256, std::string(80, 'N')}};
  const ByteBuffer bytes = encode_favourites_file(file);
  ASSERT_EQ(bytes.size(), 48u + 106u);
  const std::uint8_t* data = bytes.data();
  EXPECT_EQ(data[7], 255);
  // A path may fill its 32 bytes with no zero after it, and must not spill into the header's last
  // 6 bytes. A name gives up its last byte: 80 characters become 68 and a zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 10), 32), std::string(32, 'C'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 42), 6), std::string(6, '\0'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 48), 32), std::string(32, 'P'));
  EXPECT_EQ(data[48 + 36], 255);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 48 + 37), 69),
            std::string(68, 'N') + '\0');
}

TEST(FavouritesEncode, DecodesBackToTheSameFields) {
  FavouritesFile file;
  file.byte4 = 0x03;
  file.current_section = FAV_NO_CURRENT_ROM;
  // These values lie within what encoding keeps: 65535 is the most that two bytes of size hold,
  // and 68 characters the longest name left uncut.
  file.entries = {{"A.ROM", 1, 0, 1, 0, "Alpha"},
                  {"ROMS\\SUB\\B.ROM", 65535, 0x80, 2, 254, "B\xE9ta"},
                  {"C.ROM", 16, 0x01, 0, 7, std::string(68, 'c')}};
  const ByteBuffer bytes = encode_favourites_file(file);
  const Result<FavouritesFile> decoded = decode_favourites_file(bytes.bytes());
  ASSERT_TRUE(decoded);
  const FavouritesFile& back = *decoded;
  EXPECT_EQ(back.byte4, file.byte4);
  EXPECT_EQ(back.entry_count, 3);
  EXPECT_EQ(back.current_section, FAV_NO_CURRENT_ROM);
  EXPECT_EQ(back.current_path, "");
  ASSERT_EQ(back.entries.size(), file.entries.size());
  for (std::size_t i = 0; i < file.entries.size(); ++i) {
    const Favourite& a = file.entries[i];
    const Favourite& b = back.entries[i];
    EXPECT_EQ(std::tie(a.path, a.size_kib, a.byte34, a.section, a.position, a.name),
              std::tie(b.path, b.size_kib, b.byte34, b.section, b.position, b.name))
        << i;
  }
}

}  // namespace
}  // namespace quorbel
