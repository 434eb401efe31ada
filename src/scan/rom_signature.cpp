#include "scan/rom_signature.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace quorbel {

namespace {

constexpr std::int64_t FIXED_LATER_OFFSETS[] = {16384, 32768};
constexpr std::uint64_t SMALL_IMAGE_LIMIT = 32768;
constexpr std::uint64_t SIGNATURE_SEARCH_LIMIT = SIGNATURE_SEARCH_BYTES;

// The unit in which the system reads a file.
constexpr std::int64_t PAGE = 4096;
// A request costs a card in a USB reader about 1/1500 s, the time of 13 KB at
// 20 MB/s: reading up to three pages more is cheaper than a second request.
constexpr std::int64_t MAX_JOINED_GAP = 3 * PAGE;

// Reads through one handle, opened at the first read; a failed open is tried
// again at the next read, as if every read opened the file anew.
class SignatureReader {
 public:
  SignatureReader(FolderHandle& folder, std::string_view name) : folder_(folder), name_(name) {}
  // Whether the file is open, after one more try when it is not.
  bool open() {
    if (!file_) {
      Result<std::unique_ptr<ReadHandle>> opened = folder_.open_shared_read(name_);
      if (opened) {
        file_ = std::move(*opened);
        file_->no_read_ahead();
      } else {
        failed(opened.status().os_error());
      }
    }
    return file_ != nullptr;
  }
  bool is_open() const { return file_ != nullptr; }
  int read(std::int64_t offset, void* buffer, int length) {
    if (!open()) return -1;
    const Result<int> got = file_->read_at(offset, buffer, length);
    if (!got) {
      failed(got.status().os_error());
      return -1;
    }
    return *got;
  }
  // Not found, with what kept places from being read.
  SignatureCheck missing() const {
    if (failed_) return Status(Fault::unreadable, {}, error_);
    return Signature::none;
  }
  void will_read(const ByteRange& range) { file_->will_read(range.offset, range.length); }

 private:
  void failed(OsError error) {
    failed_ = true;
    if (error != 0) error_ = error;
  }

  FolderHandle& folder_;
  std::string_view name_;
  std::unique_ptr<ReadHandle> file_;
  bool failed_ = false;
  OsError error_ = 0;
};

bool has_signature_at(SignatureReader& file, std::int64_t offset) {
  std::uint8_t two[2];
  return file.read(offset, two, 2) == 2 && two[0] == 'A' && two[1] == 'B';
}

// How many of the later places are the fixed ones: they come first.
std::size_t fixed_place_count(std::uint64_t size) {
  return static_cast<std::size_t>(std::count_if(
      std::begin(FIXED_LATER_OFFSETS), std::end(FIXED_LATER_OFFSETS),
      [&](std::int64_t offset) { return size >= static_cast<std::uint64_t>(offset) + 2; }));
}

}  // namespace

SignaturePlaces later_signature_places(std::uint64_t size) {
  SignaturePlaces places;
  for (const std::int64_t offset : FIXED_LATER_OFFSETS)
    if (size >= static_cast<std::uint64_t>(offset) + 2) places.push_back(offset);
  if (size <= SMALL_IMAGE_LIMIT) return places;
  const auto length = static_cast<std::int64_t>(std::min(size, SIGNATURE_SEARCH_LIMIT));
  for (std::int64_t p = SIGNATURE_STEP; p + 2 <= length; p += SIGNATURE_STEP) places.push_back(p);
  return places;
}

SignatureRanges signature_read_ranges(std::uint64_t size) {
  const SignaturePlaces places = later_signature_places(size);
  // The fixed places and the boundaries each ascend: merged, so do their
  // pages, and a page met again is the one just before.
  const auto boundaries = places.begin() + static_cast<std::ptrdiff_t>(fixed_place_count(size));
  SignaturePlaces ascending;
  std::merge(places.begin(), boundaries, boundaries, places.end(), std::back_inserter(ascending));
  SignatureRanges ranges;
  std::int64_t last_page = -1;
  auto add_page = [&](std::int64_t page) {
    if (page == last_page) return;
    last_page = page;
    if (!ranges.empty() && page - (ranges.back().offset + ranges.back().length) <= MAX_JOINED_GAP)
      ranges.back().length = page + PAGE - ranges.back().offset;
    else
      ranges.push_back({page, PAGE});
  };
  for (const std::int64_t place : ascending) {
    add_page(place / PAGE * PAGE);
    add_page((place + 1) / PAGE * PAGE);  // the second byte may start the next page
  }
  return ranges;
}

Signature signature_in(std::span<const std::uint8_t> first_bytes, std::uint64_t size) {
  auto at = [&](std::int64_t offset) {
    const auto p = static_cast<std::size_t>(offset);
    return p + 2 <= first_bytes.size() && first_bytes[p] == 'A' && first_bytes[p + 1] == 'B';
  };
  const SignaturePlaces places = later_signature_places(size);
  return at(0) || std::any_of(places.begin(), places.end(), at) ? Signature::found
                                                                : Signature::none;
}

SignatureCheck check_signature(FolderHandle& folder, std::string_view name, std::uint64_t size) {
  SignatureReader file(folder, name);
  if (size >= 2 && has_signature_at(file, 0)) return Signature::found;
  const SignaturePlaces places = later_signature_places(size);
  // The later reads are far apart: each would be a request of its own, so
  // their pages are asked for at once, as soon as the file is open.
  bool asked = false;
  auto ask_for_pages = [&] {
    if (asked || !file.is_open()) return;
    // A single page is one request anyway: the read itself asks for it.
    for (const ByteRange& range : signature_read_ranges(size))
      if (range.length > PAGE) file.will_read(range);
    asked = true;
  };
  const std::size_t fixed = fixed_place_count(size);
  for (std::size_t i = 0; i < places.size(); ++i) {
    // The boundary search stands for one read of the first MiB, so it makes
    // one try to open the file; each fixed place is a read of its own.
    if (i == fixed && !file.open()) return file.missing();
    ask_for_pages();
    if (has_signature_at(file, places[i])) return Signature::found;
  }
  return file.missing();
}

}  // namespace quorbel
