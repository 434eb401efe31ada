#include "scan/rom_signature.h"

#include <algorithm>
#include <iterator>
#include <optional>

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

// How many of the later places are the fixed ones: they come first.
std::size_t fixed_place_count(std::uint64_t size) {
  return static_cast<std::size_t>(std::count_if(
      std::begin(FIXED_LATER_OFFSETS), std::end(FIXED_LATER_OFFSETS),
      [&](std::int64_t offset) { return size >= static_cast<std::uint64_t>(offset) + 2; }));
}

// signature_read_ranges of an image of that size, from its later places.
SignatureRanges read_ranges(const SignaturePlaces& places, std::uint64_t size) {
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

// The test's reads in their order: offset 0 (where two bytes fit) and the
// later places, read through one open file; what kept any of them from being
// read.
class SignatureReads {
 public:
  explicit SignatureReads(std::uint64_t size) : size_(size) {}

  // Whether the read-th read is one of the test's (0: offset 0, k: the k-th
  // later place).
  bool has(std::size_t read) { return read == 0 ? size_ >= 2 : read <= places().size(); }

  // One open of the file for the reads from the read-th on; why it could not
  // be opened, or ok.
  Status open_and_run(FolderHandle& folder, std::string_view name, std::size_t read) {
    return folder.read_shared(name, [this, read](ReadHandle& file) {
      opened_ = true;
      found_ = run(file, read);
    });
  }
  bool opened() const { return opened_; }
  bool found() const { return found_; }

  void failed(OsError error) {
    failed_ = true;
    if (error != 0) error_ = error;
  }
  // Not found, with what kept places from being read.
  SignatureCheck missing() const {
    if (failed_) return Status(Fault::unreadable, {}, error_);
    return Signature::none;
  }

 private:
  // Made when a read after offset 0 first needs them: most images pass there.
  const SignaturePlaces& places() {
    if (!places_) places_.emplace(later_signature_places(size_));
    return *places_;
  }

  // Reads until one finds "AB"; whether one did.
  bool run(ReadHandle& file, std::size_t read) {
    file.no_read_ahead();
    // The later reads are far apart: each would be a request of its own, so
    // their pages are asked for at once, as soon as the file is open. A
    // single page is one request anyway: the read itself asks for it.
    bool asked = false;
    for (; has(read); ++read) {
      if (read > 0 && !asked) {
        for (const ByteRange& range : read_ranges(places(), size_))
          if (range.length > PAGE) file.will_read(range.offset, range.length);
        asked = true;
      }
      if (has_signature_at(file, read == 0 ? 0 : places()[read - 1])) return true;
    }
    return false;
  }

  bool has_signature_at(ReadHandle& file, std::int64_t offset) {
    std::uint8_t two[2];
    const Result<int> got = file.read_at(offset, two, 2);
    if (!got) failed(got.status().os_error());
    return got && *got == 2 && two[0] == 'A' && two[1] == 'B';
  }

  std::uint64_t size_;
  std::optional<SignaturePlaces> places_;
  bool opened_ = false;
  bool found_ = false;
  bool failed_ = false;
  OsError error_ = 0;
};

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
  return read_ranges(later_signature_places(size), size);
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
  SignatureReads reads(size);
  const std::size_t fixed = fixed_place_count(size);
  // A file that cannot be opened is tried again at the next read, as if
  // every read opened it anew; the boundary search stands for one read of
  // the first MiB, so it makes one try.
  for (std::size_t read = size >= 2 ? 0 : 1; reads.has(read); ++read) {
    const Status open = reads.open_and_run(folder, name, read);
    if (reads.opened()) return reads.found() ? SignatureCheck(Signature::found) : reads.missing();
    reads.failed(open.os_error());
    if (read > fixed) break;
  }
  return reads.missing();
}

}  // namespace quorbel
