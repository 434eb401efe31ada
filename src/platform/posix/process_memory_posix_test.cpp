#include "platform/process_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

namespace quorbel {
namespace {

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Writes every page of a block of `size` bytes, so that each is faulted in
// unless the process holds it already.
void fill(std::size_t size) {
  auto* const block = static_cast<volatile char*>(std::malloc(size));
  ASSERT_NE(block, nullptr);
  for (std::size_t at = 0; at < size; at += 1024) block[at] = 1;
  std::free(const_cast<char*>(block));
}

// A block freed and allocated again is the same memory: its pages are not
// faulted in a second time (by default glibc unmaps it and maps a new one).
TEST(ProcessMemory, AFreedBlockIsTakenAgainWithoutFaults) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own rules";
#endif
  keep_freed_memory();
  constexpr std::size_t SIZE = 8 * 1024 * 1024;
  fill(SIZE);
  const long before = minor_faults();
  fill(SIZE);
  EXPECT_LT(minor_faults() - before, static_cast<long>(SIZE / 4096 / 16));
}

}  // namespace
}  // namespace quorbel
