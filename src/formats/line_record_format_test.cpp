/*
 * Holds the record format to fixed bytes, to its limits and to its refusals. One line, ZAP, exists
 * both as fields and as hex; the damage tests change single bytes of that hex and expect a
 * particular reason from both the reader and the checker. Where a change should get past the
 * checksum, resealed computes a new one without using zlib.
 */
#include "formats/line_record_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/launcher_files.h"

namespace quorbel {
namespace {

using testing::from_hex;
using Bytes = std::vector<std::uint8_t>;

Bytes encoded(const std::vector<LineRecord>& lines) {
  const ByteBuffer buffer = encode_line_record(lines);
  return {buffer.bytes().begin(), buffer.bytes().end()};
}

// The time is no whole number of seconds, so losing the nanoseconds would show. In the hex, the
// size 32768 = 0x8000 starts with 00 80, low byte first.
const LineRecord ZAP = {"ROMS\\ZAP.ROM", "Zap", "Zap (Japan).rom", 32768, 1700000000123456789,
                        NameOrigin::dat, 0,     "msx.dat"};

constexpr std::string_view ZAP_HEX =
    "51 52 45 43 01 00 00 00 01 00 00 00"                 // "QREC", version 1, one line
    "0C 52 4F 4D 53 5C 5A 41 50 2E 52 4F 4D"              // path
    "03 5A 61 70"                                         // name
    "0F 00 5A 61 70 20 28 4A 61 70 61 6E 29 2E 72 6F 6D"  // long name
    "00 80 00 00 00 00 00 00"                             // 32768 bytes
    "15 CD 85 3D FE 9C 97 17"                             // modified
    "03 00"                                               // from a DAT, no classes
    "07 00 6D 73 78 2E 64 61 74"                          // "msx.dat"
    "E3 95 47 20";                                        // CRC-32

TEST(LineRecordFormat, OneLineToTheByte) {
  EXPECT_EQ(encoded({ZAP}), from_hex(ZAP_HEX));
  const auto read = read_line_record(from_hex(ZAP_HEX));
  ASSERT_TRUE(read.ok()) << read.status().detail();
  EXPECT_EQ(*read, std::vector<LineRecord>{ZAP});
}

// The smallest record that is accepted, 12 + 4 bytes: with a count of 0 the reader is at its end
// before any line.
TEST(LineRecordFormat, EmptyRecordIsHeaderAndChecksum) {
  const Bytes bytes = encoded({});
  EXPECT_EQ(bytes, from_hex("51 52 45 43 01 00 00 00 00 00 00 00 51 47 FF AF"));
  const auto read = read_line_record(bytes);
  ASSERT_TRUE(read.ok());
  EXPECT_TRUE(read->empty());
}

TEST(LineRecordFormat, EveryOriginAndFieldAtItsBoundsReadsBack) {
  // The times -1 and INT64_MIN must survive being stored as unsigned. 1024 is 0x0400, so a length
  // written in one byte would come back as 0. An empty name and long name are allowed, and texts
  // are kept as bytes: the 102 bytes of 0xE9 are not valid UTF-8 and still pass.
  const std::vector<LineRecord> lines = {
      {"A.ROM", "A", "a.rom", 0, 0, NameOrigin::typed, 0, ""},
      {std::string(31, 'P'), std::string(102, '\xE9'), std::string(1024, 'L'),
       0xFFFFFFFFFFFFFFFFull, -1, NameOrigin::tidy, 7, ""},
      {"ROMS\\B.ROM", "", "", 16384, INT64_MIN, NameOrigin::file_name, 0, ""},
      {"ROMS\\SUB\\C.ROM", "C", "c\xC3\xA9.rom", 1, INT64_MAX, NameOrigin::dat, 0,
       std::string(1024, 'D')},
  };
  const auto read = read_line_record(encoded(lines));
  ASSERT_TRUE(read.ok()) << read.status().detail();
  EXPECT_EQ(*read, lines);
}

TEST(LineRecordFormat, LinesThatDoNotFitAreLeftOutNeverCut) {
  const LineRecord good = {"A.ROM", "A", "a.rom", 1, 2, NameOrigin::typed, 0, ""};
  struct Case {
    const char* what;
    LineRecord line;
  } cases[] = {
      {"empty path", {"", "A", "a.rom", 1, 2, NameOrigin::typed, 0, ""}},
      {"path of 32", {std::string(32, 'P'), "A", "a.rom", 1, 2, NameOrigin::typed, 0, ""}},
      {"name of 103", {"A.ROM", std::string(103, 'N'), "a", 1, 2, NameOrigin::typed, 0, ""}},
      {"long name of 1025", {"A.ROM", "A", std::string(1025, 'L'), 1, 2, NameOrigin::typed, 0, ""}},
      {"DAT name of 1025", {"A.ROM", "A", "a", 1, 2, NameOrigin::dat, 0, std::string(1025, 'D')}},
      {"classes beyond the three", {"A.ROM", "A", "a", 1, 2, NameOrigin::tidy, 8, ""}},
      {"classes of a typed name", {"A.ROM", "A", "a", 1, 2, NameOrigin::typed, 1, ""}},
      {"DAT of a file name", {"A.ROM", "A", "a", 1, 2, NameOrigin::file_name, 0, "x.dat"}},
  };
  // The bad line sits between two good ones, so a sizing or writing pass that treated it
  // differently would upset the count or the line after it.
  for (const Case& c : cases) {
    EXPECT_FALSE(fits_line_record(c.line.view())) << c.what;
    const auto read = read_line_record(encoded({good, c.line, good}));
    ASSERT_TRUE(read.ok()) << c.what;
    EXPECT_EQ(*read, (std::vector<LineRecord>{good, good})) << c.what;
  }
}

// The bytes with their last four replaced by the CRC-32 of the rest (the
// reference bitwise form), so that a change reaches the field checks.
Bytes resealed(Bytes bytes) {
  const std::size_t body = bytes.size() - 4;
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < body; ++i) {
    crc ^= bytes[i];
    // 0u - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // mixed in only when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFu;
  // Low byte first, as the format stores it: 0x204795E3 becomes E3 95 47 20.
  for (int k = 0; k < 4; ++k) bytes[body + k] = static_cast<std::uint8_t>(crc >> (8 * k));
  return bytes;
}

TEST(LineRecordFormat, DamagedAndForeignFilesAreRefusedWhole) {
  const Bytes good = from_hex(ZAP_HEX);
  // Proves that this CRC agrees with the one in the hex; otherwise the resealed cases would stop
  // at the checksum and never reach the check they are meant for.
  ASSERT_EQ(resealed(good), good);
  auto changed = [&](std::size_t at, std::uint8_t value, bool reseal) {
    Bytes bytes = good;
    bytes[at] = value;
    return reseal ? resealed(bytes) : bytes;
  };
  auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + size); };
  auto longer = [&] {
    Bytes bytes = good;
    bytes.insert(bytes.end() - 4, 0);
    return resealed(bytes);
  };
  // Offsets follow ZAP_HEX: 8 starts the count, 12 is the path length, 20 lies in the path, 62 is
  // the origin and 63 the classes. Setting byte 10 to 1 makes the count 65536 + 1 = 65537, over
  // the limit. A path length of 200 runs off because only 60 bytes follow it before the checksum.
  // Cutting the final byte leaves the size plausible, but the last four bytes are then no longer
  // the checksum.
  struct Case {
    const char* what;
    Bytes bytes;
    std::string_view detail;
  } cases[] = {
      {"empty", {}, RECORD_FOREIGN},
      {"another magic", changed(0, 'X', false), RECORD_FOREIGN},
      {"a list file", from_hex("4B 6F 72 76 61 64 65 6E"), RECORD_FOREIGN},
      {"header only", cut(12), RECORD_CUT_SHORT},
      {"version 2", changed(4, 2, true), RECORD_FOREIGN},
      {"flags set", changed(6, 1, true), RECORD_FOREIGN},
      {"a byte changed", changed(20, 'x', false), RECORD_BAD_CHECKSUM},
      {"cut before its checksum", cut(good.size() - 1), RECORD_BAD_CHECKSUM},
      {"two lines announced", changed(8, 2, true), RECORD_CUT_SHORT},
      {"count beyond 65535", changed(10, 1, true), RECORD_BAD_FIELD},
      {"a path running off", changed(12, 200, true), RECORD_CUT_SHORT},
      {"origin 4", changed(62, 4, true), RECORD_BAD_FIELD},
      {"classes of a DAT name", changed(63, 1, true), RECORD_BAD_FIELD},
      {"a byte after the lines", longer(), RECORD_BAD_FIELD},
  };
  for (const Case& c : cases) {
    const auto read = read_line_record(c.bytes);
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.status().fault(), Fault::damaged) << c.what;
    EXPECT_EQ(read.status().detail(), c.detail) << c.what;
    // The checker must give the same reason as the reader, though it keeps no lines.
    const Status checked = check_line_record(c.bytes);
    EXPECT_EQ(checked.fault(), Fault::damaged) << c.what;
    EXPECT_EQ(checked.detail(), c.detail) << c.what;
  }
  EXPECT_TRUE(check_line_record(good).ok());
}

// Bytes found whole where they were read are not summed again; every field
// is still read within its bounds.
TEST(LineRecordFormat, BytesCheckedAlreadyAreNotSummedAgain) {
  Bytes bytes = from_hex(ZAP_HEX);
  // Spoils only the stored checksum; the line itself stays whole, so skipping the sum is enough to
  // read it.
  bytes.back() ^= 0xFF;
  EXPECT_EQ(read_line_record_views(bytes).status().detail(), RECORD_BAD_CHECKSUM);
  const auto read = read_line_record_views(bytes, RecordChecksum::checked_already);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->size(), 1u);
  // No resealing is needed, as the sum is skipped; the refusal shows that the field checks are
  // not.
  bytes[62] = 4;  // origin 4
  EXPECT_EQ(read_line_record_views(bytes, RecordChecksum::checked_already).status().detail(),
            RECORD_BAD_FIELD);
}

}  // namespace
}  // namespace quorbel
