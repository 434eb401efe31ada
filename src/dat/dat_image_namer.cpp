/*
 * Finds the DAT name of one image at a time from its content. The calls depend on each other:
 * wants keeps the size, begin resets the hashes for it, take feeds each chunk in order, and name
 * finishes the hashes and looks up the rom.
 */
#include "dat/dat_image_namer.h"

#include <zlib.h>

#include <algorithm>

namespace quorbel {

DatImageNamer::DatImageNamer(const DatNames& names, std::vector<std::string> kept_paths)
    : names_(names), kept_paths_(std::move(kept_paths)) {
  // wants searches this list by halves, which needs it sorted.
  std::sort(kept_paths_.begin(), kept_paths_.end());
}

bool DatImageNamer::wants(std::string_view short_path, std::uint64_t size) {
  if (!names_.has_size(size) ||
      std::binary_search(kept_paths_.begin(), kept_paths_.end(), short_path))
    return false;
  size_ = size;
  return true;
}

void DatImageNamer::begin() {
  crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  sha1_ = names_.gives_sha1(size_) ? std::make_unique<Sha1>() : nullptr;
}

void DatImageNamer::take(std::span<const std::uint8_t> bytes) {
  // zlib takes a uInt at a time; the scan's chunks are far smaller.
  crc_ = static_cast<std::uint32_t>(
      crc32(crc_, bytes.data(), static_cast<uInt>(bytes.size())));
  if (sha1_) sha1_->update(bytes);
}

std::string DatImageNamer::name() {
  std::optional<Sha1Digest> digest;
  if (sha1_) digest = sha1_->finish();
  sha1_.reset();
  const DatRom* rom = names_.match(size_, crc_, digest ? &*digest : nullptr);
  if (rom == nullptr) return {};
  std::string name = dat_display_name(*rom);
  // A title with nothing left to show gives an empty name and is not counted.
  if (!name.empty()) ++named_;
  return name;
}

}  // namespace quorbel
