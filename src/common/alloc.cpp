#include "common/alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quorbel {

void out_of_memory() {
  std::fputs("out of memory\n", stderr);
  std::fflush(stderr);
  std::_Exit(OUT_OF_MEMORY_EXIT);
}

namespace {
// Installed before main in every program that links the core, so that a
// container allocation failing anywhere ends like checked_realloc does.
const bool new_handler_installed = (std::set_new_handler(&out_of_memory), true);
}  // namespace

void* checked_realloc(void* ptr, std::size_t size) {
  (void)new_handler_installed;
  void* block = std::realloc(ptr, size == 0 ? 1 : size);
  if (block == nullptr) out_of_memory();
  return block;
}

ByteBuffer::ByteBuffer(std::size_t size)
    : block_(static_cast<std::uint8_t*>(checked_realloc(nullptr, size))), size_(size) {}

ByteBuffer ByteBuffer::zeroed(std::size_t size) {
  ByteBuffer buffer(size);
  std::memset(buffer.data(), 0, size);
  return buffer;
}

void ByteBuffer::Free::operator()(std::uint8_t* p) const { std::free(p); }

}  // namespace quorbel
