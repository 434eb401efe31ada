#include "platform/process_memory.h"

#include <cstdlib>  // defines __GLIBC__ where it is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorbel {

void keep_freed_memory() {
#if defined(__GLIBC__)
  // glibc maps a block of 128 KiB or more of its own and unmaps it when
  // freed, and gives back the heap's free top: up to its largest threshold
  // (32 MiB) every block comes from the heap, whose top is never given back.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, -1);
#endif
}

}  // namespace quorbel
