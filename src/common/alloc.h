// Allocation that cannot fail: exhausted memory ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorbel {

// Exit code of a process that ran out of memory.
inline constexpr int OUT_OF_MEMORY_EXIT = 3;

// Writes "out of memory\n" (or the program's own line) to standard error and
// exits with code 3.
[[noreturn]] void out_of_memory();

// What a program says when memory runs out instead of the plain line: a line
// for standard error and a text for standard output (null: none), both made
// while memory is still there. The texts must live until the process ends.
void set_out_of_memory_messages(const char* error_line, const char* output_text);

// realloc that never returns null; a size of 0 is taken as 1. Every container
// allocation ends the same way, through a new-handler installed by this module.
void* checked_realloc(void* ptr, std::size_t size);

// Room for one more element in a vector that is only ever appended to: its
// capacity grows to `first`, then doubles, by this rule and not the library's.
template <typename T>
void reserve_one_more(std::vector<T>& items, std::size_t first) {
  if (items.size() == items.capacity()) items.reserve(items.empty() ? first : 2 * items.capacity());
}

// A block of bytes from checked_realloc, freed when the buffer goes. Where
// there may be no bytes at all, a std::optional<ByteBuffer> says so.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  // Uninitialised bytes.
  explicit ByteBuffer(std::size_t size);
  static ByteBuffer zeroed(std::size_t size);

  std::uint8_t* data() { return block_.get(); }
  const std::uint8_t* data() const { return block_.get(); }
  std::size_t size() const { return size_; }
  std::span<const std::uint8_t> bytes() const { return {block_.get(), size_}; }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const;
  };
  std::unique_ptr<std::uint8_t, Free> block_;
  std::size_t size_ = 0;
};

}  // namespace quorbel
