#include "platform/os/OsHeap.h"

#include <malloc.h>

void OsKeepFreedMemory() {
  // Blocks up to 64 MB come from the heap, and up to 128 MB free at its top stay there: past
  // those, a block is rare enough that mapping it afresh costs little beside its use.
  constexpr int kLargestHeapBlock = 64 << 20;
  constexpr int kKeptFreeTop = 128 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeTop);
}
