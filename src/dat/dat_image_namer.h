// The scan's content namer for DAT files: an image that a run adds to the
// list (its 8.3 path not among those the old list keeps) and whose size some
// rom has is read once; its CRC32 (zlib) finds the roms that may name it, and
// only where one of those gives a SHA-1 is the image's SHA-1 computed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dat/dat_names.h"
#include "platform/sha1.h"
#include "scan/rom_scan.h"

namespace quorbel {

class DatImageNamer : public ContentNamer {
 public:
  // kept_paths: the 8.3 paths (upper case) whose names the old list gives.
  DatImageNamer(const DatNames& names, std::vector<std::string> kept_paths);
  bool wants(std::string_view short_path, std::uint64_t size) override;
  void begin(bool whole_at_end) override;
  void take(std::span<const std::uint8_t> bytes) override;
  // The title of the first rom that matches, and its DAT's file name.
  ContentName name(std::span<const std::uint8_t> whole) override;

 private:
  const DatNames& names_;
  std::vector<std::string> kept_paths_;  // sorted
  std::uint64_t size_ = 0;
  std::uint32_t crc_ = 0;
  // Along the reading, for an image that does not come whole at the end and
  // whose size a rom with a SHA-1 has.
  std::optional<Sha1> sha1_;
};

}  // namespace quorbel
