#include "common/alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace quorbel {

namespace {
// Process-wide, as the new-handler that uses them is.
const char* error_line_on_exhaustion = "out of memory\n";
const char* output_on_exhaustion = nullptr;
}  // namespace

void set_out_of_memory_messages(const char* error_line, const char* output_text) {
  error_line_on_exhaustion = error_line != nullptr ? error_line : "out of memory\n";
  output_on_exhaustion = output_text;
}

void out_of_memory() {
  if (output_on_exhaustion != nullptr) {
    std::fputs(output_on_exhaustion, stdout);
    std::fflush(stdout);
  }
  std::fputs(error_line_on_exhaustion, stderr);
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
