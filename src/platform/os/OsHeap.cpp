#include "platform/os/OsHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

void OsKeepFreedMemory() {
  // Blocks up to 64 MB come from the heap, and up to 256 MB free at its top stay there: past
  // those, a block is rare enough that mapping it afresh costs little beside its use. The top
  // kept is larger than the reserve below, so that the reserve is never handed back.
  constexpr int kLargestHeapBlock = 64 << 20;
  constexpr int kKeptFreeTop = 256 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptFreeTop);

  // The heap grows once by the reserve, which the system is asked to back with large pages:
  // a start and a battle load touch about 100 MB of fresh heap, and a large page is faulted in
  // once where small ones are faulted 512 times. Pages are only backed when first touched, so
  // the reserve costs address space, not memory; where large pages are off, nothing changes.
  constexpr std::intptr_t kReserve = 192 << 20;
  constexpr int kDefaultTopPad = 128 << 10;
  constexpr std::uintptr_t kLargePage = 2 << 20;
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  mallopt(M_TOP_PAD, kReserve);
  // Larger than the heap's free top this early, so that the heap grows to serve it. Held
  // through a volatile pointer: a block nobody uses could be left unallocated.
  void* volatile grow = std::malloc(4 << 20);
  mallopt(M_TOP_PAD, kDefaultTopPad);
  const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t first = (before + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = after & ~(kLargePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  std::free(grow);
}
