#pragma once
// CHeap: the path finder's open list, a binary min-heap of search nodes (by their index in
// the node grid) keyed by their f.
//
// Which of several equal routes a search returns depends on the order in which nodes of
// equal f leave the heap, and both machines of a game must take the same one; so the tie
// rules are part of the contract: an element rises past parents of equal key (the newest
// of equal keys comes out first), and sinking prefers the left child when both are equal.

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
  void Clear() {
    mN = 0;
    mOrdered = true;
  }
  bool IsEmpty() const { return mN == 0; }
  std::uint32_t Count() const { return mN; }

 private:
  // Each element carries its node's key, so ordering never reads the node grid.
  struct TEntry {
    std::int32_t f;
    std::uint32_t node;
  };
  void Place(std::uint32_t i, const TEntry& entry) {
    mA[i] = entry;
    mSlot[entry.node] = i;
  }
  void MoveUp(std::uint32_t i, TEntry entry);

  std::vector<TEntry> mA;          // 1-based; slot 0 unused
  std::vector<std::uint32_t> mSlot; // where each node sits while it is in the heap
  std::uint32_t mN = 0;
  std::uint32_t mSizeMax = 0;
  bool mAllocated = false;
  bool mOrdered = true;   // no parent's key is above its children's
};
