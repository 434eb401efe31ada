// The record beside the list, "QUORBEL.REC": for each line, the file it was
// made from and where its display name came from, so that a later run can
// follow an image that was renamed or moved and tell a reused 8.3 name from
// the image it named. The launcher never reads it; losing it loses nothing
// but that memory.
//
// Little-endian, to the byte:
//   0   "QREC"
//   4   u16 version (1)
//   6   u16 zero
//   8   u32 line count (at most 65535)
//   12  the lines, back to back, each:
//         u8 path length (1 to 31), the 8.3 path as the list holds it
//         u8 name length (at most 102), the display name as the list holds it
//         u16 long name length (at most 1024), the file's long name, UTF-8
//         u64 size in bytes
//         i64 modification time, nanoseconds since 1970-01-01 00:00 UTC
//         u8 origin (0 typed, 1 file name, 2 tidy, 3 DAT)
//         u8 tag classes kept (KEEP_* bits; tidy only, else 0)
//         u16 DAT name length (at most 1024; DAT only, else 0), its file name, UTF-8
//   end u32 CRC-32 (as zlib's) of every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/alloc.h"
#include "common/status.h"
#include "formats/rom_table.h"

namespace quorbel {

inline constexpr char LINE_RECORD_FILE_NAME[] = "QUORBEL.REC";
inline constexpr char LINE_RECORD_MAGIC[4] = {'Q', 'R', 'E', 'C'};
inline constexpr unsigned LINE_RECORD_VERSION = 1;
inline constexpr std::size_t LINE_RECORD_HEADER_SIZE = 12;
inline constexpr std::size_t LINE_RECORD_CHECKSUM_SIZE = 4;
inline constexpr std::size_t LINE_RECORD_MAX_LINES = 65535;
inline constexpr std::size_t LINE_RECORD_MAX_PATH = 31;
inline constexpr std::size_t LINE_RECORD_MAX_NAME = 102;
inline constexpr std::size_t LINE_RECORD_MAX_TEXT = 1024;  // long name, DAT name
inline constexpr unsigned LINE_RECORD_MAX_KEEP = 7;

// Where a display name came from. A typed name is the user's: imported from
// a names file or kept from a list this program did not make.
enum class NameOrigin : std::uint8_t { typed = 0, file_name = 1, tidy = 2, dat = 3 };

// One line, its texts seen where they are held (the file's bytes as read,
// or the run's table as written): a run of 65,535 lines copies none of them.
struct LineRecordView {
  std::string_view path;       // 8.3 path, as the list holds it
  std::string_view name;       // display name, Windows-1252, as the list holds it
  std::string_view long_name;  // the file's long name as the listing gave it
  std::uint64_t size = 0;      // bytes
  std::int64_t modified = 0;   // nanoseconds since 1970-01-01 00:00 UTC
  NameOrigin origin = NameOrigin::typed;
  unsigned keep_tags = 0;  // KEEP_* bits of a tidy name
  std::string_view dat;    // file name of the DAT that gave the name

  // Equal lines are the same bytes in a record.
  friend bool operator==(const LineRecordView&, const LineRecordView&) = default;
};

// The same line holding its texts.
struct LineRecord {
  std::string path;
  std::string name;
  std::string long_name;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  NameOrigin origin = NameOrigin::typed;
  unsigned keep_tags = 0;
  std::string dat;

  LineRecordView view() const {
    return {path, name, long_name, size, modified, origin, keep_tags, dat};
  }
  friend bool operator==(const LineRecord&, const LineRecord&) = default;
};

inline LineRecord owned(const LineRecordView& line) {
  return {std::string(line.path),
          std::string(line.name),
          std::string(line.long_name),
          line.size,
          line.modified,
          line.origin,
          line.keep_tags,
          std::string(line.dat)};
}

// Where one line's display name came from, and what it keeps.
struct NameSource {
  NameOrigin origin = NameOrigin::typed;
  unsigned keep_tags = 0;  // KEEP_* bits of a tidy name
  std::string dat;         // the DAT's file name, for a DAT's name

  friend bool operator==(const NameSource&, const NameSource&) = default;
};

inline NameSource source_of(const LineRecordView& line) {
  return {line.origin, line.keep_tags, std::string(line.dat)};
}

// The record's line for a list line, its image's file and its name's source
// (classes and DAT only where the origin has them), seen in the three.
LineRecordView line_record_of(const RomEntry& entry, const ImageFile& file,
                              const NameSource& source);

// Whether a record's line still speaks for the list's line of its path: the
// name and the size that the list gives are the record's (a list that
// another tool edited may hold other ones).
bool record_agrees(const LineRecordView& line, const RomEntry& entry);

// A record that cannot be read is Fault::damaged with one of these details.
inline constexpr std::string_view RECORD_FOREIGN = "not a record file";  // magic or version
inline constexpr std::string_view RECORD_CUT_SHORT = "cut short";
inline constexpr std::string_view RECORD_BAD_CHECKSUM = "its checksum does not match";
inline constexpr std::string_view RECORD_BAD_FIELD = "a field is out of its bounds";

// Begins with "QREC" (it may still be too short or damaged).
bool is_line_record_file(std::span<const std::uint8_t> data);

// Whether a line fits the format; encode_line_record leaves out one that
// does not, so that its line is taken as one without a record.
bool fits_line_record(const LineRecordView& line);

// The file's bytes for the lines that fit, in their order (at most 65535).
ByteBuffer encode_line_record(std::span<const LineRecordView> lines);
ByteBuffer encode_line_record(std::span<const LineRecord> lines);

// Whether the bytes are a whole record (ok), or why not, as the readers
// below would say; nothing is kept of its lines.
Status check_line_record(std::span<const std::uint8_t> data);

// Whether a read checks the bytes' CRC-32: bytes that check_line_record
// found whole since they were read need not be summed again.
enum class RecordChecksum { check, checked_already };

// Every line of the file, or why there are none: a file read is read whole,
// or not at all. The views see into data.
Result<std::vector<LineRecordView>> read_line_record_views(
    std::span<const std::uint8_t> data, RecordChecksum checksum = RecordChecksum::check);
Result<std::vector<LineRecord>> read_line_record(std::span<const std::uint8_t> data);

}  // namespace quorbel
