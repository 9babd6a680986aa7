/*
 * Sizes and releases the heap's storage; Alloc must precede any Push.
 */
#include "world/routes/Heap.h"

#include "kernel/diagnostics/KernelReport.h"

void CHeap::Alloc(std::uint32_t sizeMax) {
  KASSERT(!mAllocated && "mA==NULL");
  mA.assign(static_cast<std::size_t>(sizeMax) + 1, TEntry{0, 0});
  mSizeMax = sizeMax;
  mN = 0;
  mAllocated = true;
}

void CHeap::Free() {
  // Swapping frees the memory; clear() would keep the capacity.
  std::vector<TEntry>().swap(mA);
  mSizeMax = 0;
  mN = 0;
  mAllocated = false;
}
