/*
 * Pins the list file's layout to the byte and checks how damaged, foreign and repeated content is
 * read. The encoder tests compare with literal bytes and offsets, while the reader tests build
 * files from lines and then alter their bytes, counts or length. Each damaged file goes through
 * both forms of read_rom_list, the full check and the header check, and all of them must return
 * the same status. The last test drives decode_list_lines directly, where a repeated path still
 * arrives as a line of its own.
 */
#include "formats/romlist_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "support/launcher_files.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::from_hex;
using testing::table_of;
using Bytes = std::vector<std::uint8_t>;

// Bytes 0 to 63 of every list file: the header text, five dashes, three zeros.
constexpr std::string_view HEADER_HEX =
    "4B 6F 72 76 61 64 65 6E 20 52 6F 6D 20 46 69 6C"
    "65 20 4C 69 73 74 20 20 44 61 74 61 20 56 65 72"
    "20 31 2E 30 20 62 79 20 5A 65 6E 64 72 61 77 6B"
    "69 6C 6E 20 32 30 31 33 2D 2D 2D 2D 2D 00 00 00";

// Copied into a vector, which EXPECT_EQ can compare and print byte by byte.
Bytes encoded(const RomTable& table, const std::vector<ListItem>& items) {
  const ByteBuffer buffer = encode_rom_list(table, items);
  return {buffer.bytes().begin(), buffer.bytes().end()};
}

TEST(EncodeRomList, EmptyListIsTheFixedPart) {
  Bytes expected = from_hex(HEADER_HEX);
  // After the 64 header bytes come the line count, 27 section counts and 27 name totals, all of
  // them zero for an empty list.
  expected.resize(228, 0);
  EXPECT_EQ(encoded(RomTable{}, {}), expected);
}

// The line goes into section 26, the last one, so its count stands at 66 + 2 * 26 = 118 and its
// name total at 120 + 4 * 26 = 224, the last four bytes of the fixed part. The size follows at 228
// and the path at 230.
TEST(EncodeRomList, OneEntryToTheByte) {
  const RomTable table = table_of({{"ROMS\\ZAP.ROM", "Zap", 32}});
  const Bytes expected = from_hex(
      std::string(HEADER_HEX) +
      "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 64: line count, section counts
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 80
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 96
      "00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00"  // 112: section 26 has 1; name bytes
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 128
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 144
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 160
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 176
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 192
      "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 208
      "04 00 00 00 20 00 52 4F 4D 53 5C 5A 41 50 2E 52"  // 224: 4 name bytes; size 32; path
      "4F 4D 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // 240
      "00 00 00 00 00 00 5A 61 70 00");                  // 256: "Zap" and its zero
  // 228 + 34 + 4 bytes; a slip in the literal above shows here and not as a puzzling difference in
  // the comparison.
  ASSERT_EQ(expected.size(), 266u);
  EXPECT_EQ(encoded(table, {{26, 0}}), expected);
}

TEST(EncodeRomList, PathFieldsAndTotals) {
  const std::string path31 = "ABCDEFGH\\IJKLMNOP\\QRSTUVW\\X.ROM";
  ASSERT_EQ(path31.size(), 31u);
  const std::string full_name(DISPLAY_NAME_SIZE, 'n');
  const RomTable table =
      table_of({{path31, "Five5", 0xFFFF}, {"B.ROM", "Nine____9", 1}, {"C.ROM", full_name, 2}});
  // Entry 1 stands in sections 2 and 20, so its name is written twice, and the names follow the
  // order of these items, not that of the table.
  const std::vector<ListItem> items = {{2, 1}, {2, 0}, {14, 2}, {20, 1}};
  const Bytes file = encoded(table, items);
  const std::size_t n = items.size();
  ASSERT_EQ(file.size(), 228 + 34 * n + (5 + 1) + 2 * (9 + 1) + (102 + 1));

  // Low byte first, put together by hand so that the test does not lean on the helpers the encoder
  // uses.
  auto u16 = [&](std::size_t at) { return file[at] | (file[at + 1] << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  EXPECT_EQ(u16(64), 4);
  EXPECT_EQ(u16(66 + 2 * 2), 2);
  EXPECT_EQ(u16(66 + 2 * 14), 1);
  EXPECT_EQ(u16(66 + 2 * 20), 1);
  EXPECT_EQ(u32(120 + 4 * 2), 16u);  // names of 5 and 9 bytes
  EXPECT_EQ(u32(120 + 4 * 14), 103u);
  EXPECT_EQ(u32(120 + 4 * 20), 10u);
  EXPECT_EQ(u16(228 + 2 * 1), 0xFFFF);

  // The 31-byte path fills its field but for the last byte.
  const std::uint8_t* field = &file[228 + 2 * n + 32 * 1];
  EXPECT_EQ(std::string(field, field + 31), path31);
  EXPECT_EQ(field[31], 0);
  // Names follow one another; a full 102-byte name gets its terminator too.
  const std::string names(file.begin() + static_cast<std::ptrdiff_t>(228 + 34 * n), file.end());
  // The length 16 is given because the literal has a zero inside: 9 + 1 bytes for the first name
  // and 5 + 1 for the second.
  EXPECT_EQ(names, std::string("Nine____9\0Five5\0", 16) + full_name + '\0' + "Nine____9" + '\0');
}

TEST(CountSectionTotals, LinesAndNameBytesOfEachSection) {
  const RomTable table = table_of({{"A.ROM", "Alpha", 1},
                                   {"B.ROM", "Bravo1234", 1},
                                   {"C.ROM", std::string(150, 'c'), 1},
                                   {"D.ROM", "", 1}});
  std::uint32_t lines[SECTION_COUNT];
  std::uint32_t bytes[SECTION_COUNT];
  std::fill(std::begin(lines), std::end(lines), 99u);  // stale figures are cleared
  std::fill(std::begin(bytes), std::end(bytes), 99u);
  // Entry 1 counts in sections 1 and 11, and entry 3 has an empty name, which still takes one byte
  // for its terminator.
  const std::vector<ListItem> items = {{1, 0}, {1, 1}, {3, 2}, {0, 3}, {11, 1}};
  count_section_totals(table, items, lines, bytes);
  for (int s = 0; s < SECTION_COUNT; ++s) {
    SCOPED_TRACE(s);
    const std::uint32_t want_lines = s == 1 ? 2 : (s == 0 || s == 3 || s == 11) ? 1 : 0;
    // Section 1 has "Alpha" and "Bravo1234", 6 + 10 = 16 bytes. The 150-byte name of section 3
    // counts as the 102 bytes that the field holds, plus its zero.
    const std::uint32_t want_bytes = s == 1 ? 16 : s == 3 ? 103 : s == 11 ? 10 : s == 0 ? 1 : 0;
    EXPECT_EQ(lines[s], want_lines);
    EXPECT_EQ(bytes[s], want_bytes);
  }
}

using testing::ListLine;

Bytes list_bytes(const std::vector<ListLine>& lines) {
  return testing::to_bytes(testing::list_file(lines));
}

// The 27 section line counts of a file replaced by those given (then zeros).
void set_section_counts(Bytes& file, const std::vector<unsigned>& counts) {
  // The line count at byte 64 is left alone, so counts with another sum give a header that
  // contradicts itself.
  for (std::size_t s = 0; s < SECTION_COUNT; ++s) {
    const unsigned count = s < counts.size() ? counts[s] : 0;
    file[66 + 2 * s] = count & 0xFF;
    file[67 + 2 * s] = (count >> 8) & 0xFF;
  }
}

// The fixed part of a list file, or all of a shorter one.
std::span<const std::uint8_t> head_of(const Bytes& file) {
  // first() must not be asked for more bytes than there are, hence the smaller of the two sizes.
  return std::span<const std::uint8_t>(file).first(std::min<std::size_t>(file.size(), 228));
}

// The header alone says what the whole file says of every cut of a list.
TEST(CheckRomListHeader, AgreesWithTheWholeFileAtEveryCut) {
  const Bytes whole =
      list_bytes({{0, "A.ROM", 1, "Alpha"}, {3, "B.ROM", 2, ""}, {3, "C.ROM", 3, "c"}});
  // The whole file has 228 + 102 + 9 = 339 bytes. Cuts below 228 are no list file, those from 228
  // to 329 are cut short, those from 330 to 338 lack the end of a name, and only the full 339
  // bytes pass.
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE(size);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(check_rom_list_header(head_of(cut), size), check_rom_list(cut));
  }
  Bytes longer = whole;
  // Bytes after the last name are no damage: the header check asks only for enough room.
  longer.push_back('x');
  EXPECT_TRUE(check_rom_list_header(head_of(longer), longer.size()));
}

TEST(ReadRomList, DamagedOrForeignFiles) {
  const std::vector<ListLine> three = {
      {0, "A.ROM", 1, "a"}, {0, "B.ROM", 2, "b"}, {0, "C.ROM", 3, "c"}};
  Bytes empty = list_bytes({});
  const Bytes short_by_one(empty.begin(), empty.end() - 1);
  Bytes wrong_byte_21 = empty;
  // Byte 21 is the last letter of the 22-byte format name; the comparison is byte by byte, so a
  // change of case alone is enough to refuse the file.
  wrong_byte_21[21] = 'T';
  Bytes counts_too_high = list_bytes(three);
  // These add up to 4 where the line count says 3; the counts set for the other file add up to 2.
  set_section_counts(counts_too_high, {1, 2, 0, 1});
  Bytes counts_too_low = list_bytes(three);
  set_section_counts(counts_too_low, {0, 2});
  // Three lines whose fields are all zero, in sections A and C.
  Bytes truncated = list_bytes({{1, "", 0, ""}, {1, "", 0, ""}, {3, "", 0, ""}});
  // Three lines need 3 * 34 = 102 bytes after the fixed part, so 101 is the longest size that is
  // still cut short.
  truncated.resize(228 + 101, 0);
  Bytes no_names = truncated;
  no_names.resize(228 + 102, 0);  // the zeros of the line fields are no names
  const Bytes whole = list_bytes(three);
  const Bytes last_unterminated(whole.begin(), whole.end() - 1);

  struct Case {
    const char* what;
    // A reference only, so the files above have to outlive the table of cases.
    const Bytes& file;
    std::string_view damage;
  };
  const Case cases[] = {
      {"227 bytes", short_by_one, LIST_NOT_A_LIST_FILE},
      {"byte 21 differs", wrong_byte_21, LIST_NOT_A_LIST_FILE},
      {"section counts add up to one more", counts_too_high, LIST_COUNTS_DO_NOT_ADD_UP},
      {"section counts add up to one less", counts_too_low, LIST_COUNTS_DO_NOT_ADD_UP},
      {"3 lines in 228 + 101 bytes", truncated, LIST_CUT_SHORT},
      {"3 lines in 228 + 102 bytes without names", no_names, LIST_NAME_WITHOUT_END},
      {"last name without its zero", last_unterminated, LIST_NAME_WITHOUT_END},
  };
  EXPECT_TRUE(check_rom_list(whole));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled anew for each case; the entry must still be there after both failed reads.
    RomTable entries = table_of({{"KEEP.ROM", "untouched", 7}});
    const Status read = read_rom_list(c.file.data(), c.file.size(), entries);
    EXPECT_EQ(read.fault(), Fault::damaged);
    EXPECT_EQ(read.detail(), c.damage);
    EXPECT_EQ(check_rom_list(c.file), read);
    EXPECT_EQ(check_rom_list_header(head_of(c.file), c.file.size()), read);
    // ASSERT stops the test here, as the next line would otherwise read an entry that may not
    // exist.
    ASSERT_EQ(entries.count(), 1u);
    EXPECT_STREQ(entries.entries[0].short_path, "KEEP.ROM");
    std::optional<PathIndex> index;
    EXPECT_EQ(read_rom_list(c.file, entries, index), read);
    // The index is made only once the whole file has been read, so a failure leaves the optional
    // empty.
    EXPECT_FALSE(index.has_value());
    EXPECT_EQ(entries.count(), 1u);
  }
}

TEST(ReadRomList, EmptyListAndOtherVersions) {
  Bytes file = list_bytes({});
  const std::string other = " Data Ver 9.9 by Somebody Else 2099";
  // Byte 22 is the first after the format's name. The 35 bytes copied here replace the version,
  // the author and the first dash, none of which decides whether the file is read.
  std::copy(other.begin(), other.end(), file.begin() + 22);
  // check_rom_list_header does add these totals up, so it is not asked about this file.
  std::fill(file.begin() + 120, file.begin() + 228, 0xEE);  // name byte totals are not checked
  RomTable entries = table_of({{"OLD.ROM", "x", 1}});
  ASSERT_TRUE(read_rom_list(file.data(), file.size(), entries));
  // A successful read replaces the table and does not add to it: OLD.ROM is gone.
  EXPECT_EQ(entries.count(), 0u);
  EXPECT_TRUE(check_rom_list(file));

  Bytes written = encoded(RomTable{}, {});
  EXPECT_TRUE(read_rom_list(written.data(), written.size(), entries));
  EXPECT_EQ(entries.count(), 0u);
}

TEST(ReadRomList, FieldsAsTheLauncherMayHaveLeftThem) {
  // The 102-byte limit falls right after "ab", so a cut one byte off would lose the b or let a y
  // through.
  const std::string name150 = std::string(100, 'x') + "ab" + std::string(48, 'y');
  const std::vector<ListLine> lines = {
      {1, "roms\\zap.rom", 32, "Zap"},                           // lower case
      {1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1, name150},       // 32 bytes, no zero
      {3, std::string("AB\0junk", 7), 2, "after the long one"},  // bytes after the zero
      {3, "KONG.ROM", 3, ""},                                    // an empty name
      {3, "ROMS\\ZAP.ROM", 64, "Second line"},                   // same path: first line wins
  };
  Bytes file = list_bytes(lines);
  file.insert(file.end(), {'t', 'a', 'i', 'l'});  // after the last name: ignored

  RomTable entries;
  std::vector<ListItem> read_lines;
  ASSERT_TRUE(read_rom_list(file.data(), file.size(), entries, &read_lines));
  // Five lines but four entries, because the last line repeats the path of the first once that is
  // in upper case.
  ASSERT_EQ(entries.count(), 4u);
  // Each line in its section, the repeated path as the entry of its first line.
  const std::vector<std::pair<int, int>> want_lines = {{1, 0}, {1, 1}, {3, 2}, {3, 3}, {3, 0}};
  std::vector<std::pair<int, int>> got_lines;
  for (const ListItem& line : read_lines) got_lines.emplace_back(line.section, line.entry_index);
  EXPECT_EQ(got_lines, want_lines);
  struct Want {
    const char* path;
    std::string name;
    int size_kib;
  };
  // The 32-byte path loses its final 5, since a path keeps 31 bytes at most, and ROMS\ZAP.ROM
  // keeps the name and size 32 of its first line.
  const Want want[] = {{"ROMS\\ZAP.ROM", "Zap", 32},
                       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", name150.substr(0, 102), 1},
                       {"AB", "after the long one", 2},
                       {"KONG.ROM", "", 3}};
  for (std::size_t i = 0; i < entries.count(); ++i) {
    SCOPED_TRACE(i);
    const RomEntry& e = entries.entries[i];
    EXPECT_STREQ(e.short_path, want[i].path);
    EXPECT_EQ(display_name_of(e), want[i].name);
    EXPECT_EQ(e.size_kib, want[i].size_kib);
    // The reader numbers the entries by their place in the table, not by their line in the file.
    EXPECT_EQ(e.scan_index, static_cast<int>(i));
    // Nothing of the file lingers behind the path's terminator.
    const std::size_t length = std::strlen(e.short_path);
    EXPECT_TRUE(
        std::all_of(e.short_path + length, e.short_path + 32, [](char c) { return c == 0; }));
  }

  // The index made while reading finds each entry by its path in the table
  // it was moved into, as one made from that table does.
  RomTable indexed;
  std::optional<PathIndex> index;
  ASSERT_TRUE(read_rom_list(file, indexed, index));
  ASSERT_TRUE(index.has_value());
  const PathIndex made(indexed);
  for (const std::string_view path :
       {"ROMS\\ZAP.ROM", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "AB", "KONG.ROM", "roms\\zap.rom"}) {
    SCOPED_TRACE(path);
    // The lower-case key matches no entry, because reading stored that path in upper case; the two
    // indexes must agree on a miss too.
    EXPECT_EQ(index->find(path), made.find(path));
  }
  // A fixed answer besides the comparison, which two indexes wrong in the same way would pass.
  EXPECT_EQ(index->find("KONG.ROM"), std::optional<std::size_t>(3));
}

// Section counts 0, 2, 0, 1: lines 0 and 1 in "A", line 2 in "C"; every line
// is kept, a doubled path included, and the names end where the data says.
TEST(DecodeListLines, EveryLineWithItsSectionAndPosition) {
  const std::vector<ListLine> lines = {
      {1, "A.ROM", 8, "Alpha"}, {1, "A.ROM", 16, "Again"}, {3, "C.ROM", 65535, "C\xE9sar"}};
  Bytes file = list_bytes(lines);
  // Taken before the extra byte is added, so the offset reported must be the end of the names and
  // not the end of the file.
  const std::size_t names_end = file.size();
  file.push_back('x');
  ListFileHeader header;
  ASSERT_TRUE(decode_list_header(file, header));
  EXPECT_EQ(header.fixed_size(), 228u + 3 * 34);
  struct Seen {
    int section, position;
    unsigned size_kib;
    std::string path, name;
  };
  std::vector<Seen> seen;
  std::size_t end = 0;
  ASSERT_TRUE(decode_list_lines(
      file, header,
      [&](const ListFileLine& line) {
        // Copied into strings, as the line's path and name only point into the file's bytes. The
        // path can be read up to its zero because each one here is shorter than its field.
        seen.push_back({line.section, line.position, line.size_kib,
                        reinterpret_cast<const char*>(line.path_field), std::string(line.name)});
      },
      &end));
  EXPECT_EQ(end, names_end);
  ASSERT_EQ(seen.size(), 3u);
  // Empty sections 0 and 2 are stepped over, and the position starts again at 0 in section 3.
  const int places[3][2] = {{1, 0}, {1, 1}, {3, 0}};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].section, places[i][0]);
    EXPECT_EQ(seen[i].position, places[i][1]);
    EXPECT_EQ(seen[i].size_kib, lines[i].size_kib);
    EXPECT_EQ(seen[i].path, lines[i].path);
    EXPECT_EQ(seen[i].name, lines[i].name);
  }

  // Drops the extra byte and the last terminator. The header decoded earlier still fits, since the
  // fixed part and the line fields have not changed.
  file.resize(names_end - 1);  // the last name loses its zero
  seen.clear();
  EXPECT_EQ(decode_list_lines(
                file, header,
                [&](const ListFileLine& line) {
                  seen.push_back({line.section, line.position, 0, {}, std::string(line.name)});
                },
                &end)
                .detail(),
            LIST_NAME_WITHOUT_END);
  // The two complete lines were handed over before the fault was found, so a caller must not treat
  // what it was given as final until the status is ok.
  EXPECT_EQ(seen.size(), 2u);
  // The offset stays at the start of the unfinished name: its 5 bytes and the missing zero before
  // the old end.
  EXPECT_EQ(end, names_end - std::string("C\xE9sar").size() - 1);
}

}  // namespace
}  // namespace quorbel
