/*
 * Computes SHA-1 over bytes fed through successive update calls; finish writes out the digest and
 * resets the nettle context, ready for a new message.
 */
#include <nettle/sha1.h>

#include "platform/sha1.h"

namespace quorbel {

struct Sha1::State {
  sha1_ctx context;
};

Sha1::Sha1() : state_(std::make_unique<State>()) { sha1_init(&state_->context); }
Sha1::~Sha1() = default;

void Sha1::update(std::span<const std::uint8_t> bytes) {
  sha1_update(&state_->context, bytes.size(), bytes.data());
}

Sha1Digest Sha1::finish() {
  Sha1Digest digest{};
  sha1_digest(&state_->context, digest.size(), digest.data());
  return digest;
}

}  // namespace quorbel
