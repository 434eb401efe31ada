#include "scan/rom_signature.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <span>

namespace quorbel {

namespace {

constexpr std::int64_t FIXED_LATER_OFFSETS[] = {16384, 32768};
constexpr std::uint64_t SMALL_IMAGE_LIMIT = 32768;
constexpr std::uint64_t SIGNATURE_SEARCH_LIMIT = SIGNATURE_SEARCH_BYTES;
constexpr std::uint8_t SIGNATURE[] = {'A', 'B'};

// The unit in which the system reads a file.
constexpr std::int64_t PAGE = 4096;
// A request costs a card in a USB reader about 1/1500 s, the time of 13 KB at
// 20 MB/s: reading up to three pages more is cheaper than a second request.
constexpr std::int64_t MAX_JOINED_GAP = 3 * PAGE;

// Each fixed place is a boundary too, and an image too small for the search
// has the first alone: the search covers the fixed places of its image.
// Every later place starts a page.
static_assert(FIXED_LATER_OFFSETS[0] % SIGNATURE_STEP == 0 &&
              FIXED_LATER_OFFSETS[1] % SIGNATURE_STEP == 0 &&
              FIXED_LATER_OFFSETS[1] <= static_cast<std::int64_t>(SMALL_IMAGE_LIMIT) &&
              FIXED_LATER_OFFSETS[1] + 2 > static_cast<std::int64_t>(SMALL_IMAGE_LIMIT) &&
              SIGNATURE_STEP % PAGE == 0);

// How many of the later places are the fixed ones: they come first.
std::size_t fixed_place_count(std::uint64_t size) {
  return static_cast<std::size_t>(std::count_if(
      std::begin(FIXED_LATER_OFFSETS), std::end(FIXED_LATER_OFFSETS),
      [&](std::int64_t offset) { return size >= static_cast<std::uint64_t>(offset) + 2; }));
}

// Every boundary of the first MiB but its start, ascending.
constexpr auto BOUNDARIES = [] {
  std::array<std::int64_t, SIGNATURE_SEARCH_BYTES / SIGNATURE_STEP - 1> all{};
  for (std::size_t i = 0; i < all.size(); ++i)
    all[i] = static_cast<std::int64_t>(i + 1) * SIGNATURE_STEP;
  return all;
}();

// The boundaries of the search of an image of that size (none for a small
// one): where two bytes fit in its first MiB.
std::span<const std::int64_t> boundaries(std::uint64_t size) {
  if (size <= SMALL_IMAGE_LIMIT) return {};
  const auto length = static_cast<std::int64_t>(std::min(size, SIGNATURE_SEARCH_LIMIT));
  return std::span(BOUNDARIES).first(static_cast<std::size_t>((length - 2) / SIGNATURE_STEP));
}

// The pages of the later places, which join into one range: the pages of two
// neighbouring boundaries have one page between them; a small image has one
// fixed place, one page.
static_assert(SIGNATURE_STEP - PAGE <= MAX_JOINED_GAP);
std::optional<ByteRange> later_pages(std::uint64_t size) {
  const std::span<const std::int64_t> all = boundaries(size);
  if (!all.empty()) return ByteRange{all.front(), all.back() + PAGE - all.front()};
  if (fixed_place_count(size) == 0) return std::nullopt;
  return ByteRange{FIXED_LATER_OFFSETS[0], PAGE};
}

// The test's reads in their order: offset 0 (where two bytes fit), each
// fixed place, and the boundary search, read through one open file; what
// kept any place from being read. A place is read once: the search passes
// over a fixed place whose read worked.
class SignatureReads {
 public:
  explicit SignatureReads(std::uint64_t size)
      : size_(size),
        fixed_(fixed_place_count(size)),
        last_read_(fixed_ + (size > SMALL_IMAGE_LIMIT ? 1 : 0)) {}

  // Whether the read-th read is one of the test's (0: offset 0, then the
  // fixed places, then the boundary search).
  bool has(std::size_t read) const { return read == 0 ? size_ >= 2 : read <= last_read_; }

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
  // Reads until one finds "AB"; whether one did.
  bool run(ReadHandle& file, std::size_t read) {
    file.no_read_ahead();
    // The later reads are far apart: each would be a request of its own, so
    // their pages are asked for at once, as soon as the file is open. A
    // single page is one request anyway: the read itself asks for it.
    bool asked = false;
    for (; has(read); ++read) {
      if (read > 0 && !asked) {
        const std::optional<ByteRange> pages = later_pages(size_);
        if (pages && pages->length > PAGE) file.will_read(pages->offset, pages->length);
        asked = true;
      }
      if (read <= fixed_ ? found_at_place(file, read) : found_at_boundary(file)) return true;
    }
    return false;
  }

  // Offset 0 or a fixed place.
  bool found_at_place(ReadHandle& file, std::size_t read) {
    const std::int64_t offset = read == 0 ? 0 : FIXED_LATER_OFFSETS[read - 1];
    const BytesFound found = file.find_bytes({&offset, 1}, SIGNATURE);
    if (!found.failure.ok())
      failed(found.failure.os_error());
    else if (read > 0)
      fixed_read_[read - 1] = true;
    return found.index == 0;
  }

  // The boundaries in their order, but the fixed places read already.
  bool found_at_boundary(ReadHandle& file) {
    const std::span<const std::int64_t> all = boundaries(size_);
    std::size_t from = 0;
    auto found_before = [&](std::size_t end) {
      const BytesFound found = file.find_bytes(all.subspan(from, end - from), SIGNATURE);
      if (!found.failure.ok()) failed(found.failure.os_error());
      return found.index < end - from;
    };
    for (std::size_t i = 0; i < fixed_; ++i) {
      if (!fixed_read_[i]) continue;
      const auto at = static_cast<std::size_t>(FIXED_LATER_OFFSETS[i] / SIGNATURE_STEP - 1);
      if (found_before(at)) return true;
      from = at + 1;
    }
    return found_before(all.size());
  }

  std::uint64_t size_;
  std::size_t fixed_;
  std::size_t last_read_;
  bool fixed_read_[std::size(FIXED_LATER_OFFSETS)] = {};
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
  for (const std::int64_t boundary : boundaries(size)) places.push_back(boundary);
  return places;
}

SignatureRanges signature_read_ranges(std::uint64_t size) {
  SignatureRanges ranges;
  if (const std::optional<ByteRange> pages = later_pages(size)) ranges.push_back(*pages);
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
  SignatureReads reads(size);
  // A file that cannot be opened is tried again at the next read, as if
  // every read opened it anew; the boundary search stands for one read of
  // the first MiB, so it makes one try.
  for (std::size_t read = size >= 2 ? 0 : 1; reads.has(read); ++read) {
    const Status open = reads.open_and_run(folder, name, read);
    if (reads.opened()) return reads.found() ? SignatureCheck(Signature::found) : reads.missing();
    reads.failed(open.os_error());
  }
  return reads.missing();
}

}  // namespace quorbel
