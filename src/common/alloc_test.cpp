/*
 * Covers the size 0 cases of checked_realloc and ByteBuffer, where a block exists although no
 * bytes were asked for, and the zero filling.
 */
#include "common/alloc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace quorbel {
namespace {

// Frees with std::free because the blocks come from realloc.
struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};

TEST(CheckedRealloc, ZeroBytesGiveAUsableBlockThatCanGrow) {
  std::unique_ptr<void, FreeBlock> block(checked_realloc(nullptr, 0));
  ASSERT_NE(block.get(), nullptr);
  *static_cast<char*>(block.get()) = 'q';  // the one byte is really there
  // Ownership is released first, since realloc may free the old block; keeping it would free that
  // block twice.
  void* grown = checked_realloc(block.release(), 4096);
  block.reset(grown);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(*static_cast<char*>(grown), 'q');
  // Shrinking to zero keeps a block too.
  block.reset(checked_realloc(block.release(), 0));
  EXPECT_NE(block.get(), nullptr);
}

TEST(ByteBuffer, DefaultAndSizeZeroAreBothEmpty) {
  // The default buffer holds no block, while size 0 holds a one-byte block; both report size 0.
  for (const ByteBuffer& empty : {ByteBuffer(), ByteBuffer(0)}) {
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_TRUE(empty.bytes().empty());
  }

  ByteBuffer zeroed = ByteBuffer::zeroed(100);
  ASSERT_EQ(zeroed.size(), 100u);
  for (std::uint8_t b : zeroed.bytes()) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace quorbel
