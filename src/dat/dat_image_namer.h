// The scan's content namer for DAT files: an image that a run adds to the
// list (its 8.3 path not among those the old list keeps) and whose size some
// rom has is read once; its CRC32 (zlib), and its SHA-1 where a rom of that
// size gives one, find the rom whose game names it.
#pragma once

#include <memory>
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
  void begin() override;
  void take(std::span<const std::uint8_t> bytes) override;
  std::string name() override;
  // Images named so far.
  int named_count() const { return named_; }

 private:
  const DatNames& names_;
  std::vector<std::string> kept_paths_;  // sorted
  std::uint64_t size_ = 0;
  std::uint32_t crc_ = 0;
  std::unique_ptr<Sha1> sha1_;  // only where a rom of the size gives one
  int named_ = 0;
};

}  // namespace quorbel
