#include "common/flat_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorbel {
namespace {

TEST(FlatIndex, KeysOfOneHashAreToldApartByTheirItems) {
  // Every key under one hash, the last slot's: each probe wraps to the start.
  const std::vector<std::string> keys = {"a", "b", "a", "c", "e"};
  FlatIndex index(keys.size());
  const std::uint64_t hash = UINT64_MAX;
  const auto same_as = [&](const std::string& key) {
    return [&keys, key](std::size_t item) { return keys[item] == key; };
  };
  for (std::size_t i = 0; i < 4; ++i) index.claim(hash, i, same_as(keys[i]));
  EXPECT_EQ(index.claim(hash, 9, same_as("b")), 1u);  // the item held, not the one offered
  EXPECT_EQ(index.claim(hash, 4, same_as("e")), 4u);
  EXPECT_EQ(index.find(hash, same_as("a")), 0u);  // the first claimed
  EXPECT_EQ(index.find(hash, same_as("b")), 1u);
  EXPECT_EQ(index.find(hash, same_as("c")), 3u);
  EXPECT_EQ(index.find(hash, same_as("e")), 4u);
  EXPECT_EQ(index.find(hash, same_as("d")), std::nullopt);
  EXPECT_EQ(index.find(flat_hash("a"), same_as("a")), std::nullopt);
}

TEST(FlatIndex, TheHashTakesEveryByteAndTheExtra) {
  EXPECT_NE(flat_hash("KONAMI~1"), flat_hash("KONAMI~2"));
  EXPECT_NE(flat_hash("KONAMI~1", 1), flat_hash("KONAMI~1", 2));
  EXPECT_NE(flat_hash(""), flat_hash(std::string_view("\0", 1)));
  EXPECT_EQ(flat_hash("ROMS\\A.ROM"), flat_hash(std::string("ROMS\\A.ROM")));
}

}  // namespace
}  // namespace quorbel
