/*
 * Checks the digests of no bytes, of a short text in one piece and of a longer text fed in pieces,
 * each as lower-case hex against a known value.
 */
#include "platform/sha1.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorbel {
namespace {

std::string hex(const Sha1Digest& digest) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : digest) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Sha1, GivesTheStandardDigestsInOnePieceOrMany) {
  EXPECT_EQ(hex(Sha1().finish()), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  Sha1 whole;
  whole.update(bytes_of("abc"));
  EXPECT_EQ(hex(whole.finish()), "a9993e364706816aba3e25717850c26c9cd0d89d");
  const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  Sha1 parts;
  // The 56 bytes go in as eight pieces of 7. With the padding byte and the eight-byte length they
  // need 65 bytes, so the hash must run over a second 64-byte block.
  for (std::size_t at = 0; at < text.size(); at += 7)
    parts.update(bytes_of(std::string_view(text).substr(at, 7)));
  EXPECT_EQ(hex(parts.finish()), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

}  // namespace
}  // namespace quorbel
