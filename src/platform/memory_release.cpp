#include "platform/memory_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void releaseLargeBlocksToSystem() {
#if defined(__GLIBC__)
  // glibc raises its mmap threshold to the size of each large block freed, so
  // after the first decoded page all later ones come from the per-thread heaps,
  // which fragment and keep their pages: reading a comic grew by tens of
  // megabytes that were free yet resident. A fixed threshold keeps blocks of a
  // page's size on mappings of their own, which free gives back at once; reply
  // bodies and the like stay below it.
  constexpr int kThresholdBytes = 512 * 1024;
  mallopt(M_MMAP_THRESHOLD, kThresholdBytes);
#endif
}

}  // namespace platform
