#pragma once
// CRouteMemo: the route searches of the last while, each kept with every cost-map cell it read.
// A search is a function of its start, its goal and the cells it reads, nothing else: asked
// again from the same start to the same goal, over cells that still hold what they held, it
// reads the same cells in the same order and finds the same route. The computer asks the same
// long search several times in a row (whether a move is affordable, then where along it to
// stop, then the move itself), so where every cell still holds, the search is answered from
// here at the cost of working its cells out again, a tenth of the search.
//
// A fill works out a run of 16 cells of one row at once, and a search reads only cells of the
// runs it filled, so a search is kept as the runs it filled, in order, and their cells.

#include "world/routes/AStar.h"

#include <cstdint>
#include <vector>

class CRouteMemo {
 public:
  // A run of cells of one row that a fill worked out.
  struct TRun {
    std::uint32_t first;   // the index of its first cell
    std::uint32_t count;   // a whole run, or less where the row ends
    bool operator==(const TRun&) const = default;
  };
  struct TSearch {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool found = false;
    std::vector<TAStarNode> path;       // from the goal back to the start, when found
    std::vector<TRun> runs;             // the runs filled, in order
    std::vector<std::uint32_t> cells;   // the runs' cells, the route finder's byte clear

    // Calls visit(run, its cells) for each run in order while visit returns true; false when
    // it stopped it.
    template <typename Visit>
    bool EachRun(Visit&& visit) const {
      const std::uint32_t* kept = cells.data();
      for (const TRun& run : runs) {
        if (!visit(run, kept)) return false;
        kept += run.count;
      }
      return true;
    }
  };

  // The kept search from (x0, y0) to (x1, y1), or null.
  TSearch* Find(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
  // The search about to run, emptied: kept (`reuse` when it is the stale one of the same
  // start and goal, else the one kept longest gives way) or, with `keep` false, a scratch search
  // that the next Begin empties; either notes the runs filled until End.
  TSearch& Begin(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, bool keep, TSearch* reuse);
  // A run of `count` cells from `first` was filled while a search runs.
  void NoteRun(std::uint32_t first, const std::uint32_t* cells, std::uint32_t count) {
    if (!mRecording) return;
    mRecording->runs.push_back(TRun{first, count});
    // Grown once for the run, not once a cell.
    std::vector<std::uint32_t>& kept = mRecording->cells;
    const std::size_t at = kept.size();
    kept.resize(at + count);
    for (std::uint32_t i = 0; i < count; ++i) kept[at + i] = cells[i] & ~kGenerationBits;
  }
  // The search has run: its result, with the route the finder found walked back from the goal.
  void End(bool found, CAStar& finder);
  // Nothing kept is to be trusted (the cost map was made again).
  void Forget();

  static constexpr std::uint32_t kGenerationBits = 0xFF00;

 private:
  static constexpr std::size_t kKept = 64;
  std::vector<TSearch> mKept;
  std::size_t mNext = 0;
  TSearch mScratch;
  TSearch* mRecording = nullptr;
};
