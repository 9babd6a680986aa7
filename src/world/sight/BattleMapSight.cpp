// Line of sight, the walk of a line: which tiles each side sees. A line runs from the centre
// of one tile to the centre of another through every tile it touches (both tiles beside a
// corner it passes exactly through); it is stopped by the edges it crosses, by the edges of a
// tile holding a blocking object, by two walls that touch it from both sides, and by ground
// that rises above the horizon of grid A. All of it is integer work on the map's own arrays.
// A sweep walks every line of its range's fan (BattleMapSightFan.cpp) at once, within a pass
// (BattleMapSightPass.cpp).

#include "world/map/BattleMap.h"
#include "world/BattleContext.h"
#include "world/sight/SightEdgeCrossing.h"
#include "world/sight/SightPassTiles.h"
#include "world/sight/SightTraceWalk.h"

#include "world/combat/Combat.h"
#include "world/content/ObjectManager.h"
#include "world/units/SquadTemplate.h"
#include "world/content/TerrainTypes.h"
#include "world/units/Unit.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::int32_t kNoHeight = -999999;
constexpr std::int32_t kNoCover = 100;
using sightpass::HoldsForceVisible;
using sightpass::kKindCover;
using sightpass::kKindWalled;
using sightpass::KindOf;
using sightpass::kSightPlanes;
using sightpass::kTileWall;
using sightpass::SweepByte;
using sightpass::EightBytes;

// Window word: the tile holds a blocking object; an edge of it blocks sight; which of its top,
// right, bottom and left edges block sight (bits 8-11); the height above.
constexpr std::int32_t kWindowBlocking = 1;
constexpr std::int32_t kWindowEdges = 2;
constexpr std::int32_t kWindowEdgeShift = 8;
constexpr std::int32_t kWindowHeightShift = 12;

// Cover value of an edge byte: its level times 5.
std::int32_t EdgeCoverValue(std::uint8_t edge) { return (edge >> 3) * 5; }

// GetSightHeight at (256x + 128, 256y + 128) for a tile on the map, without its wrapping.
std::int32_t CentreHeight(const std::int16_t* grid, std::int32_t width, std::int32_t x, std::int32_t y) {
  std::size_t row = static_cast<std::size_t>(width) + 1;
  const std::int16_t* c = grid + static_cast<std::size_t>(y) * row + x;
  std::int32_t h00 = c[0], h10 = c[1], h01 = c[row], h11 = c[row + 1];
  std::int32_t top = h00 + (((h10 - h00) * 128) >> 8);
  std::int32_t bottom = h01 + (((h11 - h01) * 128) >> 8);
  return top + (((bottom - top) * 128) >> 8);
}

// What a trace reads of the map: its size and edges, and of each tile (by the Tiles kinds
// below) whether it holds a blocking object and its height. Kept apart from the map so that
// the trace works on values the compiler may hold in registers.
struct SightEdges {
  const std::uint8_t* horizontal;
  const std::uint8_t* vertical;
  std::int32_t width, height;

  bool OnMap(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint8_t Horizontal(std::int32_t x, std::int32_t y) const { return horizontal[static_cast<std::size_t>(y) * width + x]; }
  std::uint8_t Vertical(std::int32_t x, std::int32_t y) const { return vertical[static_cast<std::size_t>(x) * height + y]; }
};

// Tiles straight from the map.
struct MapTiles {
  const MapTile* tiles;
  const std::int16_t* grid;
  std::int32_t width;

  bool Blocking(std::int32_t x, std::int32_t y) const { return tiles[static_cast<std::size_t>(y) * width + x].blocking; }
  std::int32_t Height(std::int32_t x, std::int32_t y) const { return CentreHeight(grid, width, x, y); }
  // False only when no edge of the tile can take part in a trace of this edge mask.
  bool MayHaveEdges(std::int32_t, std::int32_t, std::uint8_t) const { return true; }
};

// The same from a sweep's window, where a tile is one word (its height above its flags),
// and a mode-1 trace skips tiles without sight-blocking edges at once.
struct WindowTiles {
  const std::int32_t* words;
  std::int32_t x0, y0, span;

  std::int32_t Word(std::int32_t x, std::int32_t y) const {
    return words[static_cast<std::size_t>(y - y0) * span + static_cast<std::size_t>(x - x0)];
  }
  bool Blocking(std::int32_t x, std::int32_t y) const { return Word(x, y) & kWindowBlocking; }
  std::int32_t Height(std::int32_t x, std::int32_t y) const { return Word(x, y) >> kWindowHeightShift; }
  bool MayHaveEdges(std::int32_t x, std::int32_t y, std::uint8_t mask) const {
    return mask != 1 || (Word(x, y) & kWindowEdges) != 0;
  }
};

// The heights of a tile the line passes, `hS` the viewer's and `hC` the tile's: they raise
// the horizon or the lowest and highest ground seen. True when the tile lies below the horizon
// (never for the side tile of a corner, whose height is only kept for the tile after it).
// `State` is a whole trace or a sweep's state at one depth of its walk. RaiseHorizon takes
// the lowest and highest ground of the tile (with a corner's side tile, of both) once the
// trace has started.
template <class State>
[[gnu::always_inline]] inline bool RaiseHorizon(State& t, std::int32_t hS, std::int32_t low, std::int32_t high) {
  if (hS < low - 128 || (hS <= low && t.lowest < hS && t.lowest < low)) t.horizon = std::max(t.horizon, low);
  if (high + 64 < t.horizon && hS < t.highest)
    t.horizon = static_cast<std::int32_t>(static_cast<std::uint32_t>(t.horizon) & ~255u) + 65;
  if (high + 64 < t.lowest) t.lowest = high;
  if (t.highest < low - 128) t.highest = low;
  return high + 64 < t.horizon;
}

template <class State>
[[gnu::always_inline]] inline bool PassHeights(State& t, std::int32_t hS, std::int32_t hC) {
  if (t.lowest == kNoHeight) {
    t.lowest = t.highest = hS;
    t.horizon = kNoHeight;
  }
  if (t.cornerMode == 2) {
    t.sideHeight = hC;   // compared with the tile after the corner
    return false;
  }
  if (t.cornerMode == 1) {
    t.cornerMode = 0;
    return RaiseHorizon(t, hS, std::min(hC, t.sideHeight), std::max(hC, t.sideHeight));
  }
  return RaiseHorizon(t, hS, hC, hC);
}

// The edges of a tile a line crosses, `codeOf(e)` giving EdgeCrossingCode of each: true when
// one stops it. `edges` are its top, right, bottom and left; only those in `mask` count unless
// `allEdges`. `sideSign` notes on which side of the line a grazed corner's wall lies.
template <class CodeOf>
[[gnu::always_inline]] inline bool CrossesEdges(CodeOf&& codeOf, const std::uint8_t (&edges)[4], bool allEdges,
                                                std::uint8_t mask, std::int32_t& sideSign, std::uint8_t& lastBlockingEdge) {
  bool blocked = false;
  for (int e = 0; e < 4; ++e) {
    std::uint8_t value = edges[e];
    if (!(value & mask) && !allEdges) continue;
    const std::uint32_t code = codeOf(e);
    const ESightCrossing crossing = static_cast<ESightCrossing>(code & 3);
    if (crossing == ESightCrossing::None) continue;
    if (crossing != ESightCrossing::Across) {
      // The line grazes a corner: note on which side of it the rest of the wall lies; walls
      // touching it from both sides squeeze it shut.
      const std::int32_t side = (code >> 2) == 1 ? -1 : (code >> 2) == 2 ? 1 : 0;
      if (sideSign == 0) {
        sideSign = side;
      } else if ((sideSign < 0 && side > 0) || (sideSign > 0 && side < 0)) {
        blocked = true;
        lastBlockingEdge = value;
      }
    } else {
      blocked = true;
      lastBlockingEdge = value;
    }
  }
  return blocked;
}

// The same for tile (x, y) and the line (ax, ay)-(bx, by).
[[gnu::always_inline]] inline bool CrossesTileEdges(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by,
                                                    const std::uint8_t (&edges)[4], std::int32_t x, std::int32_t y,
                                                    bool allEdges, std::uint8_t mask, std::int32_t& sideSign,
                                                    std::uint8_t& lastBlockingEdge) {
  return CrossesEdges([&](int e) { return EdgeCrossingCode(ax, ay, bx, by, x, y, e); }, edges, allEdges, mask, sideSign,
                      lastBlockingEdge);
}

// Top, right, bottom and left edge of a tile.
void ReadTileEdges(const SightEdges& map, std::int32_t x, std::int32_t y, std::uint8_t (&edges)[4]) {
  edges[0] = map.Horizontal(x, y);
  edges[1] = map.Vertical(x + 1, y);
  edges[2] = map.Horizontal(x, y + 1);
  edges[3] = map.Vertical(x, y);
}

// The test of one tile of a trace: true when the line is blocked in it.
template <class Tiles>
[[gnu::always_inline]] inline bool TestSightThroughTile(TSightTrace& t, const SightEdges& map, const Tiles& tiles,
                                                        std::int32_t x, std::int32_t y) {
  if ((x == t.sx && y == t.sy) || !map.OnMap(x, y)) return false;
  bool isTarget = x == t.tx && y == t.ty;
  bool allEdges = !isTarget && !t.nearTarget && tiles.Blocking(x, y);
  if (PassHeights(t, t.sourceHeight, tiles.Height(x, y)) && isTarget) allEdges = true;   // the target lies below the horizon
  if (!allEdges && !tiles.MayHaveEdges(x, y, t.edgeMask)) return false;
  std::uint8_t edges[4];
  ReadTileEdges(map, x, y, edges);
  if (!allEdges && !((edges[0] | edges[1] | edges[2] | edges[3]) & t.edgeMask)) return false;
  return CrossesTileEdges(t.ax, t.ay, t.bx, t.by, edges, x, y, allEdges, t.edgeMask, t.sideSign, t.lastBlockingEdge);
}

// A whole trace; the caller's state is worked on in a copy and written back at the end.
template <class Tiles>
bool Trace(TSightTrace& state, const SightEdges& map, const Tiles& tiles, std::int32_t sourceHeight, std::int32_t sx,
           std::int32_t sy, std::int32_t tx, std::int32_t ty, std::uint8_t mode) {
  TSightTrace t = state;
  t.sx = sx;
  t.sy = sy;
  t.tx = tx;
  t.ty = ty;
  t.ax = sx * 128 + 64;
  t.ay = sy * 128 + 64;
  t.bx = tx * 128 + 64;
  t.by = ty * 128 + 64;
  t.edgeMask = mode == 1 ? 1 : 3;
  t.nearTarget = std::abs(tx - sx) <= 1 && std::abs(ty - sy) <= 1;
  t.sourceHeight = sourceHeight;
  t.lowest = kNoHeight;
  t.cornerMode = 0;
  t.sideSign = 0;

  bool blocked = false;
  for (TSightTraceWalk walk(sx, sy, tx, ty); !blocked && !walk.Done(); walk.Step()) {
    blocked |= TestSightThroughTile(t, map, tiles, walk.x, walk.y);
    // A squeeze is looked for between corners grazed within one tile, or between a
    // corner's side tile and the tile after it.
    t.sideSign = 0;
    if (walk.AtCorner()) {
      t.cornerMode = 2;
      t.sideHeight = kNoHeight;
      blocked |= TestSightThroughTile(t, map, tiles, walk.x + walk.stepX, walk.y);
      t.cornerMode = 1;
    }
  }
  state = t;
  return blocked;
}

// Whether any line in lo..hi - 1 is open: a bit a line, set while it is open and asked for.
// Deep in the fan a node's lines share a word or two; the rest is out of the way.
[[gnu::noinline]] bool AnyOpenWide(const std::uint64_t* open, std::uint32_t w, std::uint32_t last, std::uint64_t bits,
                                   std::uint64_t lastMask) {
  while (w < last) {
    if (bits) return true;
    bits = open[++w];
  }
  return (bits & lastMask) != 0;
}

[[gnu::always_inline]] inline bool AnyOpen(const std::uint64_t* open, std::uint32_t lo, std::uint32_t hi) {
  if (lo >= hi) return false;
  const std::uint32_t w = lo >> 6, last = (hi - 1) >> 6;
  const std::uint64_t bits = open[w] & (~0ull << (lo & 63));
  const std::uint64_t lastMask = ~0ull >> (63 - ((hi - 1) & 63));
  if (w == last) return (bits & lastMask) != 0;
  return AnyOpenWide(open, w, last, bits, lastMask);
}

// The one line open of lo..hi - 1; `hi` when none is, `hi + 1` when more are (or may be: a
// node's lines spanning more than two words are not counted).
[[gnu::always_inline]] inline std::uint32_t OnlyOpen(const std::uint64_t* open, std::uint32_t lo, std::uint32_t hi) {
  const std::uint32_t w = lo >> 6, last = (hi - 1) >> 6;
  const std::uint64_t bits = open[w] & (~0ull << (lo & 63));
  const std::uint64_t lastMask = ~0ull >> (63 - ((hi - 1) & 63));
  if (last > w + 1) [[unlikely]]
    return AnyOpenWide(open, w, last, bits, lastMask) ? hi + 1 : hi;
  const std::uint64_t low = w == last ? bits & lastMask : bits, high = w == last ? 0 : open[last] & lastMask;
  if (!(low | high)) return hi;
  if (low & (low - 1) || high & (high - 1) || (low && high)) return hi + 1;
  return low ? (w << 6) + static_cast<std::uint32_t>(std::countr_zero(low))
             : (last << 6) + static_cast<std::uint32_t>(std::countr_zero(high));
}

// The first open line at or after `i`, `hi` when none is before it.
[[gnu::always_inline]] inline std::uint32_t NextOpen(const std::uint64_t* open, std::uint32_t i, std::uint32_t hi) {
  if (i >= hi) return hi;
  std::uint32_t w = i >> 6;
  std::uint64_t bits = open[w] & (~0ull << (i & 63));
  const std::uint32_t last = (hi - 1) >> 6;
  while (!bits) {
    if (w >= last) return hi;
    bits = open[++w];
  }
  const std::uint32_t line = (w << 6) + static_cast<std::uint32_t>(__builtin_ctzll(bits));
  return line < hi ? line : hi;
}

// What a fan's walk works on, apart from the tree.
struct FanWalk {
  const SightEdges& map;
  std::int32_t sx, sy, ax, ay;
  std::uint64_t* open;
  std::int32_t* sideSigns;
};

// The open lines through a node whose tile (word `word`) is blocking, has sight-blocking
// edges, or is the target of a line below its horizon (`below`): each is tested against the
// tile's edges and closed when one stops it. True when the node tested lines (a corner's side
// tile tells the tile after it so).
// `EdgesInWord`: the word's edge bits are the tile's edges as the sweep sees them (the fan's
// square is mended around the viewer, whose own edges a sweep may open). `only`: the one line
// open, when the caller knows it.
constexpr std::uint32_t kAnyLine = ~0u;
template <bool EdgesInWord, class Fan, class Node>
[[gnu::noinline]] bool TestFanLines(const FanWalk& w, const Fan& fan, const Node& node, std::int32_t word, bool below,
                                    bool targetBelow, bool carriesSign, std::uint32_t only = kAnyLine) {
  const bool blocking = (word & kWindowBlocking) != 0;
  std::uint8_t edges[4] = {};
  if (EdgesInWord) {
    for (int e = 0; e < 4; ++e) edges[e] = static_cast<std::uint8_t>((word >> (kWindowEdgeShift + e)) & 1);
  } else if (word & kWindowEdges) {
    ReadTileEdges(w.map, w.sx + node.dx, w.sy + node.dy, edges);
  }
  const bool someEdge = ((edges[0] | edges[1] | edges[2] | edges[3]) & 1) != 0;
  if (!blocking && !someEdge && !targetBelow) return false;
  // The crossings that count, a nibble an edge: those of sight-blocking edges, or of every
  // edge for a line the tile closes whole.
  std::uint32_t edgeNibbles = 0;
  for (int e = 0; e < 4; ++e) edgeNibbles |= (edges[e] & 1u) * (15u << (4 * e));
  std::uint16_t* codesOf = fan.crossings.data() + node.crossAt - node.lineLo;
  auto testLine = [&](std::uint32_t line) __attribute__((always_inline)) {
    const std::int32_t tdx = fan.lineTarget[2 * line], tdy = fan.lineTarget[2 * line + 1];
    const bool isTarget = static_cast<std::int32_t>(line) == node.targetLine;
    const bool nearTarget = tdx >= -1 && tdx <= 1 && tdy >= -1 && tdy <= 1;
    bool allEdges = !isTarget && !nearTarget && blocking;
    if (isTarget && below) allEdges = true;   // the target lies below the horizon
    std::int32_t sign = carriesSign ? w.sideSigns[line] : 0;
    std::uint16_t& codes = codesOf[line];
    if (codes == kCrossingsUnknown) codes = static_cast<std::uint16_t>(FanLineCrossingCodes(tdx, tdy, node.dx, node.dy));
    // Most lines cross no edge that counts, or one clean across; only grazed corners need the
    // edges one by one.
    const std::uint32_t counted = codes & (allEdges ? 0xFFFFu : edgeNibbles) & 0x3333u;
    bool blocked = false;
    if (counted & (counted >> 1) & 0x1111u) {
      blocked = true;
    } else if (counted) {
      std::uint8_t lastEdge = 0;
      blocked = CrossesEdges([&](int e) { return (codes >> (4 * e)) & 15u; }, edges, allEdges, 1, sign, lastEdge);
    }
    if (node.side) w.sideSigns[line] = sign;
    if (blocked) w.open[line >> 6] &= ~(1ull << (line & 63));
  };
  if (only != kAnyLine) {
    testLine(only);
    return true;
  }
  if (EdgesInWord && !blocking && !targetBelow) {
    // Only the tile's walls count, alike for every line: those crossing one cleanly are closed
    // and those grazing a corner (or not yet worked out) tested on their own, found for all
    // the node's lines at once, open or not, rather than line by line.
    const std::uint32_t walls = edgeNibbles & 0x3333u;
    if (node.side) std::fill(w.sideSigns + node.lineLo, w.sideSigns + node.lineHi, 0);
    for (std::uint32_t line = node.lineLo; line < node.lineHi;) {
      const std::uint32_t word = line >> 6, stop = std::min(node.lineHi, (word + 1) << 6);
      std::uint64_t across = 0, met = 0;
      for (; line < stop; ++line) {
        const std::uint32_t counted = codesOf[line] & walls;
        across |= static_cast<std::uint64_t>((counted & (counted >> 1) & 0x1111u) != 0) << (line & 63);
        met |= static_cast<std::uint64_t>(counted != 0) << (line & 63);
      }
      const std::uint64_t grazing = met & ~across & w.open[word];
      w.open[word] &= ~across;
      for (std::uint64_t bits = grazing; bits; bits &= bits - 1) testLine((word << 6) + static_cast<std::uint32_t>(std::countr_zero(bits)));
    }
    return true;
  }
  for (std::uint32_t line = NextOpen(w.open, node.lineLo, node.lineHi); line < node.lineHi;
       line = NextOpen(w.open, line + 1, node.lineHi))
    testLine(line);
  return true;
}

// A fan window word's heights against the viewer's `hS`, set when the window is copied for a
// sweep: ground more than half a level above (it raises the horizon and, the first time, marks
// the line as having climbed), not below, more than a quarter level below (the line has dipped),
// and a bit every tile has. Each holds of a corner's two tiles together when it holds of both,
// so the bits of the tile after a corner are those of its word and the side tile's ANDed.
constexpr std::int32_t kWordAbove = 4, kWordNotBelow = 8, kWordDips = 16, kWordPasses = 32;

std::int32_t FanWord(std::int32_t word, std::int32_t hS) {
  const std::int32_t h = word >> kWindowHeightShift;
  return word | (h > hS + 128 ? kWordAbove : 0) | (h >= hS ? kWordNotBelow : 0) | (h + 64 < hS ? kWordDips : 0) |
         kWordPasses;
}

// FanWord of `count` words, four at a time: a sweep copies its whole square, thousands of
// words, and every node it walks then reads its bits ready made.
void CopyFanWords(std::int32_t* to, const std::int32_t* from, std::int32_t count, std::int32_t hS) {
  using Four = std::int32_t __attribute__((vector_size(16)));
  std::int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Four word;
    std::memcpy(&word, from + i, sizeof word);
    const Four h = word >> kWindowHeightShift;
    const Four bits = word | ((h > hS + 128) & kWordAbove) | ((h >= hS) & kWordNotBelow) | ((h + 64 < hS) & kWordDips) | kWordPasses;
    std::memcpy(to + i, &bits, sizeof bits);
  }
  for (; i < count; ++i) to[i] = FanWord(from[i], hS);
}

// RaiseHorizon from a trace's start at the viewer, for a node whose tile has the fan word
// `word`: a side tile (`side`) only keeps its word, the tile after it (`afterSide`) takes both
// heights, other tiles their own. Since the lowest ground seen starts at the viewer's and only
// falls, and the highest only rises, each is wanted only as whether it has left the viewer's:
// `dipped` is kWordNotBelow once it has (a tile not below the viewer then raises the horizon),
// `rose` kWordAbove. Corners are few, so they are tested for; the other choices follow no
// pattern a branch could learn. True when the tile lies below the horizon.
template <class State>
[[gnu::always_inline]] inline bool StepHeights(State& t, const State& parent, std::int32_t word, bool side, bool afterSide) {
  std::int32_t bits = word, low = word >> kWindowHeightShift, high = low;
  if (side | afterSide) [[unlikely]] {
    bits = side ? 0 : word & parent.sideWord;
    const std::int32_t o = parent.sideWord >> kWindowHeightShift;
    if (afterSide) {
      low = std::min(low, o);
      high = std::max(high, o);
    }
  }
  std::int32_t horizon = parent.horizon;
  const std::int32_t raised = std::max(horizon, low);
  horizon = __builtin_expect_with_probability((bits & (kWordAbove | parent.dipped)) != 0, 1, 0.5) ? raised : horizon;
  const std::int32_t higher = high + 64;
  const std::int32_t dropped = static_cast<std::int32_t>(static_cast<std::uint32_t>(horizon) & ~255u) + 65;
  const bool passes = (bits & kWordPasses) != 0;
  horizon = __builtin_expect_with_probability(passes & (parent.rose != 0) & (higher < horizon), 1, 0.5) ? dropped : horizon;
  t.horizon = horizon;
  t.dipped = parent.dipped | ((bits & kWordDips) >> 1);
  t.rose = parent.rose | (bits & kWordAbove);
  t.sideWord = word;
  return passes & (higher < horizon);
}

// The rest of line `line` from its node at depth `depth`, the one open line through that node,
// whose parent's state is `from`: the heights passed in registers, the line tested where a tile
// may stop it, the walk left as soon as one does.
template <class Fan, class State>
[[gnu::noinline]] void WalkFanLine(const FanWalk& w, const Fan& fan, std::uint32_t line, std::uint32_t depth,
                                   const std::int32_t* fanWindow, const State& from) {
  const std::uint32_t first = fan.pathAt[line] + depth - 1, end = fan.pathAt[line + 1];
  std::uint64_t* steps = fan.pathSteps.data();
  State t = from;
  std::int32_t sideTested = from.sideTested;
  for (std::uint32_t j = first; j < end; ++j) {
    const std::uint64_t step = steps[j];
    const std::uint32_t code = static_cast<std::uint32_t>(step);
    const std::int32_t word = fanWindow[code & 0xFFFFFF];
    const bool side = (code >> 24) & 1, afterSide = (code >> 25) & 1;
    const State parent = t;
    const bool below = StepHeights(t, parent, word, side, afterSide);
    const bool targetBelow = below & static_cast<bool>((code >> 26) & 1);
    // The tile's walls the line meets: most tiles have none, and a line passes most walls it
    // walks beside, so that only a tile that closes the line or may do so is a branch.
    const std::uint32_t walls = static_cast<std::uint32_t>(word >> kWindowEdgeShift) & 15;
    const std::uint32_t met = static_cast<std::uint32_t>(step >> 32) & walls;
    if (!((word & kWindowBlocking) | targetBelow | met)) [[likely]] {
      // No grazed corner for the tile after a side tile to carry.
      sideTested = 0;
      continue;
    }
    if (!((word & kWindowBlocking) | targetBelow) && (static_cast<std::uint32_t>(step >> 36) & walls)) {
      // Clean across a wall.
      w.open[line >> 6] &= ~(1ull << (line & 63));
      break;
    }
    const auto& node = fan.nodes[step >> 40];
    const bool tested = TestFanLines<true>(w, fan, node, word, below, targetBelow, afterSide && sideTested, line);
    sideTested = side && tested;
    // The test has worked out the line's crossings of the tile (a shared fan has them all).
    if (((step >> 32) & 0xFFull) == (kEdgesUnknown >> 32))
      steps[j] = (step & ~(0xFFull << 32)) | PathEdges(fan.crossings[node.crossAt + line - node.lineLo]);
    if (!((w.open[line >> 6] >> (line & 63)) & 1)) break;
  }
}

// All the lines of a fan from viewer (sx, sy) at once: the heights of a tile are passed once
// for every line through it, as each of their traces would pass them, and the edges are
// tested line by line only where a tile has edges that may stop a line, is blocking, or is
// the target of a line and below its horizon. Lines open in `open` are the ones asked for;
// those found blocked are closed. A subtree without an open line is passed over. `states`
// holds the trace at each depth of the walk.
// `Inside`: every tile the open lines reach lies on the map, so no tile is looked at on its
// own, the trace starts at the viewer, and a node's place in its line (a corner's side tile,
// the tile after it, or neither) says all the corner state would; the tiles' words are read
// from `fanWindow`, the fan's square around the viewer, small and close together.
template <bool Inside, class Fan, class State>
[[gnu::noinline]] void WalkFan(const Fan& fan, const SightEdges& map, const WindowTiles& window, const std::int32_t* fanWindow,
                               std::int32_t sourceHeight, std::int32_t sx, std::int32_t sy, std::uint64_t* open,
                               std::int32_t* sideSigns, State* states) {
  if constexpr (Inside)
    states[0] = State{kNoHeight, 0, 0, 0, 0};
  else
    states[0] = State{0, kNoHeight, 0, 0, 0, 0};
  const FanWalk walk{map, sx, sy, sx * 128 + 64, sy * 128 + 64, open, sideSigns};
  const std::size_t count = fan.nodes.size();
  const auto* nodes = fan.nodes.data();
  const std::int32_t* words = window.words + (static_cast<std::ptrdiff_t>(sy - window.y0) * window.span + (sx - window.x0));
  const std::ptrdiff_t span = window.span;
  for (std::size_t i = 1; i < count;) {
    const auto& node = nodes[i];
    std::uint32_t only = node.lineHi + 1;
    if constexpr (Inside) {
      only = OnlyOpen(open, node.lineLo, node.lineHi);
      if (only == node.lineHi) {
        i = node.end;
        continue;
      }
    } else if (!AnyOpen(open, node.lineLo, node.lineHi)) {
      i = node.end;
      continue;
    }
    ++i;
    State& t = states[node.depth];
    const State& parent = states[node.depth - 1];
    std::int32_t word;
    bool below;
    if constexpr (Inside) {
      if (only < node.lineHi) {
        // One line open through the node: what is left of the subtree is the rest of that
        // line, walked along its path with the state kept in registers.
        WalkFanLine(walk, fan, only, node.depth, fanWindow, parent);
        i = node.end;
        continue;
      }
      word = fanWindow[node.at];
      t.sideTested = 0;
      below = StepHeights(t, parent, word, node.side, node.afterSide);
    } else {
      t = parent;
      t.sideTested = 0;
      if (node.side) {
        t.cornerMode = 2;
        t.sideHeight = kNoHeight;
      }
      if (!map.OnMap(sx + node.dx, sy + node.dy) || (node.dx == 0 && node.dy == 0)) {
        if (node.side) t.cornerMode = 1;
        continue;
      }
      word = words[node.dy * span + node.dx];
      below = PassHeights(t, sourceHeight, word >> kWindowHeightShift);
      if (node.side) t.cornerMode = 1;
    }
    const std::uint32_t target = node.targetLine >= 0 ? static_cast<std::uint32_t>(node.targetLine) : 0;
    const bool targetBelow = below & (node.targetLine >= 0) & static_cast<bool>((open[target >> 6] >> (target & 63)) & 1);
    if (!(word & (kWindowBlocking | kWindowEdges)) && !targetBelow) continue;
    const bool tested = TestFanLines<Inside>(walk, fan, node, word, below, targetBelow, node.afterSide && parent.sideTested);
    if (node.side && tested) t.sideTested = 1;
  }
}

// Of 64 bytes, bit i set where byte i, masked with `mask`, is `value`: a sweep asks it of a
// row's sight bytes and kinds together, without a branch a tile.
std::uint64_t BytesMatching(const std::uint8_t* bytes, std::uint8_t mask, std::uint8_t value) {
  std::uint64_t found = 0;
#if defined(__SSE2__)
  const __m128i masks = _mm_set1_epi8(static_cast<char>(mask)), values = _mm_set1_epi8(static_cast<char>(value));
  for (int i = 0; i < 4; ++i) {
    const __m128i sixteen = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i)), masks);
    found |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, values)))) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) found |= static_cast<std::uint64_t>((bytes[i] & mask) == value) << i;
#endif
  return found;
}

}  // namespace

bool CBattleMap::TraceSight(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty, std::uint8_t mode) {
  if (mTiles.empty()) return false;
  const SightEdges map{mHorizontalEdges.data(), mVerticalEdges.data(), mWidth, mHeight};
  const MapTiles tiles{mTiles.data(), mHeights.data(), mWidth};
  std::int32_t sourceHeight = IsOnMap(sx, sy) ? tiles.Height(sx, sy) : GetSightHeight(sx * 256 + 128, sy * 256 + 128);
  return Trace(mSight, map, tiles, sourceHeight, sx, sy, tx, ty, mode);
}

void CBattleMap::TraceLineTiles(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  CCombat* combat = CombatOrNull();
  if (!combat) return;
  CKArray<TRouteStep>& route = combat->mRouteList;
  route.mArrayCount = 0;
  combat->SetCheckRoute(route);
  for (TSightTraceWalk walk(x1, y1, x2, y2); !walk.Done(); walk.Step()) {
    route.add(TRouteStep{walk.x, walk.y, 0, 0});
    if (walk.AtCorner()) route.add(TRouteStep{walk.x + walk.stepX, walk.y, 0, 0});
  }
}

// While it lives, the four edges of a tile block no sight, so that a unit sees out of its own
// walled tile; then they are as they were, so the sight pass need not compare the edges for it.
class CBattleMap::COpenedTileEdges {
 public:
  COpenedTileEdges(CBattleMap& map, bool open, std::int32_t x, std::int32_t y) : mOpen(open && map.IsOnMap(x, y)) {
    if (!mOpen) return;
    // Straight to the bytes: the writable accessors would have the pass compare every edge.
    mEdges[0] = &map.mHorizontalEdges[map.HorizontalEdgeIndex(x, y)];
    mEdges[1] = &map.mVerticalEdges[map.VerticalEdgeIndex(x + 1, y)];
    mEdges[2] = &map.mHorizontalEdges[map.HorizontalEdgeIndex(x, y + 1)];
    mEdges[3] = &map.mVerticalEdges[map.VerticalEdgeIndex(x, y)];
    for (int e = 0; e < 4; ++e) {
      mSaved[e] = *mEdges[e];
      *mEdges[e] &= static_cast<std::uint8_t>(~1u);
    }
  }
  ~COpenedTileEdges() {
    if (mOpen)
      for (int e = 0; e < 4; ++e) *mEdges[e] = mSaved[e];
  }
  COpenedTileEdges(const COpenedTileEdges&) = delete;
  COpenedTileEdges& operator=(const COpenedTileEdges&) = delete;

 private:
  bool mOpen;
  std::uint8_t* mEdges[4] = {};
  std::uint8_t mSaved[4] = {};
};

bool CBattleMap::HasLineOfSight(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty,
                                std::uint32_t openFlags, std::uint8_t mode) {
  COpenedTileEdges opened(*this, openFlags & 1, sx, sy);
  return !TraceSight(sx, sy, tx, ty, mode);
}

void CBattleMap::FillSightWindow(std::int32_t* words, std::int32_t wx0, std::int32_t wy0, std::int32_t wx1,
                                 std::int32_t wy1) const {
  const std::int32_t span = wx1 - wx0 + 1;
  // Heights and blocking objects row by row, then the edges that block sight, each array in
  // the order it is stored.
  for (std::int32_t wy = wy0; wy <= wy1; ++wy) {
    std::int32_t* row = words + static_cast<std::size_t>(wy - wy0) * span;
    const MapTile* tile = mTiles.data() + static_cast<std::size_t>(wy) * mWidth;
    for (std::int32_t wx = wx0; wx <= wx1; ++wx) {
      // Heights are 16-bit, so the word holds them whole.
      row[wx - wx0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(CentreHeight(mHeights.data(), mWidth, wx, wy))
                                                << kWindowHeightShift) |
                      (tile[wx].blocking ? kWindowBlocking : 0);
    }
  }
  constexpr std::int32_t kTop = kWindowEdges | 1 << kWindowEdgeShift, kRight = kWindowEdges | 2 << kWindowEdgeShift;
  constexpr std::int32_t kBottom = kWindowEdges | 4 << kWindowEdgeShift, kLeft = kWindowEdges | 8 << kWindowEdgeShift;
  for (std::int32_t ey = wy0; ey <= wy1 + 1; ++ey) {
    const std::uint8_t* edge = mHorizontalEdges.data() + static_cast<std::size_t>(ey) * mWidth;
    for (std::int32_t wx = wx0; wx <= wx1; ++wx) {
      if (!(edge[wx] & 1)) continue;
      if (ey <= wy1) words[static_cast<std::size_t>(ey - wy0) * span + (wx - wx0)] |= kTop;        // its top
      if (ey > wy0) words[static_cast<std::size_t>(ey - 1 - wy0) * span + (wx - wx0)] |= kBottom;   // the bottom above
    }
  }
  for (std::int32_t ex = wx0; ex <= wx1 + 1; ++ex) {
    const std::uint8_t* edge = mVerticalEdges.data() + static_cast<std::size_t>(ex) * mHeight;
    for (std::int32_t wy = wy0; wy <= wy1; ++wy) {
      if (!(edge[wy] & 1)) continue;
      if (ex <= wx1) words[static_cast<std::size_t>(wy - wy0) * span + (ex - wx0)] |= kLeft;        // its left
      if (ex > wx0) words[static_cast<std::size_t>(wy - wy0) * span + (ex - 1 - wx0)] |= kRight;   // the right beside
    }
  }
}

void CBattleMap::UpdateSightFrom(std::uint32_t side, std::int32_t x, std::int32_t y, std::int32_t range,
                                 std::int32_t coverRange, std::uint32_t viewFlags) {
  if (side >= kSightPlanes) return;
  if (mSightPassOpen) {
    const TSightViewer viewer{side, x, y, range, coverRange, viewFlags};
    mPassViewers.push_back(viewer);
    if (mPassKeepsSweeps && KeepsLastSweep(viewer)) return;
  }
  const std::int32_t r = range / 10;
  // What the pass has not read yet of the rows the sweep may reach, read before the viewer's
  // own edges are opened for it.
  if (mSightPassOpen && r >= 0) ReadPassRows(side, x - r - 1, x + r + 1, y - r - 1, y + r + 1);
  COpenedTileEdges opened(*this, viewFlags & 1, x, y);
  const std::uint32_t shift = side * 8;
  const bool sourceWalled = IsOnMap(x, y) && (std::as_const(*this).GetTile(x, y).objectFlags & kTileWall);
  const std::int64_t rangeSquared = static_cast<std::int64_t>(range) * range;
  const std::int64_t coverSquared = static_cast<std::int64_t>(coverRange) * coverRange;

  // First the targets that need a line: not seen yet, and not already seen as terrain only
  // when a line could give no more. Their box, with the viewer, bounds the window; their
  // lines of the fan are the ones asked for.
  if (r < 0) return;
  const TSightFan& fan = SightFan(range);
  const std::uint32_t lines = static_cast<std::uint32_t>(fan.lineTarget.size() / 2);
  mFanOpen.assign(lines / 64 + 1, 0);
  std::uint64_t* open = mFanOpen.data();
  const std::int32_t fanSpan = 2 * fan.radius + 1;
  std::int32_t bx0 = x, by0 = y, bx1 = x, by1 = y;
  bool asked = false;
  const std::size_t plane = mTiles.size();
  std::uint8_t* seen = mSightPassOpen ? mPassSeen.data() + side * plane : nullptr;
  // Beyond the cover range, the kinds of target seen as terrain only, whatever else is found.
  const std::uint8_t hiddenKinds = static_cast<std::uint8_t>(kKindCover | (sourceWalled ? 0 : kKindWalled));
  // A row's bytes and kinds where they are not read in place (a sweep on its own).
  std::uint8_t rowBytes[64] = {}, rowKinds[64] = {};
  // The circle row by row: row dy holds the dx within -r..r for which 100 (dx² + dy²) <= R²,
  // and those within the cover range the dx up to cw.
  std::int32_t w = -1, cw = -1;
  for (std::int32_t dy = -r; dy <= r; ++dy) {
    const std::int64_t rowD2 = static_cast<std::int64_t>(dy) * dy * 100;
    const std::int64_t room = rangeSquared - rowD2, coverRoom = coverSquared - rowD2;
    // The half widths grow to the middle row and shrink after it.
    if (dy <= 0) {
      while (w < r && room >= 0 && static_cast<std::int64_t>(w + 1) * (w + 1) * 100 <= room) ++w;
      while (cw < r && coverRoom >= 0 && static_cast<std::int64_t>(cw + 1) * (cw + 1) * 100 <= coverRoom) ++cw;
    } else {
      while (w >= 0 && static_cast<std::int64_t>(w) * w * 100 > room) --w;
      while (cw >= 0 && static_cast<std::int64_t>(cw) * cw * 100 > coverRoom) --cw;
    }
    const std::int32_t ty = y + dy;
    if (w < 0 || ty < 0 || ty >= mHeight) continue;
    const std::int32_t tx0 = std::max(0, x - w), tx1 = std::min(mWidth - 1, x + w);
    if (tx0 > tx1) continue;
    const std::size_t row = static_cast<std::size_t>(ty) * mWidth;
    // Tiles outside the playable area are seen by no one.
    const bool playableRow = ty >= MAP_BORDER && ty < mHeight - MAP_BORDER;
    const std::int32_t px0 = playableRow ? std::max(tx0, MAP_BORDER) : tx1 + 1;
    const std::int32_t px1 = playableRow ? std::min(tx1, mWidth - MAP_BORDER - 1) : tx1;
    // The tiles before the playable ones and after them.
    const std::int32_t borders[2][2] = {{tx0, std::min(tx1, px0 - 1)}, {std::max(tx0, px1 + 1), tx1}};
    for (const auto& [from, to] : borders)
      for (std::int32_t tx = from; tx <= to; ++tx) {
        if (seen) {
          // The pass's plane holds the byte, or 1 for a force-visible occupant: a 0 there
          // needs no look at the tile.
          if (tx + 8 <= to + 1 && EightBytes(seen + row + tx) == 0) {
            tx += 7;
            continue;
          }
          if (!seen[row + tx]) continue;
        }
        if (!((mTiles[row + tx].sight >> shift) & 0xFF)) continue;
        // A sweep on its own notes the tile it writes (GetTile), for the next pass to compare.
        MapTile& tile = seen ? mTiles[row + tx] : GetTile(tx, ty);
        tile.sight &= ~(0xFFu << shift);
        if (seen) {
          seen[row + tx] = HoldsForceVisible(tile) ? 1 : 0;
          mLastSight[row + tx] = tile.sight;
        }
      }
    const std::uint32_t* lineRow = fan.lineAt.data() + static_cast<std::size_t>(dy + r) * fanSpan;
    // The playable tiles 64 at a time, bit i for tile cx + i (the bits past the row's end
    // are not asked for).
    for (std::int32_t cx = px0; cx <= px1; cx += 64) {
      const std::int32_t n = std::min(64, px1 - cx + 1);
      const std::uint8_t* bytes = rowBytes;
      const std::uint8_t* kinds = rowKinds;
      if (seen) {
        bytes = seen + row + cx;
        kinds = mPassKinds.data() + row + cx;
      } else {
        for (std::int32_t i = 0; i < n; ++i) {
          const MapTile& tile = mTiles[row + cx + i];
          rowBytes[i] = SweepByte(HoldsForceVisible(tile), tile.sight, side);
          rowKinds[i] = KindOf(tile);
        }
      }
      const std::uint64_t unseen = (~0ull >> (64 - n)) & ~BytesMatching(bytes, 0xFF, 1);
      if (!unseen) continue;
      // Within the cover range: x - cw .. x + cw.
      const std::int32_t lo = std::max(x - cw, cx) - cx, hi = std::min(x + cw, cx + 63) - cx;
      const std::uint64_t near = cw >= 0 && lo <= hi ? (~0ull >> (63 - hi)) & (~0ull << lo) : 0;
      const std::uint64_t hidden = ~near & ~BytesMatching(kinds, hiddenKinds, 0);
      const std::uint64_t need = unseen & ~(hidden & BytesMatching(bytes, 0xFF, 2));
      if (!need) continue;
      bx0 = std::min(bx0, cx + std::countr_zero(need));
      bx1 = std::max(bx1, cx + 63 - std::countl_zero(need));
      by0 = std::min(by0, ty);
      by1 = std::max(by1, ty);
      const std::uint32_t* lineOf = lineRow + (cx - x + r);
      for (std::uint64_t bits = need; bits; bits &= bits - 1) {
        const std::uint32_t line = lineOf[std::countr_zero(bits)];
        open[line >> 6] |= 1ull << (line & 63);
      }
      asked = true;
    }
  }
  if (!asked) return;

  // The window: every tile those lines may test (a corner step past a target reaches one
  // tile further), clamped to the map. A pass reads the whole map once for all its sweeps.
  const std::int32_t wx0 = std::max(0, bx0 - 1), wy0 = std::max(0, by0 - 1);
  const std::int32_t wx1 = std::min(mWidth - 1, bx1 + 1), wy1 = std::min(mHeight - 1, by1 + 1);
  WindowTiles window{nullptr, 0, 0, mWidth};
  if (mSightPassOpen) {
    window.words = mPassWindow.data();
  } else {
    const std::int32_t span = wx1 - wx0 + 1;
    const std::size_t windowSize = static_cast<std::size_t>(span) * static_cast<std::size_t>(wy1 - wy0 + 1);
    if (mSightWindow.size() < windowSize) mSightWindow.resize(windowSize);
    FillSightWindow(mSightWindow.data(), wx0, wy0, wx1, wy1);
    window = WindowTiles{mSightWindow.data(), wx0, wy0, span};
  }
  const SightEdges edgeView{mHorizontalEdges.data(), mVerticalEdges.data(), mWidth, mHeight};
  const std::int32_t sourceHeight = IsOnMap(x, y) ? window.Height(x, y) : GetSightHeight(x * 256 + 128, y * 256 + 128);

  mFanSideSign.resize(lines);
  mFanState.resize(fan.depth + 1);
  // The lines reach a tile past their targets at most, and the viewer's own tile.
  const bool inside = bx0 >= 1 && by0 >= 1 && bx1 + 1 < mWidth && by1 + 1 < mHeight;
  if (inside) {
    // The fan's square, of the tiles the window holds (every tile a line reaches).
    const std::int32_t fr = fan.radius + 1, fs = 2 * fr + 1;
    mFanWindow.resize(static_cast<std::size_t>(fs) * fs);
    const std::int32_t cx0 = std::max(x - fr, wx0), cx1 = std::min(x + fr, wx1);
    const std::int32_t cy0 = std::max(y - fr, wy0), cy1 = std::min(y + fr, wy1);
    for (std::int32_t cy = cy0; cy <= cy1; ++cy) {
      std::int32_t* to = mFanWindow.data() + static_cast<std::size_t>(cy - y + fr) * fs + (cx0 - x + fr);
      const std::int32_t* from = window.words + static_cast<std::size_t>(cy - window.y0) * window.span + (cx0 - window.x0);
      CopyFanWords(to, from, cx1 - cx0 + 1, sourceHeight);
    }
    // The pass's window was read before the viewer's edges were opened for this sweep: the
    // tiles sharing them take their edges as they are now.
    for (const auto& [ex, ey] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      const std::int32_t tx = x + ex, ty = y + ey;
      std::uint8_t edges[4];
      ReadTileEdges(edgeView, tx, ty, edges);
      const std::int32_t edgeBits = (edges[0] & 1) | (edges[1] & 1) << 1 | (edges[2] & 1) << 2 | (edges[3] & 1) << 3;
      std::int32_t& word = mFanWindow[static_cast<std::size_t>(ey + fr) * fs + (ex + fr)];
      word = (word & ~(kWindowEdges | 15 << kWindowEdgeShift)) | (edgeBits ? kWindowEdges : 0) | edgeBits << kWindowEdgeShift;
    }
    mFanRayState.resize(fan.depth + 1);
    WalkFan<true>(fan, edgeView, window, mFanWindow.data(), sourceHeight, x, y, mFanOpen.data(), mFanSideSign.data(),
                  mFanRayState.data());
  } else {
    WalkFan<false>(fan, edgeView, window, nullptr, sourceHeight, x, y, mFanOpen.data(), mFanSideSign.data(),
                   mFanState.data());
  }
  // The lines still open are those of the targets a line reaches: what they see. In a pass the
  // plane takes the byte and the tile takes it when the pass ends.
  const std::int16_t* targets = fan.lineTarget.data();
  const std::uint8_t* kindsOf = seen ? mPassKinds.data() : nullptr;
  std::uint8_t* written = seen ? mPassWritten.data() : nullptr;
  const std::uint8_t sideBit = static_cast<std::uint8_t>(1u << side);
  const std::ptrdiff_t viewerAt = static_cast<std::ptrdiff_t>(y) * mWidth + x;
  bool found = false;
  for (std::size_t w = 0; w < mFanOpen.size(); ++w)
    for (std::uint64_t bits = mFanOpen[w]; bits; bits &= bits - 1) {
      const std::size_t line = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      const std::int32_t dx = targets[2 * line], dy = targets[2 * line + 1];
      const std::size_t at = static_cast<std::size_t>(viewerAt + static_cast<std::ptrdiff_t>(dy) * mWidth + dx);
      std::uint32_t value = 1;
      if ((static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy) * 100 > coverSquared) {
        const std::uint8_t kind = kindsOf ? kindsOf[at] : KindOf(mTiles[at]);
        if (kind & hiddenKinds) {
          value = 2;
        } else if (kind & kKindWalled) {
          // Both behind walls: hidden when a line that counts every edge is stopped by one.
          mSight.lastBlockingEdge = 0;
          if (TraceSight(x, y, x + dx, y + dy, 0) && (mSight.lastBlockingEdge & 3)) value = 2;
        }
      }
      if (seen) {
        seen[at] = static_cast<std::uint8_t>(value);
        written[at] |= sideBit;
        found = true;
      } else {
        MapTile& tile = GetTile(x + dx, y + dy);
        tile.sight = (tile.sight & ~(0xFFu << shift)) | (value << shift);
      }
    }
  // The targets lie in the rows of the box of those asked for (the viewer's own row, which
  // starts the box, may lie off the map).
  if (found)
    std::fill(mPassRowsWritten.begin() + std::max(0, by0), mPassRowsWritten.begin() + std::min(mHeight - 1, by1) + 1, 1);
}

bool CBattleMap::UpdateObjectsSeen(std::uint32_t side, std::uint32_t viewingSide) {
  if (side > 7) return false;
  bool changed = false;
  for (std::uint32_t i = 0; i < mObjectCount; ++i) {
    MapObject& object = mObjects[i];
    if ((object.seenMask >> side) & 1) continue;
    std::int32_t x = static_cast<std::int32_t>(object.tileKey & 0xFFFF);
    std::int32_t y = static_cast<std::int32_t>(object.tileKey >> 16);
    if (!IsOnMap(x, y)) continue;
    const MapTile& tile = GetTile(x, y);
    bool seen = (side < 4 && ((tile.sight >> (side * 8)) & 0xFF) != 0) || (tile.unit && tile.unit->mForceVisible);
    if (!seen) continue;
    object.seenMask = static_cast<std::uint8_t>(object.seenMask | (1u << side));
    RefreshObjectTerrain(x, y, viewingSide);
    changed = true;
  }
  return changed;
}

std::int32_t CBattleMap::GetCoverBetween(const CUnit& a, const CUnit& b) {
  mSight.lastBlockingEdge = 0;
  std::uint32_t viewFlags = static_cast<std::uint32_t>(a.GetSquadDef(esaViewFlags));
  bool clear;
  if (IsOnMap(b.mTileX, b.mTileY) && (std::as_const(*this).GetTile(b.mTileX, b.mTileY).objectFlags & kTileWall))
    clear = HasLineOfSight(b.mTileX, b.mTileY, a.mTileX, a.mTileY, viewFlags, 0);
  else
    clear = HasLineOfSight(a.mTileX, a.mTileY, b.mTileX, b.mTileY, viewFlags, 1);
  if (clear || mSight.lastBlockingEdge == 0) return kNoCover;
  return EdgeCoverValue(mSight.lastBlockingEdge);
}

std::int32_t CBattleMap::EdgeCoverOf(std::int32_t x, std::int32_t y) {
  if (!IsOnMap(x, y)) return kNoCover;
  bool walled = (std::as_const(*this).GetTile(x, y).objectFlags & kTileWall) != 0;
  const CBattleMap& map = *this;
  const std::uint8_t edges[4] = {map.HorizontalEdge(x, y), map.VerticalEdge(x + 1, y), map.HorizontalEdge(x, y + 1),
                                 map.VerticalEdge(x, y)};
  std::int32_t value = kNoCover;
  for (std::uint8_t edge : edges)
    if ((edge & 1) || ((edge & 2) && walled)) value = std::min(value, EdgeCoverValue(edge));
  return value;
}

std::int32_t CBattleMap::GetTileEdgeCover(std::int32_t x, std::int32_t y, bool recurse) {
  std::int32_t value = EdgeCoverOf(x, y);
  if (recurse && value == kNoCover && IsOnMap(x, y) && (std::as_const(*this).GetTile(x, y).objectFlags & kTileWall)) {
    // A walled tile without cover of its own takes the best of its neighbours'.
    if (x - 1 > 0) value = std::min(value, EdgeCoverOf(x - 1, y));
    if (x + 1 < mWidth) value = std::min(value, EdgeCoverOf(x + 1, y));
    if (y - 1 > 0) value = std::min(value, EdgeCoverOf(x, y - 1));
    if (y + 1 < mHeight) value = std::min(value, EdgeCoverOf(x, y + 1));
  }
  return value;
}
