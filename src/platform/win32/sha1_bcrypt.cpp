// SHA-1 through CNG. A provider or hash that cannot be had is out of memory
// in all but name: CNG's SHA-1 is part of every Windows this runs on.
#include <windows.h>
#include <bcrypt.h>

#include "common/alloc.h"
#include "platform/sha1.h"

namespace quorbel {

struct Sha1::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~State() {
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

Sha1::Sha1() : state_(std::make_unique<State>()) {
  if (BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0) < 0 ||
      BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0) < 0)
    out_of_memory();
}

Sha1::~Sha1() = default;

void Sha1::update(std::span<const std::uint8_t> bytes) {
  // CNG takes at most 4 GiB a call.
  constexpr std::size_t MAX_CALL = 1u << 30;
  while (!bytes.empty()) {
    const std::size_t part = bytes.size() < MAX_CALL ? bytes.size() : MAX_CALL;
    BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(part), 0);
    bytes = bytes.subspan(part);
  }
}

Sha1Digest Sha1::finish() {
  Sha1Digest digest{};
  BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  return digest;
}

}  // namespace quorbel
