// The unsigned little-endian integers of the launcher's files and of the
// record beside them.
#pragma once

#include <cstdint>

namespace quorbel {

// Only the low 16 bits are kept: 0x12345 is stored as the bytes 45 23.
inline void put_u16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put_u32(std::uint8_t* at, std::uint32_t value) {
  put_u16(at, value & 0xFFFF);
  put_u16(at + 2, value >> 16);
}

// Built byte by byte, so neither the alignment of `at` nor the machine's byte order matters.
inline unsigned get_u16(const std::uint8_t* at) {
  return static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1]) << 8;
}

inline unsigned get_u32(const std::uint8_t* at) { return get_u16(at) | get_u16(at + 2) << 16; }

inline void put_u64(std::uint8_t* at, std::uint64_t value) {
  put_u32(at, static_cast<std::uint32_t>(value));
  put_u32(at + 4, static_cast<std::uint32_t>(value >> 32));
}

// The upper half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
inline std::uint64_t get_u64(const std::uint8_t* at) {
  return get_u32(at) | static_cast<std::uint64_t>(get_u32(at + 4)) << 32;
}

}  // namespace quorbel
