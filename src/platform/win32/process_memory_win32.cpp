#include "platform/process_memory.h"

namespace quorbel {

// The process heap keeps what is freed for the next allocations.
void keep_freed_memory() {}

}  // namespace quorbel
