#pragma once
// CRectPackNode: the split tree that packs glyph cells into the atlas. A leaf is free space;
// placing a cell in a leaf splits it in two: the strip beside the cell and the strip below
// it, the longer leftover taking the whole side. Nodes come from one pool that is emptied
// before every packing attempt, so a failed attempt costs no allocation.
#include <cstdint>
#include <vector>

struct FTBitmapChar;

struct CRectPackNode {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  CRectPackNode* child[2] = {nullptr, nullptr};

  bool IsLeaf() const { return child[0] == nullptr && child[1] == nullptr; }
};

class CRectPackPool {
 public:
  // Room for `count` nodes; Reset keeps it.
  void Reserve(uint32_t count);
  // Empties the pool and makes its first node the root leaf {0, 0, width, height}.
  CRectPackNode* Reset(int32_t width, int32_t height);
  // Places a cell of width x height below `node`: true with its top-left in (x, y). A cell
  // with no width or no height is accepted at once and keeps no position.
  bool Insert(CRectPackNode* node, int32_t width, int32_t height, int32_t& x, int32_t& y);

 private:
  CRectPackNode* NewNode(int32_t x, int32_t y, int32_t width, int32_t height);

  std::vector<CRectPackNode> mNodes;
  uint32_t mUsed = 0;
  std::vector<CRectPackNode*> mPending;  // the walk's stack, kept between insertions
};
