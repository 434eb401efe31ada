// SHA-1 of a stream of bytes, from the system's or a well-kept library
// (Nettle; on Windows the system's CNG).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace quorbel {

using Sha1Digest = std::array<std::uint8_t, 20>;

class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;
  void update(std::span<const std::uint8_t> bytes);
  // The digest of every byte given so far; the object is then spent.
  Sha1Digest finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quorbel
