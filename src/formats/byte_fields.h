// Fields of the launcher's files, read at an offset of a byte span that the
// caller has checked to be long enough.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/little_endian.h"

namespace quorbel {

// Unsigned little-endian integers.
inline unsigned read_u16(std::span<const std::uint8_t> data, std::size_t offset) {
  return get_u16(data.data() + offset);
}

// A fixed-size text field up to its first zero byte.
inline std::string read_text_field(std::span<const std::uint8_t> data, std::size_t offset,
                                   std::size_t size) {
  const auto field = data.subspan(offset, size);
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

}  // namespace quorbel
