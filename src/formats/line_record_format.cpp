/*
 * Turns lines into the bytes of a record and back. Encoding walks the lines twice with the same
 * filter, first to size the buffer exactly and then to fill it, and seals the result with a
 * checksum. Decoding runs through one template that checks the header, the checksum and each line
 * before handing the line to a callback; the check, the view reader and the owning reader differ
 * only in what they do with it. fits_line_record sets the same bounds for both directions.
 */
#include "formats/line_record_format.h"

#include <zlib.h>

#include <cstring>

#include "common/little_endian.h"

namespace quorbel {

namespace {

// Fixed bytes of a line besides its four texts.
constexpr std::size_t LINE_FIXED_SIZE = 1 + 1 + 2 + 8 + 8 + 1 + 1 + 2;

// crc32 with a null buffer returns the starting value. The longest line takes 24 + 31 + 102 + 2 *
// 1024 = 2205 bytes, so 65535 of them come to about 144 MB, well within uInt.
std::uint32_t checksum_of(const std::uint8_t* data, std::size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes its length as uInt: a record is far below that.
  return static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

// Must match what encode_line_record writes for a line, byte for byte, since the buffer is sized
// from it. A path of 12, a name of 3, a long name of 15 and a DAT name of 7 give 24 + 37 = 61.
std::size_t encoded_size(const LineRecordView& line) {
  return LINE_FIXED_SIZE + line.path.size() + line.name.size() + line.long_name.size() +
         line.dat.size();
}

// Writes fields one after another without a bounds check: the caller must have sized the buffer.
// u8 keeps only the low 8 bits, so lengths have to be checked against their limits first.
class Writer {
 public:
  explicit Writer(std::uint8_t* at) : at_(at) {}
  void u8(unsigned value) { *at_++ = static_cast<std::uint8_t>(value); }
  void u16(unsigned value) {
    put_u16(at_, value);
    at_ += 2;
  }
  void u64(std::uint64_t value) {
    put_u64(at_, value);
    at_ += 8;
  }
  void text(std::string_view text) {
    if (text.empty()) return;  // an empty view may hold no pointer at all
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }

 private:
  std::uint8_t* at_;
};

// Reads fields off a span; once a field runs past its end, every later one
// reads as empty and ok() stays false.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == data_.size(); }
  // take has already moved at_ past the field, so each reader looks back by the field's size.
  unsigned u8() { return take(1) ? data_[at_ - 1] : 0; }
  unsigned u16() { return take(2) ? get_u16(&data_[at_ - 2]) : 0; }
  std::uint64_t u64() { return take(8) ? get_u64(&data_[at_ - 8]) : 0; }
  std::string_view text(std::size_t size) {
    if (!take(size)) return {};
    return {reinterpret_cast<const char*>(&data_[at_ - size]), size};
  }

 private:
  // at_ never exceeds the size, so the subtraction cannot wrap, whereas at_ + size could overflow.
  // A failed take leaves at_ where it was, but the cleared ok_ makes every later take fail too,
  // even one that would fit.
  bool take(std::size_t size) {
    if (!ok_ || data_.size() - at_ < size) {
      ok_ = false;
      return false;
    }
    at_ += size;
    return true;
  }

  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

Status damaged_record(std::string_view detail) {
  return Status(Fault::damaged, {}, 0, std::string(detail));
}

}  // namespace

LineRecordView line_record_of(const RomEntry& entry, const ImageFile& file,
                              const NameSource& source) {
  // The texts are views, so entry, file and source must outlive the result. Classes or a DAT name
  // left over from another origin are blanked here, because fits_line_record would refuse the line
  // for them.
  return {short_path_of(entry),
          display_name_of(entry),
          file.long_name,
          file.size,
          file.modified,
          source.origin,
          source.origin == NameOrigin::tidy ? source.keep_tags : 0u,
          source.origin == NameOrigin::dat ? std::string_view(source.dat) : std::string_view()};
}

bool record_agrees(const LineRecordView& line, const RomEntry& entry) {
  // The record counts bytes and the list KiB, so sizes that list as the same KiB agree. Long name,
  // time and origin take no part.
  return line.path == short_path_of(entry) && line.name == display_name_of(entry) &&
         listed_size_kib(line.size) == entry.size_kib;
}

bool fits_line_record(const LineRecordView& line) {
  // The last two clauses read as "only if": a typed name with keep_tags 1 fails the first, while a
  // tidy name with 0 passes. The path is the one text that may not be empty. The limits of 31 and
  // 102 fit a one-byte length, and 1024 a two-byte one.
  return !line.path.empty() && line.path.size() <= LINE_RECORD_MAX_PATH &&
         line.name.size() <= LINE_RECORD_MAX_NAME &&
         line.long_name.size() <= LINE_RECORD_MAX_TEXT && line.dat.size() <= LINE_RECORD_MAX_TEXT &&
         line.keep_tags <= LINE_RECORD_MAX_KEEP && line.origin <= NameOrigin::dat &&
         (line.origin == NameOrigin::tidy || line.keep_tags == 0) &&
         (line.origin == NameOrigin::dat || line.dat.empty());
}

ByteBuffer encode_line_record(std::span<const LineRecordView> lines) {
  std::size_t size = LINE_RECORD_HEADER_SIZE + LINE_RECORD_CHECKSUM_SIZE;
  std::size_t count = 0;
  for (const LineRecordView& line : lines) {
    // The limit counts lines that fit; those skipped use up none of it.
    if (count == LINE_RECORD_MAX_LINES) break;
    if (!fits_line_record(line)) continue;
    size += encoded_size(line);
    ++count;
  }
  ByteBuffer out(size);
  std::memcpy(out.data(), LINE_RECORD_MAGIC, sizeof LINE_RECORD_MAGIC);
  put_u16(out.data() + 4, LINE_RECORD_VERSION);
  put_u16(out.data() + 6, 0);
  put_u32(out.data() + 8, static_cast<std::uint32_t>(count));
  Writer writer(out.data() + LINE_RECORD_HEADER_SIZE);
  std::size_t written = 0;
  for (const LineRecordView& line : lines) {
    // Stops where the sizing pass stopped: one more fitting line after the 65535th would be
    // written past the buffer's end.
    if (written == count) break;
    if (!fits_line_record(line)) continue;
    writer.u8(static_cast<unsigned>(line.path.size()));
    writer.text(line.path);
    writer.u8(static_cast<unsigned>(line.name.size()));
    writer.text(line.name);
    writer.u16(static_cast<unsigned>(line.long_name.size()));
    writer.text(line.long_name);
    writer.u64(line.size);
    writer.u64(static_cast<std::uint64_t>(line.modified));
    writer.u8(static_cast<unsigned>(line.origin));
    writer.u8(line.keep_tags);
    writer.u16(static_cast<unsigned>(line.dat.size()));
    writer.text(line.dat);
    ++written;
  }
  const std::size_t body = size - LINE_RECORD_CHECKSUM_SIZE;
  // Comes last, because the sum covers the header and its count as well as the lines.
  put_u32(out.data() + body, checksum_of(out.data(), body));
  return out;
}

bool is_line_record_file(std::span<const std::uint8_t> data) {
  return data.size() >= sizeof LINE_RECORD_MAGIC &&
         std::memcmp(data.data(), LINE_RECORD_MAGIC, sizeof LINE_RECORD_MAGIC) == 0;
}

ByteBuffer encode_line_record(std::span<const LineRecord> lines) {
  std::vector<LineRecordView> views;
  views.reserve(lines.size());
  for (const LineRecord& line : lines) views.push_back(line.view());
  return encode_line_record(std::span<const LineRecordView>(views));
}

namespace {

// Hands each line of the file to take with the count of lines, in order, and
// says why the file is no whole record when it is not (take may have seen
// some lines by then).
template <typename Take>
Status decode_line_record(std::span<const std::uint8_t> data, RecordChecksum checksum, Take take) {
  // The order decides the reason given: a short file without the magic is foreign, not cut short,
  // and another version is foreign whatever its checksum. The size test must precede the reads at
  // 4 to 11 and keeps body from wrapping.
  if (!is_line_record_file(data)) return damaged_record(RECORD_FOREIGN);
  if (data.size() < LINE_RECORD_HEADER_SIZE + LINE_RECORD_CHECKSUM_SIZE)
    return damaged_record(RECORD_CUT_SHORT);
  if (get_u16(data.data() + 4) != LINE_RECORD_VERSION || get_u16(data.data() + 6) != 0)
    return damaged_record(RECORD_FOREIGN);
  const std::size_t body = data.size() - LINE_RECORD_CHECKSUM_SIZE;
  if (checksum == RecordChecksum::check &&
      get_u32(data.data() + body) != checksum_of(data.data(), body))
    return damaged_record(RECORD_BAD_CHECKSUM);
  const std::size_t count = get_u32(data.data() + 8);
  if (count > LINE_RECORD_MAX_LINES) return damaged_record(RECORD_BAD_FIELD);
  // Each line takes at least its fixed bytes and one of path: a count that
  // the file cannot hold reserves nothing.
  const std::size_t room = (body - LINE_RECORD_HEADER_SIZE) / (LINE_FIXED_SIZE + 1);
  // This is only a lower bound. A 77-byte file has 61 bytes of lines, and 61 / 25 allows a count
  // of 2 even if one line fills them; the reader then finds the second missing.
  if (count > room) return damaged_record(RECORD_CUT_SHORT);

  Reader reader(data.subspan(LINE_RECORD_HEADER_SIZE, body - LINE_RECORD_HEADER_SIZE));
  for (std::size_t i = 0; i < count; ++i) {
    LineRecordView line;
    line.path = reader.text(reader.u8());
    line.name = reader.text(reader.u8());
    line.long_name = reader.text(reader.u16());
    line.size = reader.u64();
    line.modified = static_cast<std::int64_t>(reader.u64());
    const unsigned origin = reader.u8();
    line.keep_tags = reader.u8();
    line.dat = reader.text(reader.u16());
    // One test covers the whole line, since a failed length reads as 0 and the text after it as
    // empty. It must come before the fields are judged, or a cut line would be reported as a bad
    // field.
    if (!reader.ok()) return damaged_record(RECORD_CUT_SHORT);
    line.origin = static_cast<NameOrigin>(origin);
    if (origin > static_cast<unsigned>(NameOrigin::dat) || !fits_line_record(line))
      return damaged_record(RECORD_BAD_FIELD);
    take(line, count);
  }
  if (!reader.at_end()) return damaged_record(RECORD_BAD_FIELD);
  return {};
}

}  // namespace

Status check_line_record(std::span<const std::uint8_t> data) {
  return decode_line_record(data, RecordChecksum::check, [](const LineRecordView&, std::size_t) {});
}

Result<std::vector<LineRecordView>> read_line_record_views(std::span<const std::uint8_t> data,
                                                           RecordChecksum checksum) {
  std::vector<LineRecordView> lines;
  const Status read =
      decode_line_record(data, checksum, [&](const LineRecordView& line, std::size_t count) {
        // By the first call the count has been held against the file's size, so a false count
        // cannot reserve more than the file has room for.
        if (lines.empty()) lines.reserve(count);
        lines.push_back(line);
      });
  if (!read) return read;
  return lines;
}

Result<std::vector<LineRecord>> read_line_record(std::span<const std::uint8_t> data) {
  Result<std::vector<LineRecordView>> views = read_line_record_views(data);
  if (!views) return views.status();
  std::vector<LineRecord> lines;
  lines.reserve(views->size());
  for (const LineRecordView& line : *views) lines.push_back(owned(line));
  return lines;
}

}  // namespace quorbel
