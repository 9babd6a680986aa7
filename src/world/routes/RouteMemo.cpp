/*
 * Keeps finished searches in a fixed set of slots matched by start and goal. Begin empties a slot
 * and makes it the one being recorded, NoteRun adds to it while the search goes, and End closes it
 * with the result and path.
 */
#include "world/routes/RouteMemo.h"

#include "kernel/diagnostics/KernelReport.h"

CRouteMemo::TSearch* CRouteMemo::Find(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  for (TSearch& search : mKept) {
    if (search.x0 == x0 && search.y0 == y0 && search.x1 == x1 && search.y1 == y1) return &search;
  }
  return nullptr;
}

CRouteMemo::TSearch& CRouteMemo::Begin(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, bool keep,
                                       TSearch* reuse) {
  TSearch* search = &mScratch;
  if (keep) {
    if (reuse) {
      search = reuse;
    } else if (mKept.size() < kKept) {
      // Never grown past its first size: the searches handed out stay where they are.
      mKept.reserve(kKept);
      search = &mKept.emplace_back();
    } else {
      // With all 64 slots full they are overwritten in turn: after slot 63, mNext wraps to 0.
      search = &mKept[mNext];
      mNext = (mNext + 1) % kKept;
    }
  }
  mRecording = search;
  search->x0 = x0;
  search->y0 = y0;
  search->x1 = x1;
  search->y1 = y1;
  search->found = false;
  search->path.clear();
  search->runs.clear();
  search->cells.clear();
  return *search;
}

void CRouteMemo::End(bool found, CAStar& finder) {
  KASSERT(mRecording != nullptr);
  TSearch& search = *mRecording;
  mRecording = nullptr;
  search.found = found;
  if (!found) return;
  // A node's dx and dy are the step that entered it: (5, 3) entered by (1, -1) came from (4, 4).
  // The start has no step and ends the walk.
  for (const TAStarNode* node = finder.GetFoundNode();;) {
    search.path.push_back(*node);
    if (node->dx == 0 && node->dy == 0) break;
    node = &finder.GetNode(node->x - node->dx, node->y - node->dy);
  }
}

void CRouteMemo::Forget() {
  mKept.clear();
  mNext = 0;
  mRecording = nullptr;
}
