/*
 * Splits one fuzz input into flags, list and favourites and joins them again in the same layout;
 * the split parts are views, so the input must outlive them.
 */
#include "merge_input.h"

#include <algorithm>

namespace quorbel::fuzz {

MergeInput split_merge_input(std::span<const std::uint8_t> data) {
  MergeInput input;
  if (data.empty()) return input;
  input.flags = data[0];
  std::size_t list_size = 0;
  // Bytes 0x2C, 0x01 give 0x2C + 0x01 * 256 = 300.
  if (data.size() >= 3) list_size = data[1] | (static_cast<std::size_t>(data[2]) << 8);
  std::span<const std::uint8_t> rest = data.subspan(std::min<std::size_t>(3, data.size()));
  // A length beyond the remaining bytes is cut to them, which leaves the favourites empty.
  list_size = std::min(list_size, rest.size());
  input.list = rest.first(list_size);
  input.favourites = rest.subspan(list_size);
  return input;
}

std::vector<std::uint8_t> join_merge_input(std::uint8_t flags, std::span<const std::uint8_t> list,
                                           std::span<const std::uint8_t> favourites) {
  std::vector<std::uint8_t> out;
  out.reserve(3 + list.size() + favourites.size());
  out.push_back(flags);
  out.push_back(static_cast<std::uint8_t>(list.size() & 0xFF));
  out.push_back(static_cast<std::uint8_t>((list.size() >> 8) & 0xFF));
  out.insert(out.end(), list.begin(), list.end());
  out.insert(out.end(), favourites.begin(), favourites.end());
  return out;
}

}  // namespace quorbel::fuzz
