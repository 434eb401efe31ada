// A ReadHandle over bytes in memory that keeps a log of what was asked of
// it, for readers that must ask each byte once and nothing past the end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/file_system.h"

namespace quorbel::testing {

struct ReadLog {
  struct Read {
    std::int64_t offset;
    int length;
    friend bool operator==(const Read&, const Read&) = default;
  };
  std::vector<Read> reads;
  bool outside = false;  // a read reached past the last byte
};

class BytesReadHandle : public ReadHandle {
 public:
  // log, when given, must outlive the handle.
  explicit BytesReadHandle(std::vector<std::uint8_t> bytes, ReadLog* log = nullptr)
      : bytes_(std::move(bytes)), log_(log) {}

  Result<int> read_at(std::int64_t offset, void* buffer, int length) override {
    if (log_ != nullptr) {
      log_->reads.push_back({offset, length});
      if (offset < 0 || length < 0 ||
          static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) > bytes_.size())
        log_->outside = true;
    }
    if (offset < 0 || length < 0) return Status(Fault::unreadable);
    if (static_cast<std::uint64_t>(offset) >= bytes_.size()) return 0;
    const std::size_t n = std::min(bytes_.size() - static_cast<std::size_t>(offset),
                                   static_cast<std::size_t>(length));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return static_cast<int>(n);
  }
  Result<std::int64_t> size() override { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
  ReadLog* log_;
};

}  // namespace quorbel::testing
