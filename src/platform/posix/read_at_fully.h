// A read at an offset that a signal or a short answer does not cut short.
#pragma once

#include <cstdint>

namespace quorbel {

// The bytes read into out at offset (fewer only at the file's end), or
// -errno. It allocates nothing, so that a helper between fork and its end
// may call it.
std::int64_t read_at_fully(int fd, void* out, std::int64_t length, std::int64_t offset);

}  // namespace quorbel
