// How the process's allocator treats the memory that it is given back.
#pragma once

namespace quorbel {

// A run allocates its large tables once and frees some of them before it
// allocates the next ones: from now on, memory freed stays with the process
// for its next allocations rather than going back to the system and being
// faulted in again. Where the allocator does so already, nothing changes.
void keep_freed_memory();

}  // namespace quorbel
