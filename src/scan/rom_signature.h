// The launcher's "AB" signature test on one image, with its reads made for a
// card in a USB reader, where every request costs about as much as 13 KB of
// transfer: the system reads no more than is asked (no read-ahead), so an
// image that passes at offset 0 costs one small request, and an image that
// fails there has the pages of its later reads asked for first, neighbours
// joined into as few requests as pay.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace quorbel {

struct ByteRange {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// How many of an image's first bytes the signature test can look at.
inline constexpr std::uint64_t SIGNATURE_SEARCH_BYTES = 1048576;
// The distance between two boundaries of the search.
inline constexpr std::int64_t SIGNATURE_STEP = 8192;
// The two fixed places, then every boundary of the first MiB but its start.
inline constexpr std::size_t MAX_SIGNATURE_PLACES = 2 + SIGNATURE_SEARCH_BYTES / SIGNATURE_STEP - 1;

// Up to N values kept in place: the test runs for every image that fails at
// offset 0, and allocates nothing for it.
template <typename T, std::size_t N>
class BoundedList {
 public:
  using value_type = T;
  using iterator = const T*;
  using const_iterator = const T*;

  // The callers know their bound: more than N values is a fault of theirs.
  void push_back(const T& value) { items_[size_++] = value; }
  T& back() { return items_[size_ - 1]; }
  const T& back() const { return items_[size_ - 1]; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  friend bool operator==(const BoundedList& list, const std::vector<T>& values) {
    return std::equal(list.begin(), list.end(), values.begin(), values.end());
  }

 private:
  std::array<T, N> items_;
  std::size_t size_ = 0;
};

using SignaturePlaces = BoundedList<std::int64_t, MAX_SIGNATURE_PLACES>;
// The places' pages lie close enough to join into one range.
using SignatureRanges = BoundedList<ByteRange, 1>;

// Where the test looks after offset 0, in its order: 16384 and 32768 where
// two bytes fit, then for an image over 32768 bytes every 8 KiB boundary of
// its first MiB.
SignaturePlaces later_signature_places(std::uint64_t size);

// The pages of those places in ascending order, joined into one range where
// the pages between two of them are few enough to cost less than a request.
SignatureRanges signature_read_ranges(std::uint64_t size);

// Whether "AB" stands at one of the places.
enum class Signature { found, none };

// What the test found out about one image; or, when "AB" stands at none of
// the places and a place could not be read (the image could not be opened
// or a read failed), Fault::unreadable with the system's reason where it
// gave one: the image is there, but its signature is unknown.
using SignatureCheck = Result<Signature>;

// The test on the image of that size and name in the folder. A place that
// cannot be read holds no signature, and says so.
SignatureCheck check_signature(FolderHandle& folder, std::string_view name, std::uint64_t size);

// The same test on the image's first bytes, read already: its first MiB, or
// all of it when smaller (fewer when the read fell short).
Signature signature_in(std::span<const std::uint8_t> first_bytes, std::uint64_t size);

}  // namespace quorbel
