#include "engine/fonts/RectPackNode.h"

#include "kernel/diagnostics/KernelReport.h"

void CRectPackPool::Reserve(uint32_t count) {
  mNodes.assign(count, CRectPackNode{});
  mUsed = 0;
}

CRectPackNode* CRectPackPool::NewNode(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Each placed cell takes two nodes, so 2 x cells + 2 never runs out; the pool must not move
  // while the tree points into it.
  KASSERT(mUsed < mNodes.size() && "rect pack pool");
  CRectPackNode& node = mNodes[mUsed++];
  node = CRectPackNode{x, y, width, height, {nullptr, nullptr}};
  return &node;
}

CRectPackNode* CRectPackPool::Reset(int32_t width, int32_t height) {
  mUsed = 0;
  return NewNode(0, 0, width, height);
}

bool CRectPackPool::Insert(CRectPackNode* node, int32_t width, int32_t height, int32_t& x, int32_t& y) {
  if (width == 0 || height == 0) return true;
  // Down the tree without recursion: an inner node tries child 0, then child 1.
  mPending.clear();
  mPending.push_back(node);
  while (!mPending.empty()) {
    CRectPackNode* at = mPending.back();
    mPending.pop_back();
    if (!at->IsLeaf()) {
      mPending.push_back(at->child[1]);
      mPending.push_back(at->child[0]);
      continue;
    }
    if (width > at->width || height > at->height) continue;
    if (at->width - width >= at->height - height) {
      at->child[0] = NewNode(at->x, at->y + height, width, at->height - height);
      at->child[1] = NewNode(at->x + width, at->y, at->width - width, at->height);
    } else {
      at->child[0] = NewNode(at->x + width, at->y, at->width - width, height);
      at->child[1] = NewNode(at->x, at->y + height, at->width, at->height - height);
    }
    x = at->x;
    y = at->y;
    return true;
  }
  return false;
}
