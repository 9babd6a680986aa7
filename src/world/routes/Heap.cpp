#include "world/routes/Heap.h"

#include "kernel/KernelReport.h"

void CHeap::Alloc(std::uint32_t sizeMax) {
  KASSERT(!mAllocated && "mA==NULL");
  mA.assign(static_cast<std::size_t>(sizeMax) + 1, TEntry{0, 0});
  mSlot.assign(sizeMax, 0);
  mSizeMax = sizeMax;
  mN = 0;
  mAllocated = true;
}

void CHeap::Free() {
  std::vector<TEntry>().swap(mA);
  std::vector<std::uint32_t>().swap(mSlot);
  mSizeMax = 0;
  mN = 0;
  mAllocated = false;
}

// An element rises while its parent's key is not lower than its own.
void CHeap::MoveUp(std::uint32_t i, TEntry entry) {
  while (i > 1) {
    const TEntry parent = mA[i >> 1];
    if (parent.f < entry.f) break;
    Place(i, parent);
    i >>= 1;
  }
  Place(i, entry);
}

void CHeap::Push(std::uint32_t node, std::int32_t f) {
  ++mN;
  KASSERT(mN <= mSizeMax);
  MoveUp(mN, TEntry{f, node});
}

std::uint32_t CHeap::Pop() {
  KASSERT(mN > 0);
  const std::uint32_t top = mA[1].node;
  const TEntry last = mA[mN];
  --mN;
  if (mN == 0) return top;
  // The last element sinks from the root along the smaller children (the left one when both
  // keys are equal) while its key is not lower than the child's.
  std::uint32_t place = 1;
  if (mOrdered) {
    // Keys never fall along that path while every parent's key is at most its children's,
    // so the place is found from the bottom of the path with one comparison a level: the
    // deepest place on the path whose key is not above the element's, or the root.
    for (std::uint32_t child = 2; child <= mN; child = place << 1) {
      if (child < mN && mA[child + 1].f < mA[child].f) ++child;
      place = child;
    }
    while (place > 1 && last.f < mA[place].f) place >>= 1;
    // The path below the root down to that place moves up one level.
    for (int level = 30 - __builtin_clz(place); level >= 0; --level) {
      std::uint32_t position = place >> level;
      Place(position >> 1, mA[position]);
    }
  } else {
    for (std::uint32_t child = 2; child <= mN; child = place << 1) {
      if (child < mN && mA[child + 1].f < mA[child].f) ++child;
      if (last.f < mA[child].f) break;
      Place(place, mA[child]);
      place = child;
    }
  }
  Place(place, last);
  return top;
}

// A node is in the heap at most once, so the slot it keeps while it is there finds its
// element without a scan.
void CHeap::DecreaseKey(std::uint32_t node, std::int32_t f) {
  if (node >= mSizeMax) return;
  std::uint32_t slot = mSlot[node];
  if (slot == 0 || slot > mN || mA[slot].node != node) return;
  // f only keeps the low 24 bits of g, so a cheaper way can carry a higher key. The element
  // then stays where it is, above children it no longer beats: the order nodes leave the heap
  // in decides which route a search returns, and every machine must take that same order.
  if (f > mA[slot].f) mOrdered = false;
  MoveUp(slot, TEntry{f, node});
}
