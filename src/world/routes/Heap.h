#pragma once
// CHeap: the path finder's open list, a binary min-heap of search nodes (by their index in
// the node grid) keyed by their f.
//
// Which of several equal routes a search returns depends on the order in which nodes of
// equal f leave the heap, and both machines of a game must take the same one; so the tie
// rules are part of the contract: an element rises past parents of equal key (the newest
// of equal keys comes out first), and sinking prefers the left child when both are equal.

#include "kernel/diagnostics/KernelReport.h"

#include <bit>
#include <cstdint>
#include <vector>

class CHeap {
 public:
  // Sized once for nodes 0 .. sizeMax - 1; a second Alloc without Free is a fault.
  void Alloc(std::uint32_t sizeMax);
  void Free();

  void Push(std::uint32_t node, std::int32_t f);
  std::uint32_t Pop();
  // Moves an open node up after its key fell to f; nothing when the node is not in the heap.
  void DecreaseKey(std::uint32_t node, std::int32_t f);
  void Clear() { mN = 0; }
  bool IsEmpty() const { return mN == 0; }
  std::uint32_t Count() const { return mN; }

 private:
  // Each element carries its node's key, so ordering never reads the node grid. The key is
  // kept unsigned, f with its sign bit flipped (the same order): the sift's choice of child is
  // then a compare and an add with carry, on the chain of loads every level waits for.
  struct alignas(8) TEntry {
    std::uint32_t key;
    std::uint32_t node;
  };
  static std::uint32_t Key(std::int32_t f) { return static_cast<std::uint32_t>(f) ^ 0x80000000u; }
  void MoveUp(std::uint32_t i, TEntry entry);

  // 1-based; slot 0 unused. Where a node sits is not kept: every element a push or a pop
  // moves would write it into an array as large as the grid, at a place apart from the last,
  // and a search lowers the key of an open node for about one push in eighty.
  std::vector<TEntry> mA;
  std::uint32_t mN = 0;
  std::uint32_t mSizeMax = 0;
  bool mAllocated = false;
};

// The search loop calls these for every node it opens or closes: inline, and working on local
// copies of the arrays and the count, which the stores into the arrays would otherwise make the
// compiler read again.

// An element rises while its parent's key is not lower than its own.
inline void CHeap::MoveUp(std::uint32_t i, TEntry entry) {
  TEntry* const a = mA.data();
  while (i > 1) {
    const TEntry parent = a[i >> 1];
    if (parent.key < entry.key) break;
    a[i] = parent;
    i >>= 1;
  }
  a[i] = entry;
}

inline void CHeap::Push(std::uint32_t node, std::int32_t f) {
  ++mN;
  KASSERT(mN <= mSizeMax);
  MoveUp(mN, TEntry{Key(f), node});
}

inline std::uint32_t CHeap::Pop() {
  KASSERT(mN > 0);
  TEntry* const a = mA.data();
  const std::uint32_t top = a[1].node;
  const TEntry last = a[mN];
  const std::uint32_t n = --mN;
  if (n == 0) return top;
  // The last element sinks from the root along the smaller children (the left one when both
  // keys are equal) while its key is not lower than the child's. Which child is smaller is a
  // coin toss the branch predictor loses half the time, so it is taken as a value. a[n + 1] is
  // inside the array (it holds sizeMax + 1 entries) and no longer in the heap: given the
  // highest key, it is never the smaller child.
  a[n + 1].key = UINT32_MAX;
  // Positions as machine words: no widening on every level.
  std::size_t place = 1;
  // Each element moves as one word, its key the low half.
  static_assert(std::endian::native == std::endian::little);
  for (std::size_t child = 2; child <= n; child = place << 1) {
    child += static_cast<std::size_t>(a[child + 1].key < a[child].key);
    const auto moved = std::bit_cast<std::uint64_t>(a[child]);
    if (last.key < static_cast<std::uint32_t>(moved)) break;
    a[place] = std::bit_cast<TEntry>(moved);
    place = child;
  }
  a[place] = last;
  return top;
}

// A node is in the heap at most once: its element is found by a scan, from the last, as the
// node whose key falls was most often opened lately, from a node just closed.
inline void CHeap::DecreaseKey(std::uint32_t node, std::int32_t f) {
  if (node >= mSizeMax) return;
  const TEntry* const a = mA.data();
  std::uint32_t slot = mN;
  while (slot != 0 && a[slot].node != node) --slot;
  if (slot == 0) return;
  // f only keeps the low 24 bits of g, so a cheaper way can carry a higher key. The element
  // then stays where it is, above children it no longer beats: the order nodes leave the heap
  // in decides which route a search returns, and every machine must take that same order.
  MoveUp(slot, TEntry{Key(f), node});
}
