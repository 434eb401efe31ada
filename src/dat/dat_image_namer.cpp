/*
 * Names an image by looking up its size and checksums among the DATs' roms. The size accepted by
 * wants is kept for the later steps, so each image must go through wants, begin, take and name in
 * that order, and images cannot be interleaved.
 */
#include "dat/dat_image_namer.h"

#include <zlib.h>

#include <algorithm>

namespace quorbel {

DatImageNamer::DatImageNamer(const DatNames& names, std::vector<std::string> kept_paths)
    : names_(names), kept_paths_(std::move(kept_paths)) {
  std::sort(kept_paths_.begin(), kept_paths_.end());
}

bool DatImageNamer::wants(std::string_view short_path, std::uint64_t size) {
  if (!names_.has_size(size) ||
      std::binary_search(kept_paths_.begin(), kept_paths_.end(), short_path))
    return false;
  size_ = size;
  return true;
}

void DatImageNamer::begin(bool whole_at_end) {
  crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  sha1_.reset();
  // An image that comes whole at the end can be hashed in name, if a match asks for it; otherwise
  // the hash has to run along with the chunks.
  if (!whole_at_end && names_.gives_sha1(size_)) sha1_.emplace();
}

void DatImageNamer::take(std::span<const std::uint8_t> bytes) {
  // zlib takes a uInt at a time; the scan's chunks are far smaller.
  crc_ = static_cast<std::uint32_t>(crc32(crc_, bytes.data(), static_cast<uInt>(bytes.size())));
  if (sha1_) sha1_->update(bytes);
}

ContentName DatImageNamer::name(std::span<const std::uint8_t> whole) {
  const DatRom* rom = names_.match(size_, crc_, [&] {
    if (sha1_) return sha1_->finish();
    Sha1 sha1;
    sha1.update(whole);
    return sha1.finish();
  });
  sha1_.reset();
  if (rom == nullptr) return {};
  return {names_.title_of(*rom), names_.dat_of(*rom)};
}

}  // namespace quorbel
