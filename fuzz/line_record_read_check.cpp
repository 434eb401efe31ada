/*
 * Reads the input as a line record and tests both outcomes: a refusal must be of the damaged kind
 * with one of four known details, and lines that are accepted must fit the encoder and encode back
 * to exactly the input bytes.
 */
#include <string>
#include <string_view>

#include "checks.h"
#include "formats/line_record_format.h"

namespace quorbel::fuzz {

std::string check_line_record_read(std::span<const std::uint8_t> data) {
  const auto read = read_line_record_views(data);
  if (!read.ok()) {
    const Status& status = read.status();
    const std::string_view detail = status.detail();
    if (status.fault() != Fault::damaged) return "a refusal that is not damaged";
    if (detail != RECORD_FOREIGN && detail != RECORD_CUT_SHORT && detail != RECORD_BAD_CHECKSUM &&
        detail != RECORD_BAD_FIELD)
      return "a refusal without one of the format's details: " + std::string(detail);
    return {};
  }
  for (const LineRecordView& line : *read)
    if (!fits_line_record(line)) return "a line read that the encoder would leave out";
  // The format has one spelling of each record: what was read encodes to it.
  const ByteBuffer again = encode_line_record(std::span<const LineRecordView>(*read));
  // The sizes are compared first, because std::equal reads as many bytes from the second buffer as
  // the input has.
  if (again.size() != data.size() || !std::equal(data.begin(), data.end(), again.data()))
    return "the lines read do not encode to the bytes they were read from";
  return {};
}

}  // namespace quorbel::fuzz
